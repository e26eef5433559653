// Device contexts over a window's screen surface: the pixels of its client area as the program
// drew them. A client DC draws onto the surface at once (and the screen shows it); a paint DC is
// the one to draw with in OnPaint, after the invalidated surface has been erased; a memory DC
// holds a picture as the source of a stretch. Colours are COLORREF (0x00BBGGRR).
#pragma once

#include <QImage>
#include <cstdint>

#include "Bitmap.h"
#include "WinTypes.h"

namespace plotmeter {

class CWnd;

constexpr int PS_SOLID = 0;
constexpr int BLACKONWHITE = 1;  // stretch: AND of the source pixels that meet on one target pixel
constexpr int COLORONCOLOR = 3;  // stretch: the first of them
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The client-area pixels of a window that draws through device contexts, plus the last stretched
// copy of a picture, kept while neither the picture, the rectangles nor the mode change.
//
// Device contexts address client pixels (Qt's logical pixels, as mouse events deliver them); the
// image holds the screen's own pixels, `ratio` of them per client pixel along each axis. Client
// pixel p covers the device pixels from ToDevice(p) up to ToDevice(p + 1), so a line one client
// pixel wide stays one client pixel wide and a picture is stretched at the screen's resolution.
class CScreenSurface {
 public:
  QImage image;               // Format_RGB32, ToDevice(width) x ToDevice(height), ratio set
  int width = 0, height = 0;  // the client area, in client pixels (0 x 0 while image is null)
  qreal ratio = 1;            // device pixels per client pixel
  bool paintPending = true;   // OnPaint is due
  bool erasePending = true;   // the background is to be cleared before it
  // No image is made before the window's first paint, which erases it whatever was drawn
  // before: showing a window waits for no allocation and fill of its client area.
  bool deferred = true;
  QRgb background = 0xFFFFFFFF;
  const IMemoryFigures* memory = &SystemMemoryFigures();  // what the images are checked against

  // Gives the surface a new size in client pixels at `ratio` device pixels per client pixel; at
  // an unchanged ratio kept pixels stay where they are and new ones get the background, at a new
  // ratio the whole surface is cleared and a repaint becomes due. When the image cannot be made
  // (too large for a QImage or for `memory`, see FitsInMemory), the surface is left
  // empty, 0 x 0 with a null image, and the next Resize tries again.
  void Resize(int width, int height, qreal ratio = 1);
  void Erase();
  // The first device pixel of client pixel v along either axis: ceil(v * ratio).
  int ToDevice(int v) const;

  struct StretchKey {
    PictureHandle picture = kNoPicture;
    int sx = 0, sy = 0, sw = 0, sh = 0, dw = 0, dh = 0, mode = 0;
    bool operator==(const StretchKey& o) const {
      return picture == o.picture && sx == o.sx && sy == o.sy && sw == o.sw && sh == o.sh &&
             dw == o.dw && dh == o.dh && mode == o.mode;
    }
  };
  StretchKey stretchKey;
  QImage stretched;
};

class CPen {
 public:
  CPen() = default;
  CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
  bool CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  bool DeleteObject();
  COLORREF Color() const { return m_color; }
  int Width() const { return m_nWidth; }

 private:
  COLORREF m_color = 0;
  int m_nWidth = 1;
  bool m_bCreated = false;
};

class CDC {
 public:
  CDC() = default;
  virtual ~CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Makes this a memory DC that can hold a picture.
  bool CreateCompatibleDC(CDC* pDC);
  bool DeleteDC();

  // Selects a pen (null: the default black pen); returns the one it replaces.
  CPen* SelectObject(CPen* pPen);
  // Selects a picture into a memory DC; returns the one it replaces.
  CBitmap* SelectObject(CBitmap* pBitmap);

  CPoint MoveTo(int x, int y);
  // A line from the current position to (x, y) in the pen's colour, without its end point; the
  // end point becomes the current position. Clipped to the surface.
  bool LineTo(int x, int y);

  int SetStretchBltMode(int nMode);
  // Stretches the source rectangle of a memory DC's picture onto the destination rectangle of
  // this window DC, in the stretch mode (SRCCOPY only). False when there is nothing to draw: no
  // picture, a size that is not positive, a source outside the picture.
  bool StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                  int nSrcWidth, int nSrcHeight, DWORD dwRop);

  COLORREF GetPixel(int x, int y) const;
  COLORREF SetPixel(int x, int y, COLORREF color);

 protected:
  void Plot(int x, int y, QRgb color);

  CWnd* m_pWnd = nullptr;
  CScreenSurface* m_pSurface = nullptr;  // window DCs
  bool m_bMemory = false;
  CBitmap* m_pBitmap = nullptr;  // memory DCs
  CPen* m_pPen = nullptr;
  CPoint m_pos;
  int m_nStretchMode = BLACKONWHITE;
  bool m_bDrew = false;
};

// The DC of a repaint: use it in OnPaint. Constructing it marks the pending repaint as done.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
};

// A DC that draws onto the window outside the repaint; what it draws shows at once and stays
// until the next repaint.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;
};

}  // namespace plotmeter
