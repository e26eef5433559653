// Extraction by colour on an 8000 x 6000 chart (white, a grey grid, black axes, a blue curve 3
// pixels thick and 2,000 red round markers 9 pixels across), on the program's pool, the
// calibrated plot frame as the region:
//   BM_ExtractLine      the blue curve, a step of one pixel along the X axis
//   BM_ExtractLineTilted  the same with the axes taken as turned by 1 degree (each sample
//                 across the curve then falls on its own column and row)
//   BM_ExtractAveraged  the blue curve, windows of 8 pixels every 8 pixels
//   BM_ExtractMarkers   the red markers
//   BM_MatchOverlay     the overlay of the red pixels at 1600 x 1200 (the graph window's size)
// Each stands by the median of 20 runs of one call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "Extract.h"
#include "figures.h"

namespace plotmeter {
namespace {

constexpr int kW = 8000, kH = 6000, kMargin = 400;
constexpr COLORREF kBlue = MakeColor(30, 60, 200);
constexpr COLORREF kRed = MakeColor(220, 30, 30);

const PixelSurface& Chart() {
  static const PixelSurface chart = [] {
    PixelSurface s = PixelSurface::Allocate(kW, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        s.SetPixel(x, y, x % 200 == 0 || y % 200 == 0 ? MakeColor(220, 220, 220) : 0xFFFFFF);
    for (int t = 0; t < 4; ++t) {
      for (int x = kMargin; x < kW; ++x) s.SetPixel(x, kH - kMargin + t, 0);
      for (int y = 0; y < kH - kMargin; ++y) s.SetPixel(kMargin - t, y, 0);
    }
    for (int x = kMargin + 4; x < kW; ++x) {
      const int y = static_cast<int>(kH / 2 + kH / 5 * std::sin(x / 700.0));
      for (int t = -1; t <= 1; ++t) s.SetPixel(x, y + t, kBlue);
    }
    std::mt19937 rng(7);
    for (int m = 0; m < 2000; ++m) {
      const int cx = kMargin + 10 + static_cast<int>(rng() % (kW - kMargin - 20));
      const int cy = 10 + static_cast<int>(rng() % (kH - kMargin - 20));
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
          if (dx * dx + dy * dy <= 18) s.SetPixel(cx + dx, cy + dy, kRed);
    }
    return s;
  }();
  return chart;
}

AxisMapping Axes() {
  AxisMapping m;
  m.origin = {kMargin + 0.5, kH - kMargin + 0.5};
  m.xAxisLength = kW - kMargin - 1;
  m.yAxisLength = kH - kMargin - 1;
  return m;
}

const Region& Frame() {
  static const Region region =
      Region::Parallelogram({kMargin + 0.5, kH - kMargin + 0.5}, {kW - 0.5, kH - kMargin + 0.5},
                            {kMargin + 0.5, 0.5}, kW, kH);
  return region;
}

void BM_ExtractLine(benchmark::State& state) {
  const PixelSurface& chart = Chart();
  const ColorMatcher matcher(kBlue, 40, ColorSpace::Rgb);
  std::size_t points = 0;
  for (auto _ : state) {
    const ExtractResult r = ExtractLine(chart, Frame(), matcher, Axes(), LineOptions{},
                                        ExtractLimits{}, ThreadPool::Shared());
    points = r.points.size();
    benchmark::DoNotOptimize(r.points.data());
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ExtractLine)->Apply([](auto* b) { bench::Repeated(b); });

void BM_ExtractLineTilted(benchmark::State& state) {
  const PixelSurface& chart = Chart();
  const ColorMatcher matcher(kBlue, 40, ColorSpace::Rgb);
  AxisMapping axes = Axes();
  axes.axisAngle = 0.017453292519943295;
  std::size_t points = 0;
  for (auto _ : state) {
    const ExtractResult r = ExtractLine(chart, Frame(), matcher, axes, LineOptions{},
                                        ExtractLimits{}, ThreadPool::Shared());
    points = r.points.size();
    benchmark::DoNotOptimize(r.points.data());
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ExtractLineTilted)->Apply([](auto* b) { bench::Repeated(b); });

void BM_ExtractAveraged(benchmark::State& state) {
  const PixelSurface& chart = Chart();
  const ColorMatcher matcher(kBlue, 40, ColorSpace::Rgb);
  AveragingOptions options;
  options.step = {8.0, false};
  options.windowWidth = 8;
  std::size_t points = 0;
  for (auto _ : state) {
    const ExtractResult r = ExtractAveraged(chart, Frame(), matcher, Axes(), options,
                                            ExtractLimits{}, ThreadPool::Shared());
    points = r.points.size();
    benchmark::DoNotOptimize(r.points.data());
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ExtractAveraged)->Apply([](auto* b) { bench::Repeated(b); });

void BM_ExtractMarkers(benchmark::State& state) {
  const PixelSurface& chart = Chart();
  const ColorMatcher matcher(kRed, 40, ColorSpace::Rgb);
  MarkerOptions options;
  options.minPixels = 20;
  options.maxPixels = 200;
  std::size_t points = 0;
  for (auto _ : state) {
    const ExtractResult r =
        ExtractMarkers(chart, Frame(), matcher, options, ExtractLimits{}, ThreadPool::Shared());
    points = r.points.size();
    benchmark::DoNotOptimize(r.points.data());
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ExtractMarkers)->Apply([](auto* b) { bench::Repeated(b); });

void BM_MatchOverlay(benchmark::State& state) {
  const PixelSurface& chart = Chart();
  const ColorMatcher matcher(kRed, 40, ColorSpace::Rgb);
  for (auto _ : state) {
    const auto cells = MatchOverlay(chart, Frame(), matcher, 1600, 1200, ThreadPool::Shared());
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_MatchOverlay)->Apply([](auto* b) { bench::Repeated(b); });

}  // namespace
}  // namespace plotmeter
