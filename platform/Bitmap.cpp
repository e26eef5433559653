/*
 * Reports a picture's size and source colour depth; on a 0 return *pBitmap is left untouched.
 */
#include "Bitmap.h"

namespace plotmeter {

int CBitmap::GetObject(BITMAP* pBitmap) const {
  if (!m_pPixels || !pBitmap) return 0;
  pBitmap->bmWidth = m_pPixels->Width();
  pBitmap->bmHeight = m_pPixels->Height();
  pBitmap->bmBitsPixel = m_nBitsPerPixel;
  return static_cast<int>(sizeof(BITMAP));
}

}  // namespace plotmeter
