#include "PictureHandle.h"

namespace plotmeter {

PictureHandle NewPictureHandle() {
  // 64 bits: a new picture every nanosecond would take centuries to run out.
  static PictureHandle last = kNoPicture;
  return ++last;
}

}  // namespace plotmeter
