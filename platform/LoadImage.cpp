// Pictures from Windows bitmap files, through our own bitmap file reader.
#include "Bitmap.h"
#include "BmpReader.h"

namespace plotmeter {

HBITMAP LoadImage(const std::string& path, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || cx != 0 || cy != 0) return nullptr;
  BmpImage image = LoadBmpFile(path);
  if (image.IsNull()) return nullptr;
  // The reader's pixels become the picture as they are: no second copy.
  return CreateBitmapFromSurface(std::move(image.pixels), image.bitsPerPixel);
}

}  // namespace plotmeter
