// The points list with 10,000 rows listed in the points window and drawn in a 1200 x 900 graph
// window, each figure beside the limit it must stay under:
//   BM_AddPointAndRepaint   adding a point as Ctrl+click does, then the graph window's whole
//                           repaint (picture, markers, every row's cross) and the table's
//                           update; limit 2 ms
//   BM_MeasureAgain         every row measured again after an axis edit, with the table told;
//                           limit 5 ms
#include <benchmark/benchmark.h>

#include <QApplication>

#include "DigitizerDlg.h"
#include "figures.h"
#include "offscreen_app.h"

namespace plotmeter {
namespace {

constexpr int kRows = 10000;

struct Program {
  Program() {
    winApp.m_pMainWnd = &dlg;
    dlg.Create(nullptr);
    dlg.m_dlgGraph.GetSafeHwnd()->resize(1200, 900);
    QApplication::processEvents();
    dlg.m_document.InstallGraphBitmap(PixelSurface::Allocate(600, 450), 32);
    dlg.m_calibration.SetOrigin(100, 800);
    dlg.m_calibration.SetXMaxPoint(1100, 800);
    dlg.m_calibration.SetYMaxPoint(100, 100);
    dlg.m_calibration.ComputeAxisFrame();
    dlg.m_calibration.m_nStep = 4;
    dlg.m_calibration.UpdatePrompts();
    dlg.OnGraphPoints();
    for (int i = 0; i < kRows; ++i)
      dlg.m_session.AddPoint(dlg.GetPictureFrame(), 20 + i % 1160, 20 + i / 1160 * 90,
                             dlg.m_calibration.GetAxisMapping());
    dlg.m_dlgGraph.UpdateWindow();
    QApplication::processEvents();
  }
  ~Program() { dlg.DestroyWindow(); }

  bench::OffscreenApp toolkit;
  CWinApp winApp;
  CDigitizerDlg dlg;
};

Program& Get() {
  static Program program;
  return program;
}

void BM_AddPointAndRepaint(benchmark::State& state) {
  Program& p = Get();
  int i = 0;
  for (auto _ : state) {
    p.dlg.AddPoint(30 + i++ % 1000, 450);
    p.dlg.m_dlgGraph.InvalidateGraph();
    p.dlg.m_dlgGraph.UpdateWindow();
    QApplication::processEvents();
  }
  state.counters["rows"] = static_cast<double>(p.dlg.m_points.List().Size());
  state.counters["limit_ms"] = 2.0;
}
BENCHMARK(BM_AddPointAndRepaint)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MeasureAgain(benchmark::State& state) {
  Program& p = Get();
  AxisMapping m = p.dlg.m_calibration.GetAxisMapping();
  int i = 0;
  for (auto _ : state) {
    m.xMax = 100.0 + (i++ % 2);  // a new axis value every time
    p.dlg.m_session.FollowPoints(m);
  }
  state.counters["rows"] = static_cast<double>(p.dlg.m_points.List().Size());
  state.counters["limit_ms"] = 5.0;
}
BENCHMARK(BM_MeasureAgain)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plotmeter
