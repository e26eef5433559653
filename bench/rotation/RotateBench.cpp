// Rotation of an 8000 x 6000 picture by 30 degrees (a 9927 x 9196 target, 91 Mpixel), one
// thread, against the memory bandwidth that copying the same number of target bytes reaches.
//   BM_Memcpy     memcpy of the target's bytes between two touched buffers
//   BM_RotateLoop the pixel loop into a touched target (fastest kernel for this CPU)
//   BM_RotatePlainLoop, BM_RotateStraightLoop  the portable kernel, and the loop written
//                 pixel by pixel, row after row, without tiles: for comparison
//   BM_RotateCall the whole RotateSurface call: allocation, fill and loop
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "RotateSurface.h"
#include "figures.h"

namespace plotmeter {
namespace {

constexpr int kSrcW = 8000;
constexpr int kSrcH = 6000;
constexpr double kRadians = 30 * 0.017453292519943295;
constexpr COLORREF kWhite = 0xFFFFFF;

struct QuietProgress final : IRotationProgress {
  void SetRange(int, int upper) override { range = upper; }
  void Show() override {}
  void SetPos(int pos) override { last = pos; }
  void Hide() override {}
  int range = 0;
  int last = -1;
};

const PixelSurface& Source() {
  static const PixelSurface src = [] {
    PixelSurface s = PixelSurface::Allocate(kSrcW, kSrcH);
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < s.PixelCount(); ++i) s.Data()[i] = rng() & 0xFFFFFF;
    return s;
  }();
  return src;
}

RotationBox Box() {
  return ComputeRotationBox(kSrcW, kSrcH, std::cos(kRadians), std::sin(kRadians));
}

PixelSurface TouchedTarget() {
  const RotationBox box = Box();
  PixelSurface dst = PixelSurface::Allocate(box.Width(), box.Height());
  if (!dst.IsNull()) std::memset(dst.Data(), 0, dst.PixelCount() * sizeof(COLORREF));
  return dst;
}

void SetRate(benchmark::State& state, std::size_t pixels) {
  state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// Fill, then the rows bottom up and each row left to right, one pixel at a time.
void StraightLoop(const PixelSurface& src, double c, double s, const RotationBox& box,
                  COLORREF fill, PixelSurface& dst) {
  const int W = src.Width(), H = src.Height();
  std::fill(dst.Data(), dst.Data() + dst.PixelCount(), fill);
  for (int y = static_cast<int>(box.ymin); y < box.ymax; ++y) {
    const double ys = y * s, yc = y * c;
    COLORREF* out = dst.Row(static_cast<int>(box.ymax - 1 - y));
    for (int x = static_cast<int>(box.xmin); x < box.xmax; ++x) {
      const int sx = static_cast<int>(x * c + ys);
      const int sy = static_cast<int>(yc - x * s);
      if (0 <= sx && sx < W && 0 <= sy && sy < H) out[x - box.xmin] = src.GetPixel(sx, H - 1 - sy);
    }
  }
}

void BM_Memcpy(benchmark::State& state) {
  PixelSurface from = TouchedTarget();
  PixelSurface to = TouchedTarget();
  const std::size_t bytes = to.PixelCount() * sizeof(COLORREF);
  for (auto _ : state) {
    std::memcpy(to.Data(), from.Data(), bytes);
    benchmark::ClobberMemory();
  }
  SetRate(state, to.PixelCount());
}

void RotateLoop(benchmark::State& state, RotationKernel kernel) {
  const PixelSurface& src = Source();
  const RotationBox box = Box();
  PixelSurface dst = TouchedTarget();
  QuietProgress progress;
  const double c = std::cos(kRadians), s = std::sin(kRadians);
  for (auto _ : state) {
    RotatePixels(src, c, s, box, kWhite, dst, progress, kernel);
    benchmark::ClobberMemory();
  }
  // The figure counts only if the output is the straightforward loop's, bit for bit.
  PixelSurface expected = TouchedTarget();
  StraightLoop(src, c, s, box, kWhite, expected);
  if (std::memcmp(dst.Data(), expected.Data(), dst.PixelCount() * sizeof(COLORREF)) != 0)
    state.SkipWithError("output differs from the straightforward loop");
  SetRate(state, dst.PixelCount());
}

void BM_RotateLoop(benchmark::State& state) { RotateLoop(state, RotationKernel::Auto); }
void BM_RotatePlainLoop(benchmark::State& state) { RotateLoop(state, RotationKernel::Plain); }

void BM_RotateStraightLoop(benchmark::State& state) {
  const PixelSurface& src = Source();
  const RotationBox box = Box();
  PixelSurface dst = TouchedTarget();
  const double c = std::cos(kRadians), s = std::sin(kRadians);
  for (auto _ : state) {
    StraightLoop(src, c, s, box, kWhite, dst);
    benchmark::ClobberMemory();
  }
  SetRate(state, dst.PixelCount());
}

void BM_RotateCall(benchmark::State& state) {
  const PixelSurface& src = Source();
  QuietProgress progress;
  std::size_t pixels = 0;
  // The process's first large mapping costs extra on some systems (the hypervisor backing
  // memory for the first time); measure the steady state a user meets from the second
  // rotation on.
  RotateSurface(src, kRadians, kWhite, progress);
  for (auto _ : state) {
    PixelSurface dst = RotateSurface(src, kRadians, kWhite, progress);
    benchmark::DoNotOptimize(dst.Data());
    if (dst.IsNull()) {
      state.SkipWithError("the target was refused");
      break;
    }
    pixels = dst.PixelCount();
    // Giving the memory back is the caller's business, not the call's.
    state.PauseTiming();
    dst = PixelSurface();
    state.ResumeTiming();
  }
  SetRate(state, pixels);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotateLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotatePlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotateStraightLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotateCall)->Unit(benchmark::kMillisecond)->UseRealTime();

PLOTMETER_RATIO("BM_RotateLoop/real_time", "BM_Memcpy/real_time", "Mpix/s");
PLOTMETER_RATIO("BM_RotatePlainLoop/real_time", "BM_Memcpy/real_time", "Mpix/s");
PLOTMETER_RATIO("BM_RotateStraightLoop/real_time", "BM_Memcpy/real_time", "Mpix/s");
PLOTMETER_RATIO("BM_RotateCall/real_time", "BM_RotateLoop/real_time", "ms");

}  // namespace
}  // namespace plotmeter
