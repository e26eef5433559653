// Pictures as device contexts draw them. The pixels belong to someone else (the current picture
// to the main window's document); a CBitmap names them for a memory DC together with the
// picture's handle, which no other picture ever has, so a stretched copy cached for one picture
// is never taken for another.
#pragma once

#include "PictureHandle.h"
#include "PixelSurface.h"

namespace plotmeter {

// What GetObject tells of a picture.
struct BITMAP {
  int bmWidth = 0;
  int bmHeight = 0;
  int bmBitsPixel = 0;  // colour depth of the source file (1, 4, 8, 16, 24 or 32)
};

class CBitmap {
 public:
  CBitmap() = default;  // no picture
  // `pixels` (a null surface: no picture) must outlive this object and stay unchanged while
  // `handle` names them.
  CBitmap(const PixelSurface& pixels, PictureHandle handle, int bitsPerPixel)
      : m_pPixels(pixels.IsNull() ? nullptr : &pixels),
        m_hObject(pixels.IsNull() ? kNoPicture : handle),
        m_nBitsPerPixel(bitsPerPixel) {}

  PictureHandle GetSafeHandle() const { return m_hObject; }
  // The pixels, or null for no picture.
  const PixelSurface* GetPixels() const { return m_pPixels; }
  // Fills *pBitmap; returns the size of BITMAP, or 0 when there is no picture.
  int GetObject(BITMAP* pBitmap) const;

 private:
  const PixelSurface* m_pPixels = nullptr;
  PictureHandle m_hObject = kNoPicture;
  int m_nBitsPerPixel = 0;
};

}  // namespace plotmeter
