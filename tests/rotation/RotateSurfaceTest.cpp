#include "RotateSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace plotmeter {
namespace {

constexpr double kDegree = 0.017453292519943295;  // radians per degree, as the dialog converts
constexpr COLORREF kFill = 0xFFFFFF;

// The rotation written straight from its steps, one pixel at a time through GetPixel and
// SetPixel with the logical frames: the yardstick for the optimised loop.
PixelSurface ReferenceRotate(const PixelSurface& src, double dRadians, COLORREF crFill) {
  const int W = src.Width();
  const int H = src.Height();
  const double c = std::cos(dRadians);
  const double s = std::sin(dRadians);
  const int x1 = static_cast<int>(-H * s), y1 = static_cast<int>(H * c);
  const int x2 = static_cast<int>(W * c), y2 = static_cast<int>(W * s);
  const int x3 = static_cast<int>(W * c - H * s), y3 = static_cast<int>(W * s + H * c);
  const int xmin = std::min({0, x1, x2, x3}), xmax = std::max({0, x1, x2, x3});
  const int ymin = std::min({0, y1, y2, y3}), ymax = std::max({0, y1, y2, y3});
  PixelSurface dst = PixelSurface::Allocate(xmax - xmin, ymax - ymin);
  if (dst.IsNull()) return dst;
  for (int row = 0; row < dst.Height(); ++row)
    for (int col = 0; col < dst.Width(); ++col) dst.SetPixel(col, row, crFill);
  for (int y = ymin; y < ymax; ++y) {
    const double ys = y * s;
    const double yc = y * c;
    for (int x = xmin; x < xmax; ++x) {
      const int sx = static_cast<int>(x * c + ys);
      const int sy = static_cast<int>(yc - x * s);
      if (0 <= sx && sx < W && 0 <= sy && sy < H)
        dst.SetPixel(x - xmin, ymax - 1 - y, src.GetPixel(sx, H - 1 - sy));
    }
  }
  return dst;
}

// A picture given as rows of letters from the top; '.' is the fill colour.
PixelSurface FromRows(const std::vector<std::string>& rows) {
  PixelSurface s =
      PixelSurface::Allocate(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      s.SetPixel(x, y, rows[y][x] == '.' ? kFill : static_cast<COLORREF>(rows[y][x]));
  return s;
}

std::vector<std::string> ToRows(const PixelSurface& s) {
  std::vector<std::string> rows;
  for (int y = 0; y < s.Height(); ++y) {
    std::string row;
    for (int x = 0; x < s.Width(); ++x) {
      const COLORREF p = s.GetPixel(x, y);
      row += p == kFill ? '.' : (p >= 'a' && p <= 'z') ? static_cast<char>(p) : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

bool SamePixels(const PixelSurface& a, const PixelSurface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (std::size_t i = 0; i < a.PixelCount(); ++i)
    if (a.Data()[i] != b.Data()[i]) return false;
  return true;
}

struct Recorder final : IRotationProgress {
  void SetRange(int lower, int upper) override {
    calls.push_back("range " + std::to_string(lower) + " " + std::to_string(upper));
  }
  void Show() override { calls.push_back("show"); }
  void SetPos(int pos) override { calls.push_back("pos " + std::to_string(pos)); }
  void Hide() override { calls.push_back("hide"); }
  std::vector<std::string> calls;
};

std::vector<std::string> ExpectedCalls(int rows) {
  std::vector<std::string> calls{"range 0 " + std::to_string(rows), "show"};
  for (int i = 0; i < rows; ++i) calls.push_back("pos " + std::to_string(i));
  calls.push_back("hide");
  return calls;
}

std::vector<RotationKernel> Kernels() {
  std::vector<RotationKernel> kernels{RotationKernel::Plain, RotationKernel::Auto};
  if (RotationKernelAvailable(RotationKernel::Avx2)) kernels.push_back(RotationKernel::Avx2);
  return kernels;
}

// One thread (the caller), two workers (threaded even on a one-core machine), and the
// program's pool.
struct PoolCase {
  const char* name;
  ThreadPool* pool;
};
std::vector<PoolCase> Pools() {
  static ThreadPool one(1);
  static ThreadPool two(2);
  return {{"1 thread", &one}, {"2 threads", &two}, {"all threads", &ThreadPool::Shared()}};
}

const char* KernelName(RotationKernel k) {
  switch (k) {
    case RotationKernel::Auto:
      return "auto";
    case RotationKernel::Plain:
      return "plain";
    case RotationKernel::Avx2:
      return "avx2";
  }
  return "?";
}

// The 4 x 2 picture "abcd" over "efgh", and small pictures that show the truncations.
TEST(RotateSurface, SmallPicturesAtTellingAngles) {
  const std::vector<std::string> abcd{"abcd", "efgh"};
  struct Case {
    const char* what;
    std::vector<std::string> src;
    double radians;
    std::vector<std::string> expected;
  } cases[] = {
      {"0 degrees: a copy", abcd, 0.0, {"abcd", "efgh"}},
      {"clockwise 0 degrees: a copy", abcd, -0.0, {"abcd", "efgh"}},
      // c about 6.1e-17: column x = -2 turns back to sy = 2, outside; in row y = 1,
      // x * c + ys = 0.9999999999999999 truncates to 0, so a is used twice.
      {"90 degrees anticlockwise", abcd, 1.5707963267948966, {".d", ".c", ".a", ".a"}},
      // s about -2.4e-16: in the top row sx = trunc(x + s) = 0, 0, 1, 2; for x = 0 the
      // turned-back coordinate lies between -1 and 0 and truncates to 0.
      {"360 degrees anticlockwise", abcd, 6.283185307179586, {"aabc", "efgh"}},
      // c = -1, s about 1.2e-16. Top row (y = -1): x = -4 turns back to sx = 4.0, outside;
      // x = -2 and -1 to 1.9999999999999998 and 0.9999999999999999, so b and a. Bottom row
      // (y = -2): sy = trunc(2 + a tiny positive amount) = 2, outside: all fill.
      {"180 degrees", abcd, 180 * kDegree, {".dba", "...."}},
      {"270 degrees anticlockwise", abcd, 270 * kDegree, {"fa", "gb", "hd", ".."}},
      {"90 degrees clockwise", abcd, -90 * kDegree, {"ff", "gg", "hh", ".."}},
      // The fill shows in the corners outside the turned picture.
      {"45 degrees", {"abc", "def", "ghi"}, 45 * kDegree, {".bcf", "aaei", "adgh", ".ggg"}},
      // 4 * sin(-30 degrees) = -1.9999999999999998 truncates to -1: the box has 3 rows, not 4.
      {"30 degrees clockwise", {"abcd", "efgh", "ijkl"}, -30 * kDegree, {"iefc", "iijg", "ijkl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelSurface src = FromRows(c.src);
    // The table's rows are checked against the reference loop too, so that it cannot drift.
    EXPECT_EQ(ToRows(ReferenceRotate(src, c.radians, kFill)), c.expected);
    for (RotationKernel kernel : Kernels()) {
      SCOPED_TRACE(KernelName(kernel));
      Recorder progress;
      const RotateResult result = RotateSurfaceChecked(src, c.radians, kFill, progress, kernel);
      ASSERT_EQ(result.status, RotateStatus::Ok);
      EXPECT_EQ(ToRows(result.surface), c.expected);
      EXPECT_EQ(progress.calls, ExpectedCalls(static_cast<int>(c.expected.size())));
    }
  }
}

TEST(RotateSurface, BoxComesFromCornersTruncatedOneByOne) {
  struct Case {
    int w, h;
    double radians;
    RotationBox box;
  } cases[] = {
      {4, 2, 0.0, {0, 4, 0, 2}},
      {4, 2, 1.5707963267948966, {-2, 0, 0, 4}},  // (W, H) -> (-1.9999999999999998, 4): -1
      {4, 2, 6.283185307179586, {0, 4, 0, 2}},
      // -6000 * 0.49999999999999994 = -2999.9999999999995 truncates to -2999.
      {8000, 6000, 30 * kDegree, {-2999, 6928, 0, 9196}},
      {1, 1, 45 * kDegree, {0, 0, 0, 1}},  // zero width
      {0, 0, 1.0, {0, 0, 0, 0}},
      // The largest int sides do not overflow the corner arithmetic.
      {std::numeric_limits<int>::max(),
       std::numeric_limits<int>::max(),
       45 * kDegree,
       {-1518500249, 1518500249, 0, 3037000498}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " +
                 std::to_string(c.radians));
    const RotationBox box = ComputeRotationBox(c.w, c.h, std::cos(c.radians), std::sin(c.radians));
    EXPECT_EQ(box.xmin, c.box.xmin);
    EXPECT_EQ(box.xmax, c.box.xmax);
    EXPECT_EQ(box.ymin, c.box.ymin);
    EXPECT_EQ(box.ymax, c.box.ymax);
  }
}

TEST(RotateSurface, EmptyBoxGivesOnePixelOfFill) {
  // 1 x 1 at 45 degrees: every corner truncates to x = 0, so the box has no width but one row.
  const PixelSurface src = FromRows({"a"});
  Recorder progress;
  const RotateResult result = RotateSurfaceChecked(src, 45 * kDegree, kFill, progress);
  ASSERT_EQ(result.status, RotateStatus::Ok);
  EXPECT_EQ(ToRows(result.surface), std::vector<std::string>{"."});
  EXPECT_EQ(progress.calls, ExpectedCalls(1));
}

TEST(RotateSurface, RefusesWhatItCannotTurn) {
  PixelSurface huge_target_src = PixelSurface::Allocate(PixelSurface::kMaxSide, 1);
  ASSERT_FALSE(huge_target_src.IsNull());
  struct Case {
    const char* what;
    const PixelSurface* src;
    double radians;
    RotateStatus status;
  } cases[] = {
      {"no picture", nullptr, 0.5, RotateStatus::NullSource},
      // 741455 x 741455 pixels, some 2 TB: memory no machine here gives.
      {"target beyond memory", &huge_target_src, 45 * kDegree, RotateStatus::TargetTooLarge},
      {"NaN angle", &huge_target_src, std::nan(""), RotateStatus::BadAngle},
      {"infinite angle", &huge_target_src, -std::numeric_limits<double>::infinity(),
       RotateStatus::BadAngle},
  };
  const PixelSurface null_surface;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder progress;
    const RotateResult result =
        RotateSurfaceChecked(c.src ? *c.src : null_surface, c.radians, kFill, progress);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.surface.IsNull());
    EXPECT_TRUE(progress.calls.empty());
  }
}

constexpr COLORREF kUnwritten = 0xFF000000;  // no colour has a top byte

// Each row's position is reported, in order and on the calling thread, before any pixel of that
// row is written. With workers writing earlier bands meanwhile, reading the reported row is
// still sound: no thread may write it before its report, which is what the watcher checks.
TEST(RotateSurface, ReportsEachRowBeforeWritingIt) {
  struct Watcher final : IRotationProgress {
    void SetRange(int, int) override {}
    void Show() override {}
    void SetPos(int pos) override {
      in_order = in_order && pos == next++;
      on_caller = on_caller && std::this_thread::get_id() == caller;
      const COLORREF* row = target->Row(target->Height() - 1 - pos);
      for (int x = 0; x < target->Width(); ++x) untouched = untouched && row[x] == kUnwritten;
    }
    void Hide() override {}
    PixelSurface* target = nullptr;
    std::thread::id caller = std::this_thread::get_id();
    int next = 0;
    bool in_order = true;
    bool on_caller = true;
    bool untouched = true;
  };
  std::mt19937 rng(3);
  const double a = 0.3;
  const double c = std::cos(a), s = std::sin(a);
  // A target written straight, and one (5.7 MB) that goes through the scratch band.
  for (const auto& [w, h] : {std::pair{150, 90}, std::pair{1100, 800}}) {
    PixelSurface src = PixelSurface::Allocate(w, h);
    for (std::size_t i = 0; i < src.PixelCount(); ++i) src.Data()[i] = rng() & 0xFFFFFF;
    const PixelSurface expected = ReferenceRotate(src, a, kFill);
    const RotationBox box = ComputeRotationBox(w, h, c, s);
    for (RotationKernel kernel : Kernels()) {
      for (const PoolCase& pool : Pools()) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", kernel " +
                     KernelName(kernel) + ", " + pool.name);
        PixelSurface dst = PixelSurface::Allocate(box.Width(), box.Height());
        std::fill(dst.Data(), dst.Data() + dst.PixelCount(), kUnwritten);
        Watcher watcher;
        watcher.target = &dst;
        RotatePixels(src, c, s, box, kFill, dst, watcher, kernel, *pool.pool);
        EXPECT_EQ(watcher.next, dst.Height());
        EXPECT_TRUE(watcher.in_order);
        EXPECT_TRUE(watcher.on_caller);
        EXPECT_TRUE(watcher.untouched);
        EXPECT_TRUE(SamePixels(dst, expected));
      }
    }
  }
}

// The optimised loops against the reference, bit for bit, on random pictures and angles, the
// special angles among them, on one thread, two and all.
TEST(RotateSurface, MatchesReferenceBitForBit) {
  std::mt19937 rng(20240611);
  std::vector<double> angles;
  for (int k = -4; k <= 4; ++k) angles.push_back(k * 90 * kDegree);  // as the dialog converts
  for (int k = -4; k <= 4; ++k) angles.push_back(k * 1.5707963267948966);
  for (double a : {1e-300, -1e-300, 5e-324, 1e-17, -1e-17, 1e-9, -1e-9, 0.0, -0.0,
                   6.283185307179586, -6.283185307179586, 45 * kDegree, 135 * kDegree})
    angles.push_back(a);
  std::uniform_real_distribution<double> any_angle(-6.283185307179586, 6.283185307179586);
  for (int i = 0; i < 40; ++i) angles.push_back(any_angle(rng));
  // Sizes: single pixels, single rows and columns, small pictures, pictures whose targets
  // span several bands and tiles, and one whose target (over 4 MB at most angles) is
  // streamed through the scratch band.
  std::vector<std::pair<int, int>> sizes{{1, 1},  {1, 2}, {2, 1},     {1, 37},
                                         {53, 1}, {2, 2}, {300, 170}, {1100, 800}};
  std::uniform_int_distribution<int> side(1, 70);
  for (int i = 0; i < 12; ++i) sizes.emplace_back(side(rng), side(rng));

  int compared = 0;
  for (const auto& [w, h] : sizes) {
    PixelSurface src = PixelSurface::Allocate(w, h);
    for (std::size_t i = 0; i < src.PixelCount(); ++i) src.Data()[i] = rng() & 0xFFFFFF;
    for (std::size_t ai = 0; ai < angles.size(); ++ai) {
      // The large pictures at a sample of the angles keep the run short.
      if (w * h > 10000 && ai % (w * h > 100000 ? 9 : 5) != 0) continue;
      const double a = angles[ai];
      const PixelSurface expected = ReferenceRotate(src, a, kFill);
      for (RotationKernel kernel : Kernels()) {
        for (const PoolCase& pool : Pools()) {
          Recorder progress;
          const RotateResult result =
              RotateSurfaceChecked(src, a, kFill, progress, kernel, *pool.pool);
          ASSERT_EQ(result.status, RotateStatus::Ok);
          if (expected.IsNull()) {  // a box without width or height
            ASSERT_EQ(result.surface.Width(), 1);
            ASSERT_EQ(result.surface.Height(), 1);
            ASSERT_EQ(result.surface.GetPixel(0, 0), kFill);
            continue;
          }
          ASSERT_TRUE(SamePixels(result.surface, expected))
              << w << " x " << h << " at " << a << " radians, kernel " << KernelName(kernel) << ", "
              << pool.name;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

// The longest lines a surface holds, one pixel wide, at every right angle either way and at
// angles too small to move a corner: the sides swap or stay, and every pixel is the
// reference's.
TEST(RotateSurface, LongestLinesAtRightAndTinyAngles) {
  struct RowCounter final : IRotationProgress {
    void SetRange(int, int upper) override { range = upper; }
    void Show() override {}
    void SetPos(int pos) override { in_order = in_order && pos == rows++; }
    void Hide() override {}
    int range = -1, rows = 0;
    bool in_order = true;
  };
  // Right angles as the dialog converts them (an odd number of quarters swaps the sides), and
  // angles whose turn moves no corner by a pixel.
  std::vector<std::pair<double, bool>> angles;
  for (int quarter = -4; quarter <= 4; ++quarter)
    angles.emplace_back(quarter * 90 * kDegree, quarter % 2 != 0);
  for (double tiny : {5e-324, 1e-300, 1e-9, -1e-9}) angles.emplace_back(tiny, false);
  const int n = static_cast<int>(PixelSurface::kMaxSide);
  std::mt19937 rng(7);
  for (const auto& [w, h] : {std::pair{1, n}, std::pair{n, 1}}) {
    PixelSurface src = PixelSurface::Allocate(w, h);
    ASSERT_FALSE(src.IsNull());
    for (std::size_t i = 0; i < src.PixelCount(); ++i) src.Data()[i] = rng() & 0xFFFFFF;
    for (const auto& [radians, swapped] : angles) {
      SCOPED_TRACE(::testing::Message() << w << " x " << h << " at " << radians << " radians");
      const PixelSurface expected = ReferenceRotate(src, radians, kFill);
      ASSERT_EQ(expected.Width(), swapped ? h : w);
      ASSERT_EQ(expected.Height(), swapped ? w : h);
      for (RotationKernel kernel : Kernels()) {
        RowCounter progress;
        const RotateResult result = RotateSurfaceChecked(src, radians, kFill, progress, kernel);
        ASSERT_EQ(result.status, RotateStatus::Ok);
        ASSERT_TRUE(SamePixels(result.surface, expected)) << KernelName(kernel);
        EXPECT_EQ(progress.range, expected.Height());
        EXPECT_EQ(progress.rows, expected.Height());
        EXPECT_TRUE(progress.in_order);
      }
    }
  }
}

}  // namespace
}  // namespace plotmeter
