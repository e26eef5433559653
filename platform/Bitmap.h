// Pictures with one owner. A picture is a PixelSurface (COLORREF 0x00BBGGRR, rows from the top)
// with the colour depth of the file it came from. HBITMAP is a handle that owns nothing; the
// routines that make a picture return a new handle that the caller must hand to an owner
// (CBitmap) or delete. Handles are checked: a deleted or unknown handle is treated as null.
#pragma once

#include <cstdint>
#include <string>

#include "PixelSurface.h"
#include "WinTypes.h"

namespace plotmeter {

struct BitmapObject;
using HBITMAP = BitmapObject*;

// What GetObject tells of a picture.
struct BITMAP {
  int bmWidth = 0;
  int bmHeight = 0;
  int bmBitsPixel = 0;  // colour depth of the source file (1, 4, 8, 16, 24 or 32)
};

// A new picture that takes over `pixels`; null when the surface is null.
HBITMAP CreateBitmapFromSurface(PixelSurface&& pixels, int bitsPerPixel);
// Destroys a picture; false (and nothing done) for a null, deleted or unknown handle.
bool DeleteObject(HBITMAP hBitmap);
// Fills *pBitmap; returns the size of BITMAP, or 0 for a handle that is not a live picture.
int GetObject(HBITMAP hBitmap, BITMAP* pBitmap);
// The pixels of a live picture, or null. A picture's pixels never change after it is made.
const PixelSurface* GetBitmapPixels(HBITMAP hBitmap);
// A number that no other picture of this process has had, or 0 for a handle that is not live.
std::uint64_t GetBitmapSerial(HBITMAP hBitmap);
// The number of live pictures.
std::size_t LiveBitmapCount();

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// Loads a Windows bitmap file at its own size (cx and cy 0) into a new picture. Null for anything
// but IMAGE_BITMAP with LR_LOADFROMFILE, and for a missing, unreadable, damaged or other-format
// file. Nothing is reported.
HBITMAP LoadImage(const std::string& path, UINT type, int cx, int cy, UINT flags);

// The owner of one picture.
class CBitmap {
 public:
  CBitmap() = default;
  ~CBitmap() { DeleteObject(); }
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  // Takes over hBitmap; false when it is null or this object already owns a picture.
  bool Attach(HBITMAP hBitmap);
  // Gives up the picture without destroying it.
  HBITMAP Detach();
  // Destroys the picture owned, if any.
  bool DeleteObject();
  HBITMAP GetSafeHandle() const { return m_hObject; }
  operator HBITMAP() const { return m_hObject; }
  int GetObject(BITMAP* pBitmap) const { return ::plotmeter::GetObject(m_hObject, pBitmap); }

 private:
  HBITMAP m_hObject = nullptr;
};

}  // namespace plotmeter
