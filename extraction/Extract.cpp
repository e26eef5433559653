#include "Extract.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace plotmeter {

namespace {

// The sampling of the chart along the X axis: sample k's centre line is origin + u_k ex, and
// sample (k, i) lies at origin + u_k ex + s_i ey, with ex along the X axis and ey along the Y
// axis (upward), both unit vectors in picture pixels (y downward).
struct Sampling {
  double ox = 0, oy = 0;
  double exX = 1, exY = 0, eyX = 0, eyY = -1;
  double u0 = 0, du = 1;
  std::int64_t kFirst = 0, kCount = 0;
  double s0 = 0;  // s_i = s0 + i
  std::int64_t iFirst = 0, iCount = 0;
  std::vector<double> offsets;  // the lines of one sample, across its window
  int gap = 0;
  int maxThickness = 0;
  int minPixels = 1;
};

ExtractStatus Plan(const Region& region, const AxisMapping& mapping, const AxisStep& step,
                   double windowWidth, Sampling& plan) {
  const double angle = mapping.axisAngle;
  if (!std::isfinite(angle) || !std::isfinite(mapping.origin.x) ||
      !std::isfinite(mapping.origin.y) || !std::isfinite(step.step) || !(step.step > 0) ||
      !(windowWidth >= 1 && windowWidth <= kMaxWindowPixels))
    return ExtractStatus::BadParameters;
  const double c = std::cos(angle), s = std::sin(angle);
  plan.ox = mapping.origin.x, plan.oy = mapping.origin.y;
  plan.exX = c, plan.exY = -s, plan.eyX = -s, plan.eyY = -c;
  if (step.inAxisUnits) {
    double span = 0;
    if (mapping.logX) {
      if (mapping.xMin > 0 && mapping.xMax > 0) span = std::log10(mapping.xMax / mapping.xMin);
    } else {
      span = mapping.xMax - mapping.xMin;
    }
    plan.du = step.step * mapping.xAxisLength / std::fabs(span);
    plan.u0 = 0;
  } else {
    plan.du = step.step;
  }
  if (!std::isfinite(plan.du) || !(plan.du >= kMinStepPixels)) return ExtractStatus::BadParameters;
  // Steps in pixels, and the samples across the curve, start at the centre of the pixel that the
  // origin lies on: with axes along the picture's rows and columns, every sample is a pixel's
  // centre.
  const double cx = std::floor(plan.ox) + 0.5 - plan.ox, cy = std::floor(plan.oy) + 0.5 - plan.oy;
  if (!step.inAxisUnits) plan.u0 = cx * plan.exX + cy * plan.exY;
  plan.s0 = cx * plan.eyX + cy * plan.eyY;
  if (region.IsEmpty()) return ExtractStatus::Ok;
  // The region's box seen along the axes, widened by the window.
  double uMin = INFINITY, uMax = -INFINITY, sMin = INFINITY, sMax = -INFINITY;
  for (double x : {region.MinX(), region.MaxX()}) {
    for (double y : {region.MinY(), region.MaxY()}) {
      const double u = (x - plan.ox) * plan.exX + (y - plan.oy) * plan.exY;
      const double v = (x - plan.ox) * plan.eyX + (y - plan.oy) * plan.eyY;
      uMin = std::min(uMin, u), uMax = std::max(uMax, u);
      sMin = std::min(sMin, v), sMax = std::max(sMax, v);
    }
  }
  const int lines = std::max(1, static_cast<int>(std::lround(windowWidth)));
  for (int m = 0; m < lines; ++m) plan.offsets.push_back(m - (lines - 1) / 2.0);
  uMin -= plan.offsets.back() + 1, uMax -= plan.offsets.front() - 1;
  const double kFirst = std::ceil((uMin - plan.u0) / plan.du);
  const double kLast = std::floor((uMax - plan.u0) / plan.du);
  const double iFirst = std::ceil(sMin - 1 - plan.s0), iLast = std::floor(sMax + 1 - plan.s0);
  if (!(kLast - kFirst < double(kMaxSamples)) || !(iLast - iFirst < double(kMaxSamples)))
    return ExtractStatus::BadParameters;
  plan.kFirst = static_cast<std::int64_t>(kFirst);
  plan.kCount = std::max<std::int64_t>(0, static_cast<std::int64_t>(kLast - kFirst) + 1);
  plan.iFirst = static_cast<std::int64_t>(iFirst);
  plan.iCount = std::max<std::int64_t>(0, static_cast<std::int64_t>(iLast - iFirst) + 1);
  return ExtractStatus::Ok;
}

// Samples along the axis searched together, reading each row of the picture across all of them.
constexpr int kBlock = 64;

struct Cluster {
  double w = 0, wx = 0, wy = 0;
  int pixels = 0;
  std::int64_t first = 0, last = 0;  // samples across the curve
  int misses = 0;
  bool open = false;
};

// Samples [kBegin, kEnd) of `plan`, a block of neighbouring samples at a time so that each row
// of the picture is read for the whole block; the points of each sample in order across the
// curve, the samples in order. Stops (returns false) once `total` passes the cap.
bool SampleRange(const PixelSurface& picture, const Region& region, ColorMatcher& matcher,
                 const Sampling& plan, std::int64_t kBegin, std::int64_t kEnd, std::size_t cap,
                 std::atomic<std::size_t>& total, std::vector<ExtractedPoint>& out) {
  const int width = picture.Width(), height = picture.Height();
  Cluster clusters[kBlock];
  std::vector<ExtractedPoint> block[kBlock];
  const bool level = plan.exY == 0 && plan.eyX == 0;
  std::vector<int> columns(level ? kBlock * plan.offsets.size() : 0);
  // The last colour that did not match: white to start with, unless white matches.
  COLORREF miss = matcher.Weight(0xFFFFFF) > 0 ? 0xFF000000u : 0xFFFFFF;
  for (std::int64_t k0 = kBegin; k0 < kEnd; k0 += kBlock) {
    const int n = static_cast<int>(std::min<std::int64_t>(kBlock, kEnd - k0));
    for (int b = 0; b < n; ++b) clusters[b] = Cluster{}, block[b].clear();
    std::size_t produced = 0;
    const auto close = [&](int b) {
      Cluster& c = clusters[b];
      c.open = false;
      if (plan.maxThickness > 0 && c.last - c.first + 1 > plan.maxThickness) return;
      if (c.pixels < plan.minPixels) return;
      block[b].push_back({{c.wx / c.w, c.wy / c.w}, c.w, c.pixels});
      ++produced;
    };
    const auto update = [&](int b, std::int64_t i, int pixels, double w, double wx, double wy) {
      Cluster& c = clusters[b];
      if (pixels > 0) {
        if (!c.open) c = Cluster{}, c.open = true, c.first = i;
        c.w += w, c.wx += wx, c.wy += wy, c.pixels += pixels;
        c.last = i, c.misses = 0;
      } else if (c.open && ++c.misses > plan.gap) {
        close(b);
      }
    };
    const std::size_t lines = plan.offsets.size();
    if (level) {
      // Axes along the rows and columns: every line of the block keeps its column, and each
      // sample across lies on one row for the whole block.
      for (int b = 0; b < n; ++b) {
        const double u = plan.u0 + static_cast<double>(k0 + b) * plan.du;
        for (std::size_t m = 0; m < lines; ++m) {
          const double px = plan.ox + (u + plan.offsets[m]) * plan.exX;
          columns[b * lines + m] = px >= 0 && px < width ? static_cast<int>(px) : -1;
        }
      }
    }
    for (std::int64_t i = plan.iFirst; i < plan.iFirst + plan.iCount; ++i) {
      const double s = plan.s0 + static_cast<double>(i);
      const double bx = plan.ox + s * plan.eyX, by = plan.oy + s * plan.eyY;
      if (level) {
        const bool onPicture = by >= 0 && by < height;
        const int y = onPicture ? static_cast<int>(by) : 0;
        const COLORREF* row = picture.Row(y);
        const Region::Span* first = region.RowBegin(y);
        const Region::Span* last = onPicture ? region.RowEnd(y) : first;
        // Most rows of a chart have one span, and most pixels the background's colour: the
        // last colour that did not match is not matched again.
        const bool single = last - first == 1;
        const int spanBegin = single ? first->begin : 0, spanEnd = single ? first->end : 0;
        for (int b = 0; b < n; ++b) {
          double w = 0, wx = 0;
          int pixels = 0;
          for (std::size_t m = 0; m < lines; ++m) {
            const int x = columns[b * lines + m];
            bool inside = single && x >= spanBegin && x < spanEnd;
            for (const Region::Span* span = first; !single && span != last && !inside; ++span)
              inside = x >= span->begin && x < span->end;
            if (!inside) continue;
            const COLORREF color = row[x];
            if (color == miss) continue;
            const double weight = matcher.Weight(color);
            if (weight <= 0) {
              miss = color;
              continue;
            }
            w += weight, wx += weight * (x + 0.5), ++pixels;
          }
          if (pixels > 0 || clusters[b].open) update(b, i, pixels, w, wx, w * (y + 0.5));
        }
        continue;
      }
      for (int b = 0; b < n; ++b) {
        const double u = plan.u0 + static_cast<double>(k0 + b) * plan.du;
        double w = 0, wx = 0, wy = 0;
        int pixels = 0;
        for (double offset : plan.offsets) {
          const double px = bx + (u + offset) * plan.exX, py = by + (u + offset) * plan.exY;
          if (!(px >= 0 && py >= 0 && px < width && py < height)) continue;
          const int x = static_cast<int>(px), y = static_cast<int>(py);
          const COLORREF color = picture.GetPixel(x, y);
          if (color == miss || !region.Contains(x, y)) continue;
          const double weight = matcher.Weight(color);
          if (weight <= 0) {
            miss = color;
            continue;
          }
          w += weight, wx += weight * (x + 0.5), wy += weight * (y + 0.5), ++pixels;
        }
        if (pixels > 0 || clusters[b].open) update(b, i, pixels, w, wx, wy);
      }
    }
    for (int b = 0; b < n; ++b)
      if (clusters[b].open) close(b);
    if (total.fetch_add(produced) + produced > cap) return false;
    for (int b = 0; b < n; ++b) out.insert(out.end(), block[b].begin(), block[b].end());
  }
  return true;
}

ExtractResult Sample(const PixelSurface& picture, const Region& region, const ColorMatcher& matcher,
                     const Sampling& plan, const ExtractLimits& limits, ThreadPool& pool) {
  ExtractResult result;
  if (picture.IsNull() || region.IsEmpty() || plan.kCount == 0) return result;
  // Ranges of whole blocks, so that the pieces are the same however many threads there are.
  const std::int64_t blocks = (plan.kCount + kBlock - 1) / kBlock;
  const int count = static_cast<int>(std::min<std::int64_t>(blocks, 1 << 20));
  const std::int64_t perRange = (blocks + count - 1) / count;
  std::vector<std::vector<ExtractedPoint>> pieces(static_cast<std::size_t>(count));
  std::atomic<std::size_t> total{0};
  std::atomic<bool> overflow{false};
  // Work per block: its samples' lines times the samples across.
  const std::int64_t work = kBlock * static_cast<std::int64_t>(plan.offsets.size()) * plan.iCount;
  const int minPerTask = static_cast<int>(
      std::clamp<std::int64_t>(65536 / std::max<std::int64_t>(work, 1), 1, 1 << 20));
  ForEachRange(pool, count, minPerTask, [&](int begin, int end, int) {
    ColorMatcher local = matcher;
    for (int r = begin; r < end && !overflow.load(std::memory_order_relaxed); ++r) {
      const std::int64_t k0 = plan.kFirst + r * perRange * kBlock;
      const std::int64_t k1 = std::min(plan.kFirst + plan.kCount, k0 + perRange * kBlock);
      if (k0 >= k1) continue;
      if (!SampleRange(picture, region, local, plan, k0, k1, limits.maxPoints, total,
                       pieces[static_cast<std::size_t>(r)]))
        overflow = true;
    }
  });
  if (overflow || total > limits.maxPoints) {
    result.status = ExtractStatus::TooManyPoints;
    return result;
  }
  result.points.reserve(total);
  for (auto& piece : pieces) result.points.insert(result.points.end(), piece.begin(), piece.end());
  return result;
}

}  // namespace

ExtractResult ExtractLine(const PixelSurface& picture, const Region& region,
                          const ColorMatcher& matcher, const AxisMapping& mapping,
                          const LineOptions& options, const ExtractLimits& limits,
                          ThreadPool& pool) {
  Sampling plan;
  ExtractResult result;
  result.status = Plan(region, mapping, options.step, 1.0, plan);
  if (result.status != ExtractStatus::Ok) return result;
  plan.gap = 0;
  plan.maxThickness = std::max(0, options.maxThickness);
  return Sample(picture, region, matcher, plan, limits, pool);
}

ExtractResult ExtractAveraged(const PixelSurface& picture, const Region& region,
                              const ColorMatcher& matcher, const AxisMapping& mapping,
                              const AveragingOptions& options, const ExtractLimits& limits,
                              ThreadPool& pool) {
  Sampling plan;
  ExtractResult result;
  result.status = Plan(region, mapping, options.step, options.windowWidth, plan);
  if (result.status == ExtractStatus::Ok && !(options.gap >= 0 && options.gap <= 1024))
    result.status = ExtractStatus::BadParameters;
  if (result.status != ExtractStatus::Ok) return result;
  plan.gap = options.gap;
  plan.minPixels = options.minPixels;
  return Sample(picture, region, matcher, plan, limits, pool);
}

namespace {

struct Run {
  int y = 0, x0 = 0, x1 = 0;  // pixels [x0, x1) of row y
  double w = 0, wx = 0;       // weights, and weights times the pixels' centres
};

}  // namespace

ExtractResult ExtractMarkers(const PixelSurface& picture, const Region& region,
                             const ColorMatcher& matcher, const MarkerOptions& options,
                             const ExtractLimits& limits, ThreadPool& pool) {
  ExtractResult result;
  if (options.minPixels > options.maxPixels) {
    result.status = ExtractStatus::BadParameters;
    return result;
  }
  if (picture.IsNull() || region.IsEmpty()) return result;
  const int top = std::max(0, region.Top());
  const int bottom = std::min(picture.Height(), region.Bottom());
  if (bottom <= top) return result;
  // Runs of matching pixels, row by row; a range of rows a piece.
  const int rows = bottom - top;
  constexpr int kRowsPerPiece = 16;
  const int count = (rows + kRowsPerPiece - 1) / kRowsPerPiece;
  std::vector<std::vector<Run>> pieces(static_cast<std::size_t>(count));
  std::atomic<std::size_t> total{0};
  std::atomic<bool> overflow{false};
  ForEachRange(pool, count, 4, [&](int begin, int end, int) {
    ColorMatcher local = matcher;
    for (int p = begin; p < end && !overflow.load(std::memory_order_relaxed); ++p) {
      std::vector<Run>& out = pieces[static_cast<std::size_t>(p)];
      const int y1 = std::min(bottom, top + (p + 1) * kRowsPerPiece);
      for (int y = top + p * kRowsPerPiece; y < y1; ++y) {
        const COLORREF* row = picture.Row(y);
        for (const Region::Span* s = region.RowBegin(y); s != region.RowEnd(y); ++s) {
          Run run;
          bool open = false;
          const int x1 = std::min(s->end, picture.Width());
          for (int x = s->begin; x < x1; ++x) {
            const double w = local.Weight(row[x]);
            if (w > 0) {
              if (!open) run = Run{y, x, x, 0, 0}, open = true;
              run.x1 = x + 1, run.w += w, run.wx += w * (x + 0.5);
            } else if (open) {
              out.push_back(run), open = false;
            }
          }
          if (open) out.push_back(run);
        }
      }
      if (total.fetch_add(out.size()) + out.size() > limits.maxRuns) overflow = true;
    }
  });
  if (overflow) {
    result.status = ExtractStatus::TooManyRuns;
    return result;
  }
  std::vector<Run> runs;
  runs.reserve(total);
  for (auto& piece : pieces) {
    runs.insert(runs.end(), piece.begin(), piece.end());
    std::vector<Run>().swap(piece);
  }
  // Union-find over the runs, each blob's root its first run in raster order.
  std::vector<std::uint32_t> parent(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) parent[i] = static_cast<std::uint32_t>(i);
  const auto find = [&parent](std::uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  std::size_t prevBegin = 0, prevEnd = 0;  // the runs of the row above the current one
  for (std::size_t i = 0; i < runs.size();) {
    std::size_t rowEnd = i;
    while (rowEnd < runs.size() && runs[rowEnd].y == runs[i].y) ++rowEnd;
    if (prevEnd == prevBegin || runs[prevBegin].y != runs[i].y - 1) prevBegin = prevEnd = i;
    std::size_t a = prevBegin;
    for (std::size_t b = i; b < rowEnd; ++b) {
      // Runs above that end left of this one's left neighbour touch no later run either.
      while (a < prevEnd && runs[a].x1 < runs[b].x0) ++a;
      for (std::size_t c = a; c < prevEnd && runs[c].x0 <= runs[b].x1; ++c) {
        const std::uint32_t ra = find(static_cast<std::uint32_t>(c));
        const std::uint32_t rb = find(static_cast<std::uint32_t>(b));
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
      }
    }
    prevBegin = i, prevEnd = rowEnd, i = rowEnd;
  }
  struct Blob {
    double w = 0, wx = 0, wy = 0;
    std::size_t pixels = 0;
  };
  std::vector<Blob> blobs(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Blob& blob = blobs[find(static_cast<std::uint32_t>(i))];
    blob.w += runs[i].w, blob.wx += runs[i].wx, blob.wy += runs[i].w * (runs[i].y + 0.5);
    blob.pixels += static_cast<std::size_t>(runs[i].x1 - runs[i].x0);
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Blob& blob = blobs[i];
    if (parent[i] != i || blob.pixels < options.minPixels || blob.pixels > options.maxPixels)
      continue;
    if (result.points.size() == limits.maxPoints) {
      result.status = ExtractStatus::TooManyPoints;
      result.points.clear();
      return result;
    }
    result.points.push_back(
        {{blob.wx / blob.w, blob.wy / blob.w}, blob.w, static_cast<int>(blob.pixels)});
  }
  return result;
}

std::vector<std::uint8_t> MatchOverlay(const PixelSurface& picture, const Region& region,
                                       const ColorMatcher& matcher, int width, int height,
                                       ThreadPool& pool) {
  std::vector<std::uint8_t> cells;
  if (picture.IsNull() || width < 1 || height < 1 || width > PixelSurface::kMaxSide ||
      height > PixelSurface::kMaxSide)
    return cells;
  cells.assign(static_cast<std::size_t>(width) * height, 0);
  const int w = picture.Width(), h = picture.Height();
  const double sx = double(w) / width, sy = double(h) / height;
  // The pixels a cell stands for along each axis: those from floor(i * s) up to floor((i + 1) *
  // s) where the picture is shrunk, so that a curve thinner than a cell still shows; the one its
  // centre lies on where it is not.
  const auto first = [](int i, double s, int n) {
    return s > 1 ? std::min(n - 1, static_cast<int>(i * s))
                 : std::min(n - 1, static_cast<int>((i + 0.5) * s));
  };
  // The last cell takes the rest, whatever the rounding of (i + 1) * s.
  const auto last = [&first](int i, double s, int n, int cells) {
    if (s <= 1) return first(i, s, n) + 1;
    if (i + 1 == cells) return n;
    return std::max(first(i, s, n) + 1, std::min(n, static_cast<int>((i + 1) * s)));
  };
  // The cell of each picture column, where columns are shrunk.
  std::vector<int> cellOfColumn;
  if (sx > 1) {
    cellOfColumn.assign(static_cast<std::size_t>(w), 0);
    for (int i = 0; i < width; ++i)
      for (int x = first(i, sx, w); x < last(i, sx, w, width); ++x)
        cellOfColumn[static_cast<std::size_t>(x)] = i;
  }
  ForEachRange(pool, height, 16, [&](int begin, int end, int) {
    ColorMatcher local = matcher;
    COLORREF miss = local.Weight(0xFFFFFF) > 0 ? 0xFF000000u : 0xFFFFFF;
    for (int j = begin; j < end; ++j) {
      std::uint8_t* out = cells.data() + static_cast<std::size_t>(j) * width;
      for (int y = first(j, sy, h); y < last(j, sy, h, height); ++y) {
        const COLORREF* row = picture.Row(y);
        if (sx > 1) {
          for (const Region::Span* span = region.RowBegin(y); span != region.RowEnd(y); ++span)
            for (int x = span->begin; x < span->end; ++x) {
              // Most pixels have the background's colour: the last that did not match.
              if (row[x] == miss) continue;
              if (local.Weight(row[x]) > 0)
                out[cellOfColumn[static_cast<std::size_t>(x)]] = 1;
              else
                miss = row[x];
            }
          continue;
        }
        for (int i = 0; i < width; ++i) {
          const int x = first(i, sx, w);
          if (region.Contains(x, y) && local.Weight(row[x]) > 0) out[i] = 1;
        }
      }
    }
  });
  return cells;
}

}  // namespace plotmeter
