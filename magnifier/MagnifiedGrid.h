// What the magnifier shows of a window: the 31 x 31 client pixels around the pixel under the
// pointer, each to be drawn as a square of 8 x 8 screen pixels (a view of 248 x 248), the centre
// one outlined, and the centre's client position written below the view. Standard library only.
//
// Client pixels: x to the right, y downward, from the client area's top-left. View pixels: the
// same directions, from the view's top-left; cell (col, row) covers view pixels col * 8 to
// col * 8 + 7 across and row * 8 to row * 8 + 7 down.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace plotmeter {

inline constexpr int kMagnifierCells = 31;  // cells across and down
inline constexpr int kMagnifierZoom = 8;    // view pixels per client pixel
inline constexpr int kMagnifierCentre =
    kMagnifierCells / 2;  // 15: the centre cell's column and row
inline constexpr int kMagnifierViewSize = kMagnifierCells * kMagnifierZoom;  // 248 view pixels

// A window's client area as 32-bit pixel values, rows from the top, `stride` values apart, held
// at `ratio` stored pixels per client pixel along each axis (a high-resolution screen): client
// pixel (cx, cy) is the stored pixel (ceil(cx * ratio), ceil(cy * ratio)), the first of those it
// covers. Width and height count client pixels.
struct ClientPixels {
  const std::uint32_t* pixels = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  double ratio = 1;
};

class MagnifiedGrid {
 public:
  // A blank view: the pointer is not over the part of the window that counts.
  MagnifiedGrid() = default;
  // The cells around client pixel (x, y): cell (col, row) holds the pixel at (x - 15 + col,
  // y - 15 + row) as `source` holds it; cells that fall off the client area are blank.
  MagnifiedGrid(const ClientPixels& source, int x, int y);

  bool IsBlank() const { return !m_bShown; }
  // Whether cell (col, row) shows a pixel: false off the client area and in a blank view.
  bool HasPixel(int col, int row) const {
    return col >= m_firstCol && col < m_endCol && row >= m_firstRow && row < m_endRow;
  }
  // The pixel of a cell that HasPixel.
  std::uint32_t Pixel(int col, int row) const {
    return m_cells[static_cast<std::size_t>(row * kMagnifierCells + col)];
  }
  // The client position of the centre cell (0, 0 in a blank view).
  int X() const { return m_x; }
  int Y() const { return m_y; }

 private:
  bool m_bShown = false;
  int m_x = 0;
  int m_y = 0;
  // The cells on the client area: columns m_firstCol to m_endCol - 1, rows likewise.
  int m_firstCol = 0;
  int m_endCol = 0;
  int m_firstRow = 0;
  int m_endRow = 0;
  std::array<std::uint32_t, kMagnifierCells * kMagnifierCells> m_cells{};
};

// The line under the view for the centre at client position (x, y): "x 123  y 45".
std::string MagnifierPositionText(int x, int y);

// One pixel of the centre cell's outline, in view pixels.
struct OutlinePixel {
  int x = 0;
  int y = 0;
  bool white = false;  // otherwise black
};

// The outline of the centre cell: the one-pixel square ring just outside it, view pixels 119 to
// 128 across and down, in dashes of two black and two white pixels all the way round, so that
// it shows on any colour and leaves every pixel of the centre cell in sight. 36 pixels, in order
// round the ring.
std::array<OutlinePixel, 36> CentreOutline();

}  // namespace plotmeter
