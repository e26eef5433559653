// The extraction window's overlay on an 8000 x 6000 chart (white, a blue curve 3 pixels thick)
// in a 1200 x 900 graph window, the matching pixels shown; each figure beside the limit it must
// stay under:
//   BM_OverlayRepaintNewTolerance  a new tolerance, then the graph window's whole repaint: the
//                                  matching pixels worked out again and drawn; limit 16 ms
//   BM_OverlayRepaint              the repaint alone, the matching pixels kept; limit 16 ms
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdio>

#include "DigitizerDlg.h"
#include "figures.h"
#include "offscreen_app.h"

namespace plotmeter {
namespace {

constexpr COLORREF kBlue = MakeColor(30, 60, 200);

PixelSurface Chart() {
  PixelSurface s = PixelSurface::Allocate(8000, 6000);
  for (std::size_t i = 0; i < s.PixelCount(); ++i) s.Data()[i] = 0xFFFFFF;
  for (int x = 404; x < 8000; ++x) {
    const int y = static_cast<int>(3000 + 1200 * std::sin(x / 700.0));
    for (int t = -1; t <= 1; ++t) s.SetPixel(x, y + t, kBlue);
  }
  return s;
}

struct Program {
  Program() {
    winApp.m_pMainWnd = &dlg;
    dlg.Create(nullptr);
    dlg.m_dlgGraph.GetSafeHwnd()->resize(1200, 900);
    QApplication::processEvents();
    // Pasted, so that the graph window has a picture to show (a file name or a pasted picture).
    dlg.m_document.PasteGraph(AcceptPicture(Chart(), 32));
    dlg.m_calibration.SetOrigin(60, 850);
    dlg.m_calibration.SetXMaxPoint(1150, 850);
    dlg.m_calibration.SetYMaxPoint(60, 20);
    dlg.m_calibration.ComputeAxisFrame();
    dlg.m_calibration.m_nStep = 4;
    dlg.m_calibration.UpdatePrompts();
    dlg.OnGraphExtract();
    dlg.m_dlgExtract.SetColour(kBlue);
    dlg.m_dlgGraph.UpdateWindow();
    QApplication::processEvents();
    if (!dlg.m_document.HasGraph() || !dlg.m_dlgExtract.IsWindowVisible())
      std::fprintf(stderr, "the chart or the extraction window is missing\n");
  }
  ~Program() { dlg.DestroyWindow(); }
  int OverlayCells() {
    CClientDC dc(&dlg.m_dlgGraph);
    int cells = 0;
    for (int x = 100; x < 1100; x += 10)
      for (int y = 0; y < 900; ++y) cells += dc.GetPixel(x, y) == 0x00FF00FF;
    return cells;
  }

  bench::OffscreenApp toolkit;
  CWinApp winApp;
  CDigitizerDlg dlg;
};

Program& Get() {
  static Program program;
  return program;
}

void Repaint(Program& p) {
  p.dlg.m_dlgGraph.InvalidateGraph();
  p.dlg.m_dlgGraph.UpdateWindow();
  QApplication::processEvents();
}

void BM_OverlayRepaintNewTolerance(benchmark::State& state) {
  Program& p = Get();
  static int runs = 0;  // each repetition is a run of its own: a new tolerance every time
  for (auto _ : state) {
    p.dlg.m_dlgExtract.ToleranceBox()->setValue(40 + runs++ % 2);
    Repaint(p);
  }
  state.counters["limit_ms"] = 16.0;
}
BENCHMARK(BM_OverlayRepaintNewTolerance)->Apply([](auto* b) { bench::Repeated(b); });

void BM_OverlayRepaint(benchmark::State& state) {
  Program& p = Get();
  for (auto _ : state) Repaint(p);
  // The overlay's magenta pixels on every tenth column: the curve shows.
  state.counters["overlay_cells"] = static_cast<double>(p.OverlayCells());
  state.counters["limit_ms"] = 16.0;
}
BENCHMARK(BM_OverlayRepaint)->Apply([](auto* b) { bench::Repeated(b); });

}  // namespace
}  // namespace plotmeter
