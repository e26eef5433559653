#include "RotateSurface.h"

#include <cmath>

namespace plotmeter {

RotateResult RotateSurfaceChecked(const PixelSurface& src, double dRadians, COLORREF crFill,
                                  IRotationProgress& progress, RotationKernel kernel,
                                  ThreadPool& pool, IPixelMemory& memory) {
  RotateResult result;
  if (src.IsNull()) {
    result.status = RotateStatus::NullSource;
    return result;
  }
  if (!std::isfinite(dRadians)) {
    result.status = RotateStatus::BadAngle;
    return result;
  }
  const double c = std::cos(dRadians);
  const double s = std::sin(dRadians);
  const RotationBox box = ComputeRotationBox(src.Width(), src.Height(), c, s);
  const std::int64_t newW = box.Width();
  const std::int64_t newH = box.Height();

  if (newW == 0 || newH == 0) {
    // Nothing of the source reaches such a target; a picture of the fill colour stands for it.
    result.surface = memory.Allocate(1, 1);
    if (result.surface.IsNull()) {
      result.status = RotateStatus::TargetTooLarge;
      return result;
    }
    result.surface.SetPixel(0, 0, crFill);
    progress.SetRange(0, static_cast<int>(newH));
    progress.Show();
    for (std::int64_t row = 0; row < newH; ++row) progress.SetPos(static_cast<int>(row));
    progress.Hide();
    return result;
  }

  // Allocate refuses sides beyond kMaxSide (so newH fits an int below) and memory it cannot get.
  result.surface = memory.Allocate(newW, newH);
  if (result.surface.IsNull()) {
    result.status = RotateStatus::TargetTooLarge;
    return result;
  }
  progress.SetRange(0, static_cast<int>(newH));
  progress.Show();
  // The pixel loop gives every target pixel its final colour, the fill colour included, so
  // the target is written once instead of being filled first: the same result, half the
  // memory traffic.
  RotatePixels(src, c, s, box, crFill, result.surface, progress, kernel, pool);
  progress.Hide();
  return result;
}

}  // namespace plotmeter
