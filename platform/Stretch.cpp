#include "Stretch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plotmeter {

namespace {

// The AND of n >= 1 pixels from q. The run lengths of a shrink are nearly all equal, so
// each short length gets its own straight-line code.
inline COLORREF AndOf(const COLORREF* q, int n) {
  switch (n) {
    case 1:
      return q[0];
    case 2:
      return q[0] & q[1];
    case 3:
      return q[0] & q[1] & q[2];
    case 4:
      return q[0] & q[1] & q[2] & q[3];
    case 5:
      return q[0] & q[1] & q[2] & q[3] & q[4];
    case 6:
      return q[0] & q[1] & q[2] & q[3] & q[4] & q[5];
    case 7:
      return q[0] & q[1] & q[2] & q[3] & q[4] & q[5] & q[6];
    default: {
      COLORREF v = q[0] & q[1] & q[2] & q[3] & q[4] & q[5] & q[6] & q[7];
      for (int c = 8; c < n; ++c) v &= q[c];
      return v;
    }
  }
}

// Start of every target index's source range, plus the end of the last one; see Stretch.h.
struct Spans {
  std::vector<int> begin;
  std::vector<int> end;
};

// round(j * s / t), halves up: floor((2js + t) / 2t).
int Rounded(int j, int s, int t) {
  return static_cast<int>((2 * static_cast<std::int64_t>(j) * s + t) / (2 * std::int64_t{t}));
}

Spans MakeSpans(int s0, int s, int t) {
  Spans spans;
  spans.begin.resize(static_cast<std::size_t>(t));
  spans.end.resize(static_cast<std::size_t>(t));
  const bool shrink = s >= t;
  for (int j = 0; j < t; ++j) {
    const int a = shrink ? Rounded(j, s, t) : CentrePixel(j, s, t);
    const int b = shrink ? Rounded(j + 1, s, t) : a + 1;
    spans.begin[static_cast<std::size_t>(j)] = s0 + a;
    spans.end[static_cast<std::size_t>(j)] = s0 + b;
  }
  return spans;
}

// Target rows [i0, i1) of the stretch; `acc` holds sw pixels when rows are combined.
void StretchRows(const PixelSurface& src, int sx, int sw, const Spans& cols, const Spans& rows,
                 COLORREF* acc, std::uint32_t* dst, std::ptrdiff_t dstStride, int dw, int i0,
                 int i1) {
  const bool shrinkX = sw >= dw;
  int prevBegin = -1, prevEnd = -1;
  std::uint32_t* prevOut = nullptr;
  for (int i = i0; i < i1; ++i) {
    std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(i) * dstStride;
    const int r0 = rows.begin[static_cast<std::size_t>(i)];
    const int r1 = rows.end[static_cast<std::size_t>(i)];
    if (r0 == prevBegin && r1 == prevEnd) {  // enlarging: the same source row again
      std::memcpy(out, prevOut, static_cast<std::size_t>(dw) * sizeof(std::uint32_t));
      continue;
    }
    // AND of the source rows r0..r1 over the columns in use; one row needs no combining.
    const COLORREF* line = src.Row(r0) + sx;
    if (r1 - r0 > 1) {
      // Up to three rows per pass: fewer passes over the accumulated row for the same reads.
      COLORREF* a = acc;
      int r = r0;
      {
        const COLORREF* x0 = src.Row(r) + sx;
        const COLORREF* x1 = src.Row(r + 1) + sx;
        if (r1 - r >= 3) {
          const COLORREF* x2 = src.Row(r + 2) + sx;
          for (int k = 0; k < sw; ++k) a[k] = x0[k] & x1[k] & x2[k];
          r += 3;
        } else {
          for (int k = 0; k < sw; ++k) a[k] = x0[k] & x1[k];
          r += 2;
        }
      }
      while (r < r1) {
        const COLORREF* x0 = src.Row(r) + sx;
        if (r1 - r >= 3) {
          const COLORREF* x1 = src.Row(r + 1) + sx;
          const COLORREF* x2 = src.Row(r + 2) + sx;
          for (int k = 0; k < sw; ++k) a[k] &= x0[k] & x1[k] & x2[k];
          r += 3;
        } else if (r1 - r == 2) {
          const COLORREF* x1 = src.Row(r + 1) + sx;
          for (int k = 0; k < sw; ++k) a[k] &= x0[k] & x1[k];
          r += 2;
        } else {
          for (int k = 0; k < sw; ++k) a[k] &= x0[k];
          r += 1;
        }
      }
      line = a;
    }
    if (shrinkX) {
      for (int j = 0; j < dw; ++j) {
        const int c0 = cols.begin[static_cast<std::size_t>(j)] - sx;
        const int c1 = cols.end[static_cast<std::size_t>(j)] - sx;
        out[j] = ColorRefToArgb(AndOf(line + c0, c1 - c0));
      }
    } else {
      for (int j = 0; j < dw; ++j)
        out[j] = ColorRefToArgb(line[cols.begin[static_cast<std::size_t>(j)] - sx]);
    }
    prevBegin = r0;
    prevEnd = r1;
    prevOut = out;
  }
}

// Source pixels read (or target pixels written, when enlarging) below which a range of rows
// is not worth handing to another thread.
constexpr double kMinPixelsPerTask = 256 * 1024;

}  // namespace

int CentrePixel(int j, int s, int t) {
  return static_cast<int>((2 * static_cast<std::int64_t>(j) + 1) * s / (2 * std::int64_t{t}));
}

bool StretchCentrePixel(const PixelSurface& src, int sx, int sy, int sw, int sh, std::uint32_t* dst,
                        std::ptrdiff_t dstStride, int dw, int dh) {
  if (src.IsNull() || !dst || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return false;
  if (sx < 0 || sy < 0 || sx > src.Width() - sw || sy > src.Height() - sh) return false;
  std::vector<int> cols(static_cast<std::size_t>(dw));
  for (int j = 0; j < dw; ++j) cols[static_cast<std::size_t>(j)] = sx + CentrePixel(j, sw, dw);
  for (int i = 0; i < dh; ++i) {
    const COLORREF* row = src.Row(sy + CentrePixel(i, sh, dh));
    std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(i) * dstStride;
    for (int j = 0; j < dw; ++j) out[j] = ColorRefToArgb(row[cols[static_cast<std::size_t>(j)]]);
  }
  return true;
}

bool StretchBlackOnWhite(const PixelSurface& src, int sx, int sy, int sw, int sh,
                         std::uint32_t* dst, std::ptrdiff_t dstStride, int dw, int dh,
                         ThreadPool& pool) {
  if (src.IsNull() || !dst || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return false;
  if (sx < 0 || sy < 0 || sx > src.Width() - sw || sy > src.Height() - sh) return false;

  const Spans cols = MakeSpans(sx, sw, dw);
  const Spans rows = MakeSpans(sy, sh, dh);
  // Rows are combined only when shrinking vertically.
  const bool combineRows = sh > dh;
  // Each target row depends on its own source rows only: ranges of rows go to the pool's
  // threads, each with its own row of combined pixels.
  const double perRow = static_cast<double>(std::max(sw, dw)) * std::max(sh, dh) / dh;
  const int minRows = static_cast<int>(std::min<double>(dh, std::ceil(kMinPixelsPerTask / perRow)));
  ForEachRange(pool, dh, minRows, [&](int i0, int i1, int) {
    std::vector<COLORREF> acc(combineRows ? static_cast<std::size_t>(sw) : 0);
    StretchRows(src, sx, sw, cols, rows, acc.data(), dst, dstStride, dw, i0, i1);
  });
  return true;
}

}  // namespace plotmeter
