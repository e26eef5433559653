// Rotation of an 8000 x 6000 picture by 30 degrees (a 9927 x 9196 target, 91 Mpixel) against
// the memory bandwidth that copying the same number of target bytes reaches on one core, and
// against OpenCV's warpAffine:
//   BM_Memcpy     memcpy of the target's bytes between two touched buffers, one core
//   BM_MemcpyAllCores  the same copy in ranges on the program's pool
//   BM_MemcpyAllCoresFresh  the same copy into a fresh target allocated in the timed part, as
//                 the rotation's is: the yardstick of the whole call, fresh target included
//   BM_RotateLoop the pixel loop into a touched target on one thread (fastest kernel here)
//   BM_RotatePlainLoop, BM_RotateStraightLoop  the portable kernel, and the loop written
//                 pixel by pixel, row after row, without tiles: for comparison
//   BM_RotateLoopAllCores  the pixel loop into a touched target on the program's pool
//   BM_RotateCall/threads:N  the whole RotateSurfaceChecked call (allocation, first touch,
//                 loop) on a pool of N threads; BM_RotateCallAllCores on the program's pool
//   BM_OpenCvWarpAffine  warpAffine of the same turn, nearest neighbour, white border, OpenCV's
//                 own threads; BM_OpenCvWarpAffineOneThread on one thread
//   BM_RotateFresh20000  a 20000 x 20000 picture turned 30 degrees in a fresh process (the
//                 rotation_fresh program): the call's time as the user meets it on a new start;
//                 5 processes, their median
// The copies on the pool and the whole calls, which the targets are judged by, stand by the
// median of 9 runs of one call each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "RotateSurface.h"
#include "figures.h"
#include "rate.h"

#ifdef PLOTMETER_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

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
  bench::SetPixelRate(state, to.PixelCount());
}

void RotateLoop(benchmark::State& state, RotationKernel kernel, ThreadPool& pool) {
  const PixelSurface& src = Source();
  const RotationBox box = Box();
  PixelSurface dst = TouchedTarget();
  QuietProgress progress;
  const double c = std::cos(kRadians), s = std::sin(kRadians);
  for (auto _ : state) {
    RotatePixels(src, c, s, box, kWhite, dst, progress, kernel, pool);
    benchmark::ClobberMemory();
  }
  // The figure counts only if the output is the straightforward loop's, bit for bit.
  PixelSurface expected = TouchedTarget();
  StraightLoop(src, c, s, box, kWhite, expected);
  if (std::memcmp(dst.Data(), expected.Data(), dst.PixelCount() * sizeof(COLORREF)) != 0)
    state.SkipWithError("output differs from the straightforward loop");
  bench::SetPixelRate(state, dst.PixelCount());
}

ThreadPool& OneThread() {
  static ThreadPool pool(1);
  return pool;
}

void BM_RotateLoop(benchmark::State& state) {
  RotateLoop(state, RotationKernel::Auto, OneThread());
}
void BM_RotatePlainLoop(benchmark::State& state) {
  RotateLoop(state, RotationKernel::Plain, OneThread());
}
void BM_RotateLoopAllCores(benchmark::State& state) {
  RotateLoop(state, RotationKernel::Auto, ThreadPool::Shared());
}

void BM_RotateStraightLoop(benchmark::State& state) {
  const PixelSurface& src = Source();
  const RotationBox box = Box();
  PixelSurface dst = TouchedTarget();
  const double c = std::cos(kRadians), s = std::sin(kRadians);
  for (auto _ : state) {
    StraightLoop(src, c, s, box, kWhite, dst);
    benchmark::ClobberMemory();
  }
  bench::SetPixelRate(state, dst.PixelCount());
}

void RotateCall(benchmark::State& state, ThreadPool& pool) {
  const PixelSurface& src = Source();
  QuietProgress progress;
  std::size_t pixels = 0;
  // The process's first large mapping costs extra on some systems (the hypervisor backing
  // memory for the first time); measure the steady state a user meets from the second
  // rotation on.
  RotateSurfaceChecked(src, kRadians, kWhite, progress, RotationKernel::Auto, pool);
  for (auto _ : state) {
    RotateResult result =
        RotateSurfaceChecked(src, kRadians, kWhite, progress, RotationKernel::Auto, pool);
    benchmark::DoNotOptimize(result.surface.Data());
    if (result.surface.IsNull()) {
      state.SkipWithError("the target was refused");
      break;
    }
    pixels = result.surface.PixelCount();
    // Giving the memory back is the caller's business, not the call's.
    state.PauseTiming();
    result.surface = PixelSurface();
    state.ResumeTiming();
  }
  bench::SetPixelRate(state, pixels);
}

void BM_RotateCall(benchmark::State& state) {
  ThreadPool pool(static_cast<int>(state.range(0)));
  RotateCall(state, pool);
}
void BM_RotateCallAllCores(benchmark::State& state) {
  RotateCall(state, ThreadPool::Shared());
  state.counters["threads"] = ThreadPool::Shared().Threads();
}

#ifdef PLOTMETER_HAVE_OPENCV
// The same turn as an affine map from target pixels to source pixels: target pixel (col, row)
// is logical (col + xmin, ymax - 1 - row), which turns back to source pixel
// (x c + y s, H - 1 - (y c - x s)). OpenCV rounds where we truncate; only its time counts.
void OpenCvWarpAffine(benchmark::State& state, int threads) {
  const PixelSurface& src = Source();
  const RotationBox box = Box();
  const double c = std::cos(kRadians), s = std::sin(kRadians);
  const double x0 = static_cast<double>(box.xmin), y0 = static_cast<double>(box.ymax - 1);
  const cv::Mat map =
      (cv::Mat_<double>(2, 3) << c, -s, x0 * c + y0 * s, s, c, kSrcH - 1 - (y0 * c - x0 * s));
  const cv::Mat from(kSrcH, kSrcW, CV_8UC4, const_cast<COLORREF*>(src.Data()));
  const int before = cv::getNumThreads();
  if (threads > 0) cv::setNumThreads(threads);
  for (auto _ : state) {
    cv::Mat to;
    cv::warpAffine(from, to, map,
                   cv::Size(static_cast<int>(box.Width()), static_cast<int>(box.Height())),
                   cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                   cv::Scalar(255, 255, 255, 0));
    benchmark::DoNotOptimize(to.data);
    state.PauseTiming();
    to.release();
    state.ResumeTiming();
  }
  cv::setNumThreads(before);
  state.counters["threads"] = threads > 0 ? threads : before;
  bench::SetPixelRate(state, static_cast<std::size_t>(box.Width() * box.Height()));
}
void BM_OpenCvWarpAffine(benchmark::State& state) { OpenCvWarpAffine(state, 0); }
void BM_OpenCvWarpAffineOneThread(benchmark::State& state) { OpenCvWarpAffine(state, 1); }
#else
void BM_OpenCvWarpAffine(benchmark::State& state) {
  for (auto _ : state) break;
  state.SkipWithError("OpenCV was not found when this was built (Debian: libopencv-dev)");
}
void BM_OpenCvWarpAffineOneThread(benchmark::State& state) { BM_OpenCvWarpAffine(state); }
#endif

void BM_RotateFresh20000(benchmark::State& state) {
  double ms = 0;
  int threads = 0;
  for (auto _ : state) {
    FILE* child = popen(PLOTMETER_ROTATION_FRESH " 20000", "r");
    if (!child) return state.SkipWithError("cannot start rotation_fresh");
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, child) != nullptr;
    const int status = pclose(child);
    if (!read || status != 0 || std::sscanf(line, "ms %lf threads %d", &ms, &threads) != 2)
      return state.SkipWithError(("rotation_fresh: " + std::string(line)).c_str());
    state.SetIterationTime(ms / 1000);
  }
  state.counters["threads"] = threads;
}

// The target's bytes copied between two touched buffers on the program's pool, in as many
// ranges as the rotation has bands: the memory bandwidth of the cores the rotation runs on.
void BM_MemcpyAllCores(benchmark::State& state) {
  PixelSurface from = TouchedTarget();
  PixelSurface to = TouchedTarget();
  ThreadPool& pool = ThreadPool::Shared();
  const int rows = to.Height();
  const std::size_t rowBytes = static_cast<std::size_t>(to.Width()) * sizeof(COLORREF);
  for (auto _ : state) {
    ForEachRange(pool, rows, 64, [&](int begin, int end, int) {
      std::memcpy(to.Row(begin), from.Row(begin), rowBytes * static_cast<std::size_t>(end - begin));
    });
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = pool.Threads();
  bench::SetPixelRate(state, to.PixelCount());
}

// The same copy into a fresh target each time, allocated in the timed part as the rotation's
// is: the memory work of making the target, page faults included, on the same cores.
void BM_MemcpyAllCoresFresh(benchmark::State& state) {
  PixelSurface from = TouchedTarget();
  ThreadPool& pool = ThreadPool::Shared();
  const RotationBox box = Box();
  for (auto _ : state) {
    PixelSurface to = PixelSurface::Allocate(box.Width(), box.Height());
    if (to.IsNull()) return state.SkipWithError("the target was refused");
    const std::size_t rowBytes = static_cast<std::size_t>(to.Width()) * sizeof(COLORREF);
    ForEachRange(pool, to.Height(), 64, [&](int begin, int end, int) {
      std::memcpy(to.Row(begin), from.Row(begin), rowBytes * static_cast<std::size_t>(end - begin));
    });
    benchmark::ClobberMemory();
    state.PauseTiming();
    to = PixelSurface();
    state.ResumeTiming();
  }
  state.counters["threads"] = pool.Threads();
  bench::SetPixelRate(state, from.PixelCount());
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyAllCores)->Apply([](auto* b) { bench::Repeated(b, 9); });
BENCHMARK(BM_MemcpyAllCoresFresh)->Apply([](auto* b) { bench::Repeated(b, 9); });
BENCHMARK(BM_RotateLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotatePlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotateStraightLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotateLoopAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotateCall)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(6)
    ->Arg(8)
    ->Apply([](auto* b) { bench::Repeated(b, 9); });
BENCHMARK(BM_RotateCallAllCores)->Apply([](auto* b) { bench::Repeated(b, 9); });
BENCHMARK(BM_OpenCvWarpAffine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvWarpAffineOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
// About 4.6 GB of memory for a few seconds a process: the median of 5 processes.
BENCHMARK(BM_RotateFresh20000)->Apply([](auto* b) { bench::Repeated(b, 5, true); });

PLOTMETER_RATIO("BM_RotateLoop/real_time", "BM_Memcpy/real_time", "Mpix/s");
PLOTMETER_RATIO("BM_RotatePlainLoop/real_time", "BM_Memcpy/real_time", "Mpix/s");
PLOTMETER_RATIO("BM_RotateStraightLoop/real_time", "BM_Memcpy/real_time", "Mpix/s");
PLOTMETER_RATIO("BM_RotateLoopAllCores/real_time", "BM_Memcpy/real_time", "Mpix/s");
PLOTMETER_RATIO("BM_RotateCall/threads:1/real_time", "BM_RotateLoop/real_time", "ms");
PLOTMETER_RATIO("BM_RotateCall/threads:1/real_time", "BM_Memcpy/real_time", "ms");
PLOTMETER_RATIO("BM_RotateCallAllCores/real_time", "BM_Memcpy/real_time", "ms");
// Target: at most 2.0, the whole call against a memcpy into a fresh target on the same cores:
// both make the target's memory, whose page faults cost several times the copy itself.
PLOTMETER_RATIO("BM_RotateCallAllCores/real_time", "BM_MemcpyAllCoresFresh/real_time", "ms");
// The same against the memory bandwidth alone (a touched target): what the pixel loop is held to.
PLOTMETER_RATIO("BM_RotateCallAllCores/real_time", "BM_MemcpyAllCores/real_time", "ms");
PLOTMETER_RATIO("BM_RotateLoopAllCores/real_time", "BM_MemcpyAllCores/real_time", "ms");
// Scaling: the call's time on N threads over its time on one.
PLOTMETER_RATIO("BM_RotateCall/threads:2/real_time", "BM_RotateCall/threads:1/real_time", "ms");
PLOTMETER_RATIO("BM_RotateCall/threads:4/real_time", "BM_RotateCall/threads:1/real_time", "ms");
PLOTMETER_RATIO("BM_RotateCall/threads:8/real_time", "BM_RotateCall/threads:1/real_time", "ms");
PLOTMETER_RATIO("BM_RotateCall/threads:6/real_time", "BM_RotateCall/threads:1/real_time", "ms");
PLOTMETER_RATIO("BM_RotateCallAllCores/real_time", "BM_RotateCall/threads:1/real_time", "ms");
// Speed-up from 1 to 6 threads (target: at least 5).
PLOTMETER_RATIO("BM_RotateCall/threads:1/real_time", "BM_RotateCall/threads:6/real_time", "ms");
// Target: at most 0.7.
PLOTMETER_RATIO("BM_RotateCallAllCores/real_time", "BM_OpenCvWarpAffine/real_time", "ms");
PLOTMETER_RATIO("BM_RotateCall/threads:1/real_time", "BM_OpenCvWarpAffineOneThread/real_time",
                "ms");

}  // namespace
}  // namespace plotmeter
