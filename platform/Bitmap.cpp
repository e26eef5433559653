#include "Bitmap.h"

#include <unordered_set>
#include <utility>

namespace plotmeter {

struct BitmapObject {
  PixelSurface pixels;
  int bitsPerPixel = 0;
  std::uint64_t serial = 0;
};

namespace {

// Live pictures; everything runs on the user-interface thread.
std::unordered_set<BitmapObject*>& LiveBitmaps() {
  static std::unordered_set<BitmapObject*> live;
  return live;
}

bool IsLive(HBITMAP h) { return h && LiveBitmaps().count(h) != 0; }

}  // namespace

HBITMAP CreateBitmapFromSurface(PixelSurface&& pixels, int bitsPerPixel) {
  if (pixels.IsNull()) return nullptr;
  static std::uint64_t nextSerial = 0;
  auto* object = new BitmapObject{std::move(pixels), bitsPerPixel, ++nextSerial};
  LiveBitmaps().insert(object);
  return object;
}

bool DeleteObject(HBITMAP hBitmap) {
  if (!IsLive(hBitmap)) return false;
  LiveBitmaps().erase(hBitmap);
  delete hBitmap;
  return true;
}

int GetObject(HBITMAP hBitmap, BITMAP* pBitmap) {
  if (!IsLive(hBitmap) || !pBitmap) return 0;
  pBitmap->bmWidth = hBitmap->pixels.Width();
  pBitmap->bmHeight = hBitmap->pixels.Height();
  pBitmap->bmBitsPixel = hBitmap->bitsPerPixel;
  return static_cast<int>(sizeof(BITMAP));
}

const PixelSurface* GetBitmapPixels(HBITMAP hBitmap) {
  return IsLive(hBitmap) ? &hBitmap->pixels : nullptr;
}

std::uint64_t GetBitmapSerial(HBITMAP hBitmap) { return IsLive(hBitmap) ? hBitmap->serial : 0; }

std::size_t LiveBitmapCount() { return LiveBitmaps().size(); }

bool CBitmap::Attach(HBITMAP hBitmap) {
  if (!IsLive(hBitmap) || m_hObject) return false;
  m_hObject = hBitmap;
  return true;
}

HBITMAP CBitmap::Detach() {
  HBITMAP h = m_hObject;
  m_hObject = nullptr;
  return h;
}

bool CBitmap::DeleteObject() {
  if (!m_hObject) return false;
  const bool deleted = ::plotmeter::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return deleted;
}

}  // namespace plotmeter
