// A project of 10,000 points saved and opened, the picture's decode left out, each figure beside
// the limit it must stay under:
//   BM_SaveProject   the project's text made and written whole (SaveFileWhole: a new file,
//                    synced, renamed over the old one); limit 20 ms
//   BM_OpenProject   the file read and its text read back into a session; limit 20 ms
//   BM_ProjectText, BM_ReadProjectText   the same without the file system
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "ProjectFile.h"
#include "SaveFile.h"

namespace plotmeter {
namespace {

// The 20 ms limits are stated for this count, so changing it makes the figures incomparable with
// them.
constexpr int kPoints = 10000;

SessionState Sample() {
  SessionState s;
  s.picture.kind = PictureSource::Kind::File;
  s.picture.path = "/tmp/charts/chart.png";
  s.picture.fileBytes = 25'000'000;
  s.picture.modifiedNs = 1767225600123456789;
  s.picture.hash = 0x0123456789abcdefULL;
  s.picture.width = 6000;
  s.picture.height = 4000;
  s.calibration.step = 4;
  s.calibration.clientWidth = 1200;
  s.calibration.clientHeight = 900;
  s.calibration.origin = {{102.51234, 3911.0987}, {30, 880}};
  s.calibration.xMax = {{5890.4321, 3899.5}, {1180, 877}};
  s.calibration.yMax = {{110.75, 95.125}, {31, 30}};
  s.axes = {0.0, 1234.5, 1.0, 1e4, false, true};
  // Points fill rows of 1160 columns, 90 client pixels apart. The last, i = 9999, falls in row 8
  // at clientY 740, so the whole grid stays inside the 1200 x 900 client area.
  for (int i = 0; i < kPoints; ++i) {
    PointRow r;
    // Half a pixel is added before scaling to picture coordinates: i = 1160 starts row 1 at client
    // (20, 110) and lands near (104.24, 502.27).
    r.position = {(i % 1160 + 20.5) * 6000.0 / 1180.0, (i / 1160 * 90 + 20.5) * 4000.0 / 880.0};
    r.clientX = 20 + i % 1160;
    r.clientY = 20 + i / 1160 * 90;
    r.clientWidth = 1200;
    r.clientHeight = 900;
    r.xValue = r.position.x / 6000.0 * 1234.5;
    // position.y is at least about 93, so the divisor stays positive and the values run from about
    // 106 down to about 3.
    r.yValue = 10000.0 / (1.0 + r.position.y);
    r.bExported = i % 3 == 0;
    s.points.push_back(r);
  }
  return s;
}

// Resolved once, on first use, so saving and opening work on the same file. An unset or empty
// TMPDIR falls back to /tmp.
const std::string& ProjectPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/plotmeter-bench.plotmeter";
  }();
  return path;
}

void BM_ProjectText(benchmark::State& state) {
  const SessionState s = Sample();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = ProjectText(s, ProjectPath()).size();
  state.counters["points"] = kPoints;
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProjectText)->UseRealTime()->Unit(benchmark::kMillisecond);

// The text is rebuilt inside the timed loop, so its cost counts along with the write. The file is
// left in place, and each later save replaces an existing one.
void BM_SaveProject(benchmark::State& state) {
  const SessionState s = Sample();
  for (auto _ : state) {
    std::string reason;
    if (!SaveFileWhole(ProjectPath(), ProjectText(s, ProjectPath()), reason)) {
      state.SkipWithError(reason.c_str());
      // SkipWithError does not leave the loop by itself.
      break;
    }
  }
  state.counters["points"] = kPoints;
  state.counters["limit_ms"] = 20.0;
}
BENCHMARK(BM_SaveProject)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReadProjectText(benchmark::State& state) {
  const std::string text = ProjectText(Sample(), ProjectPath());
  for (auto _ : state) {
    // A fresh session each time keeps points from piling up and puts the cost of growing its
    // storage into the figure.
    SessionState s;
    std::string reason;
    if (ReadProjectText(text, ProjectPath(), s, reason) != ProjectRead::Ok) {
      state.SkipWithError(reason.c_str());
      break;
    }
    benchmark::DoNotOptimize(s.points.data());
  }
  state.counters["points"] = kPoints;
}
BENCHMARK(BM_ReadProjectText)->UseRealTime()->Unit(benchmark::kMillisecond);

// Writes its own file first, untimed, so it does not depend on BM_SaveProject having run.
void BM_OpenProject(benchmark::State& state) {
  std::string reason;
  if (!SaveFileWhole(ProjectPath(), ProjectText(Sample(), ProjectPath()), reason)) {
    state.SkipWithError(reason.c_str());
    return;
  }
  for (auto _ : state) {
    std::string text;
    if (!ReadWholeFile(ProjectPath(), kMaxProjectBytes, text, reason)) {
      state.SkipWithError(reason.c_str());
      break;
    }
    SessionState s;
    if (ReadProjectText(text, ProjectPath(), s, reason) != ProjectRead::Ok) {
      state.SkipWithError(reason.c_str());
      // Leaves by break, not return, so that the file is still removed below.
      break;
    }
    benchmark::DoNotOptimize(s.points.data());
  }
  std::remove(ProjectPath().c_str());
  state.counters["points"] = kPoints;
  state.counters["limit_ms"] = 20.0;
}
BENCHMARK(BM_OpenProject)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plotmeter
