// One rotation in a process of its own, as a user meets it on a fresh start: the target is new
// memory. Prints "ms <time of the call> threads <pool's threads>" and exits with 0, or
// prints what went wrong and exits with 1. Usage: rotation_fresh [side [threads]]: a side x
// side picture (default 20000) turned 30 degrees on the program's pool, or on a pool of
// `threads` threads.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "RotateSurface.h"

namespace {

using plotmeter::COLORREF;

struct QuietProgress final : plotmeter::IRotationProgress {
  void SetRange(int, int) override {}
  void Show() override {}
  void SetPos(int) override {}
  void Hide() override {}
};

COLORREF SourceColour(std::uint64_t i) { return static_cast<COLORREF>(i * 2654435761u) & 0xFFFFFF; }

}  // namespace

int main(int argc, char** argv) {
  const int side = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
  const double radians = 30 * 0.017453292519943295;
  plotmeter::PixelSurface src = plotmeter::PixelSurface::Allocate(side, side);
  if (src.IsNull()) {
    std::printf("no memory for a %d x %d source\n", side, side);
    return 1;
  }
  for (std::size_t i = 0; i < src.PixelCount(); ++i) src.Data()[i] = SourceColour(i);

  // The program's pool, or one of the threads asked for; started before the clock, as the
  // program's is long before a user's first rotation.
  std::unique_ptr<plotmeter::ThreadPool> own;
  if (threads > 0) own = std::make_unique<plotmeter::ThreadPool>(threads);
  plotmeter::ThreadPool& pool = own ? *own : plotmeter::ThreadPool::Shared();

  QuietProgress progress;
  const auto start = std::chrono::steady_clock::now();
  const plotmeter::PixelSurface dst =
      plotmeter::RotateSurfaceChecked(src, radians, 0xFFFFFF, progress,
                                      plotmeter::RotationKernel::Auto, pool)
          .surface;
  const auto end = std::chrono::steady_clock::now();
  if (dst.IsNull()) {
    std::printf("the target was refused\n");
    return 1;
  }

  // A sample of target pixels against the rotation's formulas, so that the time is of a
  // rotation that did its work.
  const double c = std::cos(radians), s = std::sin(radians);
  const plotmeter::RotationBox box = plotmeter::ComputeRotationBox(side, side, c, s);
  for (int k = 0; k < 4096; ++k) {
    const int col = static_cast<int>((k * 7919LL) % dst.Width());
    const int row = static_cast<int>((k * 104729LL) % dst.Height());
    const int x = static_cast<int>(box.xmin) + col;
    const int y = static_cast<int>(box.ymax) - 1 - row;
    const int sx = static_cast<int>(x * c + y * s);
    const int sy = static_cast<int>(y * c - x * s);
    const COLORREF want = (0 <= sx && sx < side && 0 <= sy && sy < side)
                              ? SourceColour(static_cast<std::uint64_t>(side - 1 - sy) * side + sx)
                              : 0xFFFFFF;
    if (dst.GetPixel(col, row) != want) {
      std::printf("pixel (%d, %d) is wrong\n", col, row);
      return 1;
    }
  }
  std::printf("ms %.3f threads %d\n",
              std::chrono::duration<double, std::milli>(end - start).count(), pool.Threads());
  return 0;
}
