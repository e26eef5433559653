// A soak of the windows with a 50-megapixel chart: rounds of Open Graph, a rotation by a random
// angle and direction as the rotate dialog makes it, Restore Graph and a graph window resize,
// all in one process. Resident memory after the first round and after the last, and their
// ratio, which stays ~1 when nothing leaks:
//   BM_Soak/<rounds>   "round1_MB", "last_MB", "last_per_round1"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <random>
#include <string>

#include "BmpWriter.h"
#include "DigitizerDlg.h"
#include "RotateDlg.h"
#include "figures.h"
#include "memory.h"
#include "offscreen_app.h"

namespace plotmeter {
namespace {

constexpr int kPicW = 8660, kPicH = 5774;  // 50 megapixels
constexpr double kKiBPerMiB = 1024.0;

struct QuietProgress final : IRotationProgress {
  void SetRange(int, int) override {}
  void Show() override {}
  void SetPos(int) override {}
  void Hide() override {}
};

void BM_Soak(benchmark::State& state) {
  bench::OffscreenApp toolkit;
  const std::string path =
      (std::filesystem::temp_directory_path() / "plotmeter_soak_chart.bmp").string();
  if (!test::WriteBmp24(path, kPicW, kPicH,
                        [](int x, int y) { return (x % 40 == 5 || y % 40 == 5) ? 0u : 0xFFFFFFu; }))
    return state.SkipWithError("cannot write the chart");
  CWinApp winApp;
  CDigitizerDlg dlg;
  winApp.m_pMainWnd = &dlg;
  dlg.Create(nullptr);
  QWidget* graph = dlg.m_dlgGraph.GetSafeHwnd();
  std::mt19937 random(12);
  std::uniform_real_distribution<double> angle(0.0, 360.0);
  const int rounds = static_cast<int>(state.range(0));
  double round1 = 0, last = 0;
  QuietProgress quiet;
  for (auto _ : state) {
    for (int round = 1; round <= rounds; ++round) {
      dlg.OpenGraphFile(path);
      dlg.m_dlgGraph.UpdateWindow();
      const RotateDirection direction =
          random() % 2 ? RotateDirection::Clockwise : RotateDirection::Anticlockwise;
      if (dlg.m_document.RotateGraph(angle(random) * kRadiansPerDegree, direction, quiet) !=
          RotateStatus::Ok)
        return state.SkipWithError("the rotation failed");
      dlg.m_dlgGraph.UpdateWindow();
      dlg.m_document.RestoreGraph();
      dlg.m_dlgGraph.UpdateWindow();
      graph->resize(800 + 400 * (round % 3), 600 + 300 * (round % 2));
      QApplication::processEvents();
      dlg.m_dlgGraph.UpdateWindow();
      const double resident = bench::StatusKiB("VmRSS") / kKiBPerMiB;
      if (round == 1) round1 = resident;
      last = resident;
    }
  }
  dlg.DestroyWindow();
  std::filesystem::remove(path);
  state.counters["round1_MB"] = round1;
  state.counters["last_MB"] = last;
  state.counters["last_per_round1"] = round1 > 0 ? last / round1 : 0;
}
BENCHMARK(BM_Soak)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace plotmeter
