#include "Dc.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "MemoryProbe.h"
#include "Stretch.h"
#include "Wnd.h"

namespace plotmeter {

namespace {

CPen& DefaultPen() {
  static CPen pen(PS_SOLID, 1, 0x000000);
  return pen;
}

// Spreads a stretch made in client pixels over the device pixels: client pixel p of the n from
// `first` covers the device pixels from surface.ToDevice(p) up to ToDevice(p + 1), so that every
// device pixel shows what its client pixel shows. `index[k]` is the client index of the k-th
// device pixel from ToDevice(first).
std::vector<int> DeviceIndex(const CScreenSurface& surface, int first, int n) {
  const int base = surface.ToDevice(first);
  std::vector<int> index(static_cast<std::size_t>(surface.ToDevice(first + n) - base));
  for (int p = 0; p < n; ++p)
    for (int d = surface.ToDevice(first + p); d < surface.ToDevice(first + p + 1); ++d)
      index[static_cast<std::size_t>(d - base)] = p;
  return index;
}

}  // namespace

void CScreenSurface::Resize(int newWidth, int newHeight, qreal newRatio) {
  newWidth = std::max(newWidth, 0);
  newHeight = std::max(newHeight, 0);
  newRatio = newRatio > 0 ? newRatio : 1;
  if (width == newWidth && height == newHeight && ratio == newRatio && !image.isNull()) return;
  const bool sameRatio = ratio == newRatio;
  width = newWidth;
  height = newHeight;
  ratio = newRatio;
  // A QImage's memory is only asked for, and may be granted beyond what the system has; filling
  // it would then take the machine's memory. Checked as a picture's is.
  const std::uint64_t bytes = static_cast<std::uint64_t>(ToDevice(width)) *
                              static_cast<std::uint64_t>(ToDevice(height)) * 4;
  QImage next;
  if (FitsInMemory(bytes, *memory))
    next = QImage(ToDevice(width), ToDevice(height), QImage::Format_RGB32);
  if (next.isNull()) {
    // Empty, or larger than a QImage may be or than memory gives: the window shows nothing,
    // and draws and reads nothing, until a size that fits.
    image = QImage();
    width = height = 0;
    paintPending = erasePending = true;
    return;
  }
  next.setDevicePixelRatio(ratio);
  next.fill(background);
  if (sameRatio) {
    const int w = std::min(next.width(), image.width());
    const int h = std::min(next.height(), image.height());
    for (int y = 0; y < h; ++y)
      std::memcpy(next.scanLine(y), image.constScanLine(y), static_cast<std::size_t>(w) * 4);
  } else {
    paintPending = erasePending = true;  // what was drawn belongs to the old resolution
    stretchKey = {};
  }
  image = std::move(next);
}

void CScreenSurface::Erase() { image.fill(background); }

int CScreenSurface::ToDevice(int v) const {
  // Rounding up both edges makes neighbouring pixels meet without gap or overlap. At ratio 1.5,
  // client pixels 0, 1 and 2 start at device pixels 0, 2 and 3, and pixel 3 starts at 5.
  return static_cast<int>(std::ceil(static_cast<double>(v) * ratio));
}

bool CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  if (m_bCreated || nPenStyle != PS_SOLID) return false;
  m_nWidth = std::max(nWidth, 1);
  m_color = crColor & 0xFFFFFF;
  m_bCreated = true;
  return true;
}

bool CPen::DeleteObject() {
  const bool was = m_bCreated;
  m_bCreated = false;
  return was;
}

bool CDC::CreateCompatibleDC(CDC*) {
  if (m_pSurface || m_bMemory) return false;
  m_bMemory = true;
  return true;
}

// Only lets go of the picture, which the DC does not own. On a window DC it returns false and
// leaves the surface attached.
bool CDC::DeleteDC() {
  const bool was = m_bMemory;
  m_bMemory = false;
  m_pBitmap = nullptr;
  return was;
}

CPen* CDC::SelectObject(CPen* pPen) {
  // A null m_pPen stands for the default pen, yet its address is returned, so a caller can select
  // the result again to restore the earlier state.
  CPen* old = m_pPen ? m_pPen : &DefaultPen();
  m_pPen = pPen;
  return old;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  if (!m_bMemory) return nullptr;
  CBitmap* old = m_pBitmap;
  m_pBitmap = pBitmap;
  return old;
}

CPoint CDC::MoveTo(int x, int y) {
  const CPoint old = m_pos;
  m_pos = CPoint(x, y);
  return old;
}

// Fills the whole device block of one client pixel, or nothing outside the surface. Callers must
// have checked m_pSurface.
void CDC::Plot(int x, int y, QRgb color) {
  CScreenSurface& s = *m_pSurface;
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  const int x1 = std::min(s.ToDevice(x + 1), s.image.width());
  const int y1 = std::min(s.ToDevice(y + 1), s.image.height());
  for (int row = s.ToDevice(y); row < y1; ++row) {
    QRgb* line = reinterpret_cast<QRgb*>(s.image.scanLine(row));
    std::fill(line + s.ToDevice(x), line + x1, color);
  }
}

bool CDC::LineTo(int x, int y) {
  // Without a surface only the position moves; the result is true for a memory DC.
  if (!m_pSurface) {
    m_pos = CPoint(x, y);
    return m_bMemory;
  }
  const CPen& pen = m_pPen ? *m_pPen : DefaultPen();
  const QRgb color = ColorRefToArgb(pen.Color());
  // Bresenham from the current position, the end point left out.
  int x0 = m_pos.x, y0 = m_pos.y;
  // dy is kept negative, so err holds the balance of both axes. From (0, 0) to (3, 1), err starts
  // at 2 and the loop plots (0, 0), (1, 0) and (2, 1). Leaving out the end lets a following LineTo
  // plot the shared corner once.
  const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
  const int stepX = x0 < x ? 1 : -1, stepY = y0 < y ? 1 : -1;
  int err = dx + dy;
  while (x0 != x || y0 != y) {
    Plot(x0, y0, color);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += stepX;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += stepY;
    }
  }
  m_pos = CPoint(x, y);
  m_bDrew = true;
  return true;
}

int CDC::SetStretchBltMode(int nMode) {
  const int old = m_nStretchMode;
  if (nMode == BLACKONWHITE || nMode == COLORONCOLOR) m_nStretchMode = nMode;
  return old;
}

bool CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, DWORD dwRop) {
  if (!m_pSurface || !pSrcDC || !pSrcDC->m_bMemory || !pSrcDC->m_pBitmap || dwRop != SRCCOPY)
    return false;
  const PixelSurface* pixels = pSrcDC->m_pBitmap->GetPixels();
  if (!pixels || nWidth <= 0 || nHeight <= 0 || nSrcWidth <= 0 || nSrcHeight <= 0) return false;
  if (xSrc < 0 || ySrc < 0 || xSrc > pixels->Width() - nSrcWidth ||
      ySrc > pixels->Height() - nSrcHeight)
    return false;

  // The picture is stretched over the client pixels, each showing the picture pixel the graph
  // window's mapping gives for it, and that is spread over the device pixels of each client pixel.
  CScreenSurface& s = *m_pSurface;
  const int deviceWidth = s.ToDevice(x + nWidth) - s.ToDevice(x);
  const int deviceHeight = s.ToDevice(y + nHeight) - s.ToDevice(y);
  if (deviceWidth <= 0 || deviceHeight <= 0) return false;
  const CScreenSurface::StretchKey key{pSrcDC->m_pBitmap->GetSafeHandle(),
                                       xSrc,
                                       ySrc,
                                       nSrcWidth,
                                       nSrcHeight,
                                       nWidth,
                                       nHeight,
                                       m_nStretchMode};
  if (!(key == s.stretchKey) || s.stretched.isNull() || s.stretched.width() != deviceWidth ||
      s.stretched.height() != deviceHeight) {
    s.stretchKey = {};
    const bool spread = deviceWidth != nWidth || deviceHeight != nHeight;
    if (s.stretched.width() != deviceWidth || s.stretched.height() != deviceHeight) {
      s.stretched = QImage();  // give the old copy back before taking the new one
      if (FitsInMemory(static_cast<std::uint64_t>(deviceWidth) *
                           static_cast<std::uint64_t>(deviceHeight) * 4,
                       *s.memory))
        s.stretched = QImage(deviceWidth, deviceHeight, QImage::Format_RGB32);
      if (s.stretched.isNull()) return false;
    }
    // In client pixels first where the device has more (or fewer) of them.
    QImage clientPixels;
    if (spread) {
      if (FitsInMemory(static_cast<std::uint64_t>(nWidth) * static_cast<std::uint64_t>(nHeight) * 4,
                       *s.memory))
        clientPixels = QImage(nWidth, nHeight, QImage::Format_RGB32);
      if (clientPixels.isNull()) return false;
    }
    QImage& target = spread ? clientPixels : s.stretched;
    auto* out = reinterpret_cast<std::uint32_t*>(target.bits());
    const std::ptrdiff_t stride = target.bytesPerLine() / 4;
    if (m_nStretchMode == BLACKONWHITE)
      StretchBlackOnWhite(*pixels, xSrc, ySrc, nSrcWidth, nSrcHeight, out, stride, nWidth, nHeight);
    else
      StretchCentrePixel(*pixels, xSrc, ySrc, nSrcWidth, nSrcHeight, out, stride, nWidth, nHeight);
    if (spread) {
      const std::vector<int> cols = DeviceIndex(s, x, nWidth);
      const std::vector<int> rows = DeviceIndex(s, y, nHeight);
      for (int k = 0; k < deviceHeight; ++k) {
        const auto* from =
            reinterpret_cast<const QRgb*>(clientPixels.constScanLine(rows[std::size_t(k)]));
        auto* to = reinterpret_cast<QRgb*>(s.stretched.scanLine(k));
        for (int c = 0; c < deviceWidth; ++c) to[c] = from[cols[std::size_t(c)]];
      }
    }
    s.stretchKey = key;
  }
  x = s.ToDevice(x);
  y = s.ToDevice(y);
  nWidth = deviceWidth;
  nHeight = deviceHeight;

  // Copy the stretched block onto the surface, clipped to it.
  QImage& img = s.image;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + nWidth, img.width()), y1 = std::min(y + nHeight, img.height());
  if (x0 < x1 && y0 < y1) {
    for (int row = y0; row < y1; ++row) {
      const auto* from =
          reinterpret_cast<const QRgb*>(s.stretched.constScanLine(row - y)) + (x0 - x);
      std::memcpy(reinterpret_cast<QRgb*>(img.scanLine(row)) + x0, from,
                  static_cast<std::size_t>(x1 - x0) * 4);
    }
    m_bDrew = true;
  }
  return true;
}

COLORREF CDC::GetPixel(int x, int y) const {
  if (!m_pSurface) return CLR_INVALID;
  const CScreenSurface& s = *m_pSurface;
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
  // The first device pixel of the client pixel.
  return ArgbToColorRef(
      reinterpret_cast<const QRgb*>(s.image.constScanLine(s.ToDevice(y)))[s.ToDevice(x)]);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  if (!m_pSurface) return CLR_INVALID;
  const CScreenSurface& s = *m_pSurface;
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
  Plot(x, y, ColorRefToArgb(color));
  m_bDrew = true;
  return color & 0xFFFFFF;
}

CPaintDC::CPaintDC(CWnd* pWnd) {
  m_pWnd = pWnd;
  if (pWnd && pWnd->m_pSurface) {
    m_pSurface = pWnd->m_pSurface.get();
    // Cleared before the drawing starts, so a request that sets it again during OnPaint is not
    // lost.
    m_pSurface->paintPending = false;
  }
}

// The surface reaches the screen when the repaint that runs OnPaint ends.
CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* pWnd) {
  m_pWnd = pWnd;
  if (pWnd && pWnd->m_pSurface) m_pSurface = pWnd->m_pSurface.get();
}

CClientDC::~CClientDC() {
  // The window may have lost its widget while the DC existed. update() only schedules a repaint,
  // and Qt merges several requests into one.
  if (m_bDrew && m_pWnd && m_pWnd->GetSafeHwnd()) m_pWnd->GetSafeHwnd()->update();
}

}  // namespace plotmeter
