/*
 * Holds the icon as character drawings and derives its other forms from them. IconPixels turns a
 * drawing into palette indices, and the enlarged pixels, the SVG text and the .ico bytes are all
 * made from its result, so a change to a drawing or to the palette reaches each of them. Nothing
 * is cached: each call builds its result anew.
 */
#include "IconArt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace plotmeter::res {

const std::array<std::uint32_t, 16> kIconPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

namespace {

// '#' black letters and frame, '+' grey letters, '.' the yellow ground.
const char* const kArt32[32] = {
    "################################", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#...####..#......###..#####....#", "#...#...#.#.....#...#...#......#",
    "#...#...#.#.....#...#...#......#", "#...####..#.....#...#...#......#",
    "#...#.....#.....#...#...#......#", "#...#.....#.....#...#...#......#",
    "#...#.....#####..###....#......#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#+...+.+++++.+++++.+++++.++++..#", "#++.++.+.......+...+.....+...+.#",
    "#+.+.+.+.......+...+.....+...+.#", "#+.+.+.++++....+...++++..++++..#",
    "#+...+.+.......+...+.....+.+...#", "#+...+.+.......+...+.....+..+..#",
    "#+...+.+++++...+...+++++.+...+.#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "################################",
};

// IconPixels reads art[y][x] without a bounds check, so this drawing must keep 16 rows of 16
// characters, and the one above 32 rows of 32.
const char* const kArt16[16] = {
    "################", "#.##..#...###..#", "#.#.#.#...#.#..#", "#.##..#...#.#..#",
    "#.#...###.###..#", "#..............#", "#.###.+.+.+++..#", "#..#..+++.++...#",
    "#..#..+.+.+....#", "#..#..+.+.+++..#", "#..............#", "#.+++.+++.++...#",
    "#..+..++..+.+..#", "#..+..+...++...#", "#..+..+++.+.+..#", "################",
};

// The results are positions in kIconPalette: 0 is 0x000000, 8 is 0x808080 and 11 is 0xFFFF00. A
// character other than '#' and '+' becomes ground, so a mistyped one shows up as yellow.
std::uint8_t IndexOf(char c) {
  switch (c) {
    case '#':
      return 0;
    case '+':
      return 8;
    default:
      return 11;
  }
}

// Writes the low byte first, the order .ico files use whatever the machine; Put32 builds on it, so
// 40 becomes the bytes 28 00 00 00 in hex.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One image of a .ico file: header, palette, colour rows from the bottom at 4 bits per pixel,
// then the mask rows (1 bit per pixel, 0 = opaque), each row padded to 4 bytes.
std::vector<std::uint8_t> IconImageBytes(int size) {
  // `size` must be 32 or 16. For another size this vector is empty and the pixel loop below would
  // read past it.
  const std::vector<std::uint8_t> pixels = IconPixels(size);
  std::vector<std::uint8_t> out;
  // Bits are rounded up to whole 32-bit words, then counted in bytes. Size 32 has 128 bits a row,
  // so 159 / 32 * 4 = 16 bytes; size 16 gives 95 / 32 * 4 = 8. The mask row comes to 4 bytes for
  // both, so at size 16 half of it is padding.
  const unsigned colourRow = static_cast<unsigned>((size * 4 + 31) / 32 * 4);
  const unsigned maskRow = static_cast<unsigned>((size + 31) / 32 * 4);
  // The 40-byte bitmap header starts here, and its first field is its own length.
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(size * 2));  // colour and mask together
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);
  // Bytes of colour and mask rows, without header and palette: (16 + 4) * 32 = 640 at size 32, and
  // (8 + 4) * 16 = 192 at size 16.
  Put32(out, (colourRow + maskRow) * static_cast<unsigned>(size));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 16);
  Put32(out, 0);
  // Palette entries are stored as blue, green, red and a zero byte, the reverse of how the
  // constant reads.
  for (std::uint32_t rgb : kIconPalette) {
    out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
    out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
    out.push_back(0);
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(colourRow, 0);
    for (int x = 0; x < size; ++x) {
      const std::uint8_t index = pixels[static_cast<std::size_t>(y * size + x)];
      // Two pixels share a byte, the left one in the high half: indices 0 and 11 give 0x0B. The |=
      // keeps the left pixel when the right one is added.
      row[static_cast<std::size_t>(x / 2)] |=
          static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  out.insert(out.end(), static_cast<std::size_t>(maskRow) * static_cast<std::size_t>(size), 0);
  return out;
}

}  // namespace

std::vector<std::uint8_t> IconPixels(int size) {
  // The null pointer marks a size without a drawing and leads to the empty result.
  const char* const* art = size == 32 ? kArt32 : size == 16 ? kArt16 : nullptr;
  std::vector<std::uint8_t> pixels;
  if (!art) return pixels;
  pixels.reserve(static_cast<std::size_t>(size * size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels.push_back(IndexOf(art[y][x]));
  return pixels;
}

std::vector<std::uint8_t> IconPixelsScaled(int size) {
  // The larger drawing is tried first, so 64 uses 32 with factor 2, while 48 is no multiple of 32
  // and falls to 16 with factor 3.
  for (int base : {32, 16}) {
    // The sign test is needed because 0 % base is 0 and would pass as a multiple.
    if (size <= 0 || size % base != 0) continue;
    const std::vector<std::uint8_t> art = IconPixels(base);
    const int factor = size / base;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    // Integer division maps a block of factor x factor pixels to one source pixel. At size 64, x =
    // 5 and y = 3 read art[1 * 32 + 2].
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        pixels.push_back(art[static_cast<std::size_t>(y / factor * base + x / factor)]);
    return pixels;
  }
  return {};
}

std::string IconSvg() {
  constexpr int size = 32;
  const std::vector<std::uint8_t> pixels = IconPixels(size);
  std::array<int, 16> counts{};
  for (std::uint8_t index : pixels) ++counts[index];
  // max_element returns the first of equal counts, so a tie goes to the lower palette index.
  const auto ground =
      static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  auto rect = [](int x, int y, int w, int h, std::uint8_t index) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%06X\"/>\n", x, y, w,
                  h, static_cast<unsigned>(kIconPalette[index]));
    return std::string(line);
  };
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
      "viewBox=\"0 0 32 32\" shape-rendering=\"crispEdges\">\n";
  // SVG paints in document order, so the ground must come before the runs that cover it.
  svg += rect(0, 0, size, size, ground);
  for (int y = 0; y < size; ++y) {
    const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y * size);
    // `end` moves past the pixels equal to row[x], then x jumps there. A row of frame, 30 ground
    // pixels and frame yields two rects of width 1, at x = 0 and x = 31.
    for (int x = 0; x < size;) {
      int end = x + 1;
      while (end < size && row[end] == row[x]) ++end;
      if (row[x] != ground) svg += rect(x, y, end - x, 1, row[x]);
      x = end;
    }
  }
  svg += "</svg>\n";
  return svg;
}

std::vector<std::uint8_t> IconFileBytes() {
  const std::vector<std::uint8_t> big = IconImageBytes(32);
  const std::vector<std::uint8_t> small = IconImageBytes(16);
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // icon
  Put16(out, 2);  // images
  // The 6-byte file header and two 16-byte directory entries come before the images, so the first
  // image starts at byte 38.
  const std::uint32_t first = 6 + 2 * 16;
  const std::vector<std::uint8_t>* images[2] = {&big, &small};
  const int sizes[2] = {32, 16};
  std::uint32_t offset = first;
  for (int i = 0; i < 2; ++i) {
    out.push_back(static_cast<std::uint8_t>(sizes[i]));
    out.push_back(static_cast<std::uint8_t>(sizes[i]));
    out.push_back(16);  // colours
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, 4);  // bits per pixel
    Put32(out, static_cast<std::uint32_t>(images[i]->size()));
    Put32(out, offset);
    // The first image has 40 + 64 + 640 = 744 bytes, which puts the second at 38 + 744 = 782. The
    // images must be appended below in the order of these entries.
    offset += static_cast<std::uint32_t>(images[i]->size());
  }
  out.insert(out.end(), big.begin(), big.end());
  out.insert(out.end(), small.begin(), small.end());
  return out;
}

}  // namespace plotmeter::res
