// Points taken off a chart by the colour of a curve or of its markers, in picture pixels with
// sub-pixel centroids (a pixel's centre at index + 0.5, as PictureFrame.h maps them). Standard
// library only; large pictures are searched on the pool's threads, and every result is the one
// the single-threaded search gives.
//
// Three ways:
// - Line: at every step along the calibrated X axis (tilted axes too), the line across the
//   curve, parallel to the Y axis, is sampled a pixel at a time; each run of matching pixels on
//   it is one point at the weighted centroid of its pixels. A step where nothing matches gives no
//   point: gaps stay gaps.
// - Averaging window: the same along the axis, but across a window of windowWidth pixels along
//   the axis, and matching pixels up to `gap` samples apart count as one run; for thick and
//   dashed lines, whose pixels the centroid of a window averages.
// - Markers: the connected blobs (8-neighbours) of matching pixels whose pixel count lies in a
//   range, each its weighted centroid.
// Bounds: the number of samples along the axis (kMaxSamples), the window's width, the runs a
// marker search holds and the points a result holds are capped (Limits); a search that would go
// past a cap returns its status and no points, so that memory stays bounded by the caps and the
// picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Calibration.h"
#include "ColorMatch.h"
#include "PixelSurface.h"
#include "Region.h"
#include "ThreadPool.h"

namespace plotmeter {

struct ExtractedPoint {
  PicturePosition position;  // picture pixels
  double weight = 0.0;       // the sum of its pixels' match weights
  int pixels = 0;            // how many pixels it averages
};

enum class ExtractStatus {
  Ok,
  BadParameters,  // a step, window or frame that cannot be searched (not finite, too small)
  TooManyPoints,  // more than Limits::maxPoints
  TooManyRuns,    // the marker search met more than Limits::maxRuns runs of matching pixels
};

struct ExtractResult {
  ExtractStatus status = ExtractStatus::Ok;
  std::vector<ExtractedPoint> points;  // empty unless status is Ok
};

struct ExtractLimits {
  std::size_t maxPoints = 100000;
  std::size_t maxRuns = std::size_t{1} << 20;
};

// The smallest step along the axis, in picture pixels, and the most steps a search takes.
inline constexpr double kMinStepPixels = 0.05;
inline constexpr std::int64_t kMaxSamples = std::int64_t{1} << 22;
inline constexpr double kMaxWindowPixels = 1024.0;

struct AxisStep {
  double step = 1.0;
  // Pixels along the axis, or axis units: on a logarithmic X axis, decades. Steps in pixels
  // start at the pixel centre nearest the origin, steps in axis units at the origin itself (so
  // that they fall on round values).
  bool inAxisUnits = false;
};

struct LineOptions {
  AxisStep step;
  // Runs longer than this (samples across the curve) are not a curve's crossing but a filled
  // area or a line along the Y axis, and give no point; 0 takes every run.
  int maxThickness = 0;
};

struct AveragingOptions {
  AxisStep step{5.0, false};
  double windowWidth = 5.0;  // pixels along the axis, 1 .. kMaxWindowPixels
  int gap = 2;               // non-matching samples across the curve that a run bridges, 0 .. 1024
  // Runs of fewer pixels give no point: the corner of a dash that a window's edge cuts off
  // lies to one side of the curve.
  int minPixels = 1;
};

struct MarkerOptions {
  std::size_t minPixels = 4;
  std::size_t maxPixels = 10000;
};

// `mapping` places the axes: origin, angle and X axis length in picture pixels, the X values
// for steps in axis units. Only matching pixels within `region` count.
ExtractResult ExtractLine(const PixelSurface& picture, const Region& region,
                          const ColorMatcher& matcher, const AxisMapping& mapping,
                          const LineOptions& options, const ExtractLimits& limits,
                          ThreadPool& pool);
ExtractResult ExtractAveraged(const PixelSurface& picture, const Region& region,
                              const ColorMatcher& matcher, const AxisMapping& mapping,
                              const AveragingOptions& options, const ExtractLimits& limits,
                              ThreadPool& pool);
ExtractResult ExtractMarkers(const PixelSurface& picture, const Region& region,
                             const ColorMatcher& matcher, const MarkerOptions& options,
                             const ExtractLimits& limits, ThreadPool& pool);

// Which pixels match, seen at width x height (the picture stretched as the graph window draws
// it): cell (i, j) is 1 where a pixel it stands for matches and lies in `region`, else 0. Along
// an axis the picture is shrunk on, a cell stands for the pixels from floor(i * W / width) up to
// floor((i + 1) * W / width) (at least one; the last cell up to W), so that a curve thinner than a
// cell still shows; along one it is not shrunk on, for the pixel its centre (i + 0.5) * W / width
// lies on. Empty for a null picture or a side not in 1..PixelSurface::kMaxSide.
std::vector<std::uint8_t> MatchOverlay(const PixelSurface& picture, const Region& region,
                                       const ColorMatcher& matcher, int width, int height,
                                       ThreadPool& pool);

}  // namespace plotmeter
