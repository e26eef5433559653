#include "RotationKernel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PLOTMETER_ROTATION_X86 1
#endif

namespace plotmeter {

namespace {

// The target is computed in bands of kBandRows rows, each band in tiles of kTileCols columns,
// so that the source pixels one tile reads (a turned rectangle of about the same area) stay in
// cache while the tile is written, and the source lines of the next tile are fetched
// ahead while it is. A band is first written to a scratch buffer that stays in cache and then
// streamed to the target row by row, so that the target is written in long runs. Each pixel's
// value depends on its own position only: the order of writing changes nothing in the result.
constexpr int kBandRows = 64;
constexpr int kTileCols = 128;
// Targets of more bytes than this (more than a cache holds) go through the scratch band.
constexpr std::size_t kStreamAbove = std::size_t{4} << 20;

// What the pixel loop needs of the source and the angle.
struct Frame {
  double c;
  double s;
  int width;               // W of the source
  int height;              // H of the source
  const COLORREF* origin;  // the source's logical (0, 0): its bottom-left pixel
  std::ptrdiff_t stride;   // pixels from one source row to the next (= W)
  COLORREF fill;
};

// The source position of target (x, y), given ys = y * s and yc = y * c of the row.
inline int SourceX(const Frame& f, int x, double ys) { return static_cast<int>(x * f.c + ys); }
inline int SourceY(const Frame& f, int x, double yc) { return static_cast<int>(yc - x * f.s); }

// Logical (sx, sy) of the source, 0 <= sx < W and 0 <= sy < H.
inline COLORREF SourceAt(const Frame& f, int sx, int sy) {
  return f.origin[sx - static_cast<std::ptrdiff_t>(sy) * f.stride];
}

// One target row: its ys and yc, the logical columns [xa, xb) whose source position lies in
// the source, and where the row's pixels go.
struct RowPlan {
  double ys;
  double yc;
  int xa;
  int xb;
  COLORREF* out;  // the pixel of logical column xmin
};

// Narrows [lo, hi) to the x where pred(x) holds, pred being monotone in x (true exactly on a
// prefix or a suffix of the range).
template <class Pred>
void Narrow(int& lo, int& hi, Pred pred) {
  if (lo >= hi) return;
  const bool first = pred(lo);
  const bool last = pred(hi - 1);
  if (first == last) {
    if (!first) hi = lo;
    return;
  }
  int a = lo;      // pred(a) == first
  int b = hi - 1;  // pred(b) == last
  while (b - a > 1) {
    const int m = a + (b - a) / 2;
    (pred(m) == first ? a : b) = m;
  }
  if (first)
    hi = b;
  else
    lo = b;
}

// Along a row, x * c + ys and yc - x * s are monotone in x (a correctly rounded product and
// sum are monotone in each operand), and so are their truncations. Each of the four range
// tests therefore holds on a prefix or a suffix of the row, and all four on one interval.
// Finding it with the exact tests lets the pixel loop read without testing each pixel.
void PlanRow(const Frame& f, RowPlan& row, int xmin, int xmax) {
  int lo = xmin;
  int hi = xmax;
  Narrow(lo, hi, [&](int x) { return SourceX(f, x, row.ys) >= 0; });
  Narrow(lo, hi, [&](int x) { return SourceX(f, x, row.ys) < f.width; });
  Narrow(lo, hi, [&](int x) { return SourceY(f, x, row.yc) >= 0; });
  Narrow(lo, hi, [&](int x) { return SourceY(f, x, row.yc) < f.height; });
  row.xa = lo;
  row.xb = std::max(lo, hi);
}

// Target pixels of logical columns [x0, x1), all inside the source.
inline void InsidePlain(COLORREF* out, int x0, int x1, const Frame& f, double ys, double yc) {
  for (int x = x0; x < x1; ++x) *out++ = SourceAt(f, SourceX(f, x, ys), SourceY(f, x, yc));
}

#ifdef PLOTMETER_ROTATION_X86
// Eight pixels at a time. Each lane does exactly the scalar double operations: the exact
// conversion of x, one multiply, one add or subtract, truncation toward zero (vcvttpd2dq). The
// target attribute enables AVX2 only, no fused multiply-add. Offsets are 32-bit: the caller
// uses this only for sources of fewer than 2^31 pixels.
__attribute__((target("avx2"))) inline void InsideAvx2(COLORREF* out, int x0, int x1,
                                                       const Frame& f, double ys, double yc) {
  const __m256d cv = _mm256_set1_pd(f.c);
  const __m256d sv = _mm256_set1_pd(f.s);
  const __m256d ysv = _mm256_set1_pd(ys);
  const __m256d ycv = _mm256_set1_pd(yc);
  const __m256d step = _mm256_set1_pd(8.0);
  const __m256i stride = _mm256_set1_epi32(static_cast<int>(f.stride));
  const int* origin = reinterpret_cast<const int*>(f.origin);
  // x0 + k is exact in a double, and so is every later x + 8 (|x| < 2^31).
  __m256d xlo = _mm256_setr_pd(x0, x0 + 1.0, x0 + 2.0, x0 + 3.0);
  __m256d xhi = _mm256_setr_pd(x0 + 4.0, x0 + 5.0, x0 + 6.0, x0 + 7.0);
  int x = x0;
  for (; x1 - x >= 8; x += 8) {
    const __m128i sxlo = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(xlo, cv), ysv));
    const __m128i sxhi = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(xhi, cv), ysv));
    const __m128i sylo = _mm256_cvttpd_epi32(_mm256_sub_pd(ycv, _mm256_mul_pd(xlo, sv)));
    const __m128i syhi = _mm256_cvttpd_epi32(_mm256_sub_pd(ycv, _mm256_mul_pd(xhi, sv)));
    const __m256i sx = _mm256_inserti128_si256(_mm256_castsi128_si256(sxlo), sxhi, 1);
    const __m256i sy = _mm256_inserti128_si256(_mm256_castsi128_si256(sylo), syhi, 1);
    const __m256i offset = _mm256_sub_epi32(sx, _mm256_mullo_epi32(sy, stride));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_i32gather_epi32(origin, offset, 4));
    out += 8;
    xlo = _mm256_add_pd(xlo, step);
    xhi = _mm256_add_pd(xhi, step);
  }
  InsidePlain(out, x, x1, f, ys, yc);
}
#endif

enum class Inside { Plain, Avx2 };

// Logical columns [x0, x1) of a row, written from out.
template <Inside kInside>
inline void Segment(COLORREF* out, int x0, int x1, const Frame& f, const RowPlan& row) {
  const int a = std::clamp(row.xa, x0, x1);
  const int b = std::clamp(row.xb, a, x1);
  std::fill(out, out + (a - x0), f.fill);
#ifdef PLOTMETER_ROTATION_X86
  if constexpr (kInside == Inside::Avx2) {
    InsideAvx2(out + (a - x0), a, b, f, row.ys, row.yc);
  } else {
    InsidePlain(out + (a - x0), a, b, f, row.ys, row.yc);
  }
#else
  InsidePlain(out + (a - x0), a, b, f, row.ys, row.yc);
#endif
  std::fill(out + (b - x0), out + (x1 - x0), f.fill);
}

// Copies n pixels to the target without keeping them in cache (the target is far larger).
inline void StreamRow(COLORREF* to, const COLORREF* from, int n) {
#ifdef PLOTMETER_ROTATION_X86
  int i = 0;
  for (; i < n && (reinterpret_cast<std::uintptr_t>(to + i) & 15) != 0; ++i) to[i] = from[i];
  for (; n - i >= 4; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  for (; i < n; ++i) to[i] = from[i];
#else
  std::memcpy(to, from, sizeof(COLORREF) * static_cast<std::size_t>(n));
#endif
}

// What a worker keeps from one band to the next: the plans of the band's rows and the scratch
// band, made on its first band.
struct BandSlot {
  RowPlan rows[kBandRows];
  std::unique_ptr<COLORREF[]> scratch;
  bool scratchTried = false;
};

// Source rows whose lines a target tile reads: row pointer and the columns [c0, c1] to fetch.
struct PrefetchRow {
  const COLORREF* row;
  int c0;
  int c1;
};
// A tile turned back spans at most kTileCols + kBandRows source rows, plus the margins.
constexpr int kMaxPrefetchRows = kTileCols + kBandRows + 8;

// Narrows [ulo, uhi] to the u for which lo <= u * alpha + v * beta <= hi holds for some v in
// [v0, v0 + 1]. A coefficient near zero leaves the range to the other constraint.
inline void Constrain(double& ulo, double& uhi, double alpha, double beta, double lo, double hi,
                      double v0) {
  if (std::fabs(alpha) < 1e-12) return;
  const double b0 = v0 * beta;
  const double b1 = (v0 + 1) * beta;
  double a = (lo - std::max(b0, b1)) / alpha;
  double b = (hi - std::min(b0, b1)) / alpha;
  if (a > b) std::swap(a, b);
  ulo = std::max(ulo, a);
  uhi = std::min(uhi, b);
}

// The source rows, and columns in each, that the target tile of logical columns [X0, X1) and
// rows [Y0, Y1) reads, with a pixel to spare on every side. Only a guide for fetching ahead:
// the pixel loop reads what it reads whatever this finds.
int PlanPrefetch(const Frame& f, double X0, double X1, double Y0, double Y1, PrefetchRow* out) {
  const double v00 = Y0 * f.c - X0 * f.s;
  const double v10 = Y0 * f.c - X1 * f.s;
  const double v01 = Y1 * f.c - X0 * f.s;
  const double v11 = Y1 * f.c - X1 * f.s;
  const int r0 = std::max(0, static_cast<int>(std::floor(std::min({v00, v10, v01, v11}))) - 1);
  const int r1 =
      std::min({f.height - 1, static_cast<int>(std::ceil(std::max({v00, v10, v01, v11}))) + 1,
                r0 + kMaxPrefetchRows - 1});
  int n = 0;
  for (int v = r0; v <= r1; ++v) {
    double ulo = 0;
    double uhi = f.width - 1;
    Constrain(ulo, uhi, f.c, -f.s, X0 - 1, X1 + 1, v);  // target x = u * c - v * s
    Constrain(ulo, uhi, f.s, f.c, Y0 - 1, Y1 + 1, v);   // target y = u * s + v * c
    if (ulo > uhi) continue;
    out[n++] = {f.origin - static_cast<std::ptrdiff_t>(v) * f.stride, static_cast<int>(ulo),
                static_cast<int>(uhi)};
  }
  return n;
}

// A prefetch has no effect the compiler can see, and GCC drops __builtin_prefetch from a
// function it then finds free of side effects; an asm statement marked volatile stays.
inline void Prefetch(const COLORREF* p) {
#ifdef PLOTMETER_ROTATION_X86
  asm volatile("prefetcht0 %0" : : "m"(*p));
#elif defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// Asks for the cache lines (16 pixels each) of rows[from .. to - 1].
inline void IssuePrefetch(const PrefetchRow* rows, int from, int to) {
  for (int i = from; i < to; ++i) {
    for (int col = rows[i].c0 & ~15; col <= rows[i].c1; col += 16) Prefetch(rows[i].row + col);
    Prefetch(rows[i].row + rows[i].c1);
  }
}

// The band's rows, tile by tile, into the scratch rows (sstride pixels apart) when there is a
// scratch buffer, or straight into the target otherwise.
struct Band {
  const RowPlan* rows;
  int count;
  int xmin;
  int ymin;  // logical y of rows[0]
  int newW;
  COLORREF* scratch;  // may be null
  std::size_t sstride;
};

template <Inside kInside>
inline void WriteBandImpl(const Band& band, const Frame& f) {
  // The source is read along turned lines, which the processor's own prefetching does not
  // follow; without fetching ahead, the loop waits on memory for most of its time.
  constexpr int kAhead = 1;  // tiles
  PrefetchRow ahead[kMaxPrefetchRows];
  for (int x0 = 0; x0 < band.newW; x0 += kTileCols) {
    const int x1 = std::min(band.newW, x0 + kTileCols);
    const int ax0 = x0 + kAhead * kTileCols;
    const int ax1 = std::min(band.newW, ax0 + kTileCols);
    const int nahead = ax0 < band.newW ? PlanPrefetch(f, band.xmin + ax0, band.xmin + ax1,
                                                      band.ymin, band.ymin + band.count, ahead)
                                       : 0;
    for (int r = 0; r < band.count; ++r) {
      COLORREF* out = band.scratch ? band.scratch + r * band.sstride : band.rows[r].out;
      Segment<kInside>(out + x0, band.xmin + x0, band.xmin + x1, f, band.rows[r]);
      // Spread over the tile's rows, so as not to flood the memory requests at once.
      IssuePrefetch(ahead, r * nahead / band.count, (r + 1) * nahead / band.count);
    }
  }
  if (band.scratch) {
    for (int r = 0; r < band.count; ++r)
      StreamRow(band.rows[r].out, band.scratch + r * band.sstride, band.newW);
  }
}

using WriteBandFn = void (*)(const Band& band, const Frame& f);

void WriteBandPlain(const Band& band, const Frame& f) { WriteBandImpl<Inside::Plain>(band, f); }

#ifdef PLOTMETER_ROTATION_X86
__attribute__((target("avx2"))) void WriteBandAvx2(const Band& band, const Frame& f) {
  WriteBandImpl<Inside::Avx2>(band, f);
  // Leave no upper register halves dirty for the baseline code that runs next: the compiler
  // does not do it for a function with a target attribute, and the transition costs dearly.
  _mm256_zeroupper();
}
#endif

bool CpuHasAvx2() {
#ifdef PLOTMETER_ROTATION_X86
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

WriteBandFn ChooseWriter(RotationKernel kernel, const PixelSurface& src) {
#ifdef PLOTMETER_ROTATION_X86
  // The AVX2 loop uses 32-bit offsets from the bottom row; larger sources take the plain loop.
  const bool fits =
      static_cast<std::int64_t>(src.Height() - 1) * src.Width() < (std::int64_t{1} << 31);
  if ((kernel == RotationKernel::Auto || kernel == RotationKernel::Avx2) && CpuHasAvx2() && fits)
    return WriteBandAvx2;
#endif
  (void)kernel;
  (void)src;
  return WriteBandPlain;
}

// Truncation toward zero of a corner coordinate; |v| < 2^33 here, well inside int64.
std::int64_t Trunc(double v) { return static_cast<std::int64_t>(v); }

}  // namespace

RotationBox ComputeRotationBox(int width, int height, double c, double s) {
  const double W = width;
  const double H = height;
  // Corners (0, H), (W, 0), (W, H), each product formed before its sum or difference.
  const std::int64_t x1 = Trunc(-H * s), y1 = Trunc(H * c);
  const std::int64_t x2 = Trunc(W * c), y2 = Trunc(W * s);
  const std::int64_t x3 = Trunc(W * c - H * s), y3 = Trunc(W * s + H * c);
  RotationBox box;
  box.xmin = std::min({std::int64_t{0}, x1, x2, x3});
  box.xmax = std::max({std::int64_t{0}, x1, x2, x3});
  box.ymin = std::min({std::int64_t{0}, y1, y2, y3});
  box.ymax = std::max({std::int64_t{0}, y1, y2, y3});
  return box;
}

bool RotationKernelAvailable(RotationKernel kernel) {
  switch (kernel) {
    case RotationKernel::Auto:
    case RotationKernel::Plain:
      return true;
    case RotationKernel::Avx2:
      return CpuHasAvx2();
  }
  return false;
}

void RotatePixels(const PixelSurface& src, double c, double s, const RotationBox& box,
                  COLORREF crFill, PixelSurface& dst, IRotationProgress& progress,
                  RotationKernel kernel, ThreadPool& pool) {
  assert(!src.IsNull() && !dst.IsNull());
  assert(dst.Width() == box.Width() && dst.Height() == box.Height());
  const Frame f{c, s, src.Width(), src.Height(), src.Row(src.Height() - 1), src.Width(), crFill};
  const WriteBandFn write = ChooseWriter(kernel, src);
  // The box has the target's int sides; its corners are within 2^31 of 0, as they come from
  // truncated products of the source's int sides with numbers of magnitude at most 1.
  const int newW = dst.Width();
  const int newH = dst.Height();
  const int xmin = static_cast<int>(box.xmin);
  const int ymin = static_cast<int>(box.ymin);

  // A target that fits in cache is written straight; a larger one through a scratch band per
  // worker. Without scratch memory a band is written straight into the target too, only slower.
  const bool viaScratch = dst.PixelCount() * sizeof(COLORREF) > kStreamAbove;
  const std::size_t sstride = (static_cast<std::size_t>(newW) + 15) / 16 * 16;
  std::vector<BandSlot> slots(static_cast<std::size_t>(pool.Threads()));

  TaskGroup group(pool);
  for (int first = 0; first < newH; first += kBandRows) {
    const int count = std::min(kBandRows, newH - first);
    // Every row of the band is reported before the band goes to a worker, so before any of
    // its pixels is written, and on this thread.
    for (int r = 0; r < count; ++r) progress.SetPos(first + r);
    group.Run([&, first, count](int worker) {
      BandSlot& slot = slots[static_cast<std::size_t>(worker)];
      for (int r = 0; r < count; ++r) {
        const int y = ymin + first + r;
        RowPlan& row = slot.rows[r];
        row.ys = y * s;
        row.yc = y * c;
        row.out = dst.Row(newH - 1 - first - r);  // logical row y is pixel row ymax - 1 - y
        PlanRow(f, row, xmin, xmin + newW);
      }
      // The band's rows of a large target are fresh memory: backed in one call, not a page
      // fault at a time, and just before they are written, on the thread that writes them.
      if (viaScratch)
        BackWithMemory(dst.Row(newH - first - count),
                       static_cast<std::size_t>(count) * newW * sizeof(COLORREF));
      if (viaScratch && !slot.scratchTried) {
        slot.scratchTried = true;
        slot.scratch.reset(new (std::nothrow) COLORREF[sstride * kBandRows]);
      }
      write(Band{slot.rows, count, xmin, ymin + first, newW, slot.scratch.get(), sstride}, f);
#ifdef PLOTMETER_ROTATION_X86
      _mm_sfence();  // the band's streamed stores are complete before the band counts as done
#endif
    });
  }
  group.Wait();
}

}  // namespace plotmeter
