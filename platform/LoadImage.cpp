// Pictures from files, through our own picture file readers.
#include "Bitmap.h"
#include "PictureFile.h"

namespace plotmeter {

HBITMAP LoadImage(const std::string& path, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || cx != 0 || cy != 0) return nullptr;
  DecodedPicture image = LoadPictureFile(path);
  if (image.IsNull()) return nullptr;
  // The reader's pixels become the picture as they are: no second copy.
  return CreateBitmapFromSurface(std::move(image.pixels), image.bitsPerPixel);
}

}  // namespace plotmeter
