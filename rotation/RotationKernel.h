// The geometry and pixel loop behind RotateSurfaceChecked, for its callers that manage the target
// themselves (benchmarks, tests). Standard library only.
//
// Frames: the source's logical (x, y), y up, is its pixel (x, H - 1 - y); the target's logical
// (x, y), xmin <= x < xmax and ymin <= y < ymax, is its pixel (x - xmin, ymax - 1 - y).
// Arithmetic is IEEE double, products before sums, every conversion to int truncating toward
// zero; every kernel gives bit-identical results.
#pragma once

#include <cstdint>

#include "PixelSurface.h"
#include "ThreadPool.h"

namespace plotmeter {

// Receives the progress of a rotation: SetRange(0, newH), Show(), then SetPos(y - ymin) for
// each target row before any of its pixels is written (0 .. newH - 1, in order), then Hide().
class IRotationProgress {
 public:
  virtual void SetRange(int nLower, int nUpper) = 0;
  virtual void Show() = 0;
  virtual void SetPos(int nPos) = 0;
  virtual void Hide() = 0;

 protected:
  ~IRotationProgress() = default;
};

// The target's logical box, upper ends excluded. Width() or Height() may be 0.
struct RotationBox {
  std::int64_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  std::int64_t Width() const { return xmax - xmin; }
  std::int64_t Height() const { return ymax - ymin; }
};

// The box spanned by (0, 0) and the three other outer corners (0, H), (W, 0), (W, H) of a
// W x H picture (pixels, W and H >= 0) turned by the angle whose cosine is c and sine is s,
// each corner coordinate truncated on its own. c and s must be finite.
RotationBox ComputeRotationBox(int width, int height, double c, double s);

// Which implementation of the pixel loop runs. Auto picks the fastest this CPU supports.
enum class RotationKernel {
  Auto,
  Plain,  // x86-64 baseline (or portable) code
  Avx2,   // needs AVX2; see RotationKernelAvailable
};

bool RotationKernelAvailable(RotationKernel kernel);

// Writes every pixel of `dst` (which must be box.Width() x box.Height(), both >= 1): the colour
// of the source pixel that its logical position turned back by the angle falls on, or `crFill`
// where that lies outside `src` (non-null). Calls progress.SetPos(y - box.ymin) for every row y,
// bottom row first, before any pixel of the row is written; nothing else of `progress`.
// A kernel that is not available here runs as Plain.
//
// The rows are written in bands on the threads of `pool`, at most one band per thread at a
// time; `progress` is called on the calling thread only, and the call returns when every
// pixel is written. The result does not depend on the pool.
void RotatePixels(const PixelSurface& src, double c, double s, const RotationBox& box,
                  COLORREF crFill, PixelSurface& dst, IRotationProgress& progress,
                  RotationKernel kernel = RotationKernel::Auto,
                  ThreadPool& pool = ThreadPool::Shared());

}  // namespace plotmeter
