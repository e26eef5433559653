// The graph window's repaints of an 8000 x 6000 chart into a 1200 x 900 client area, a pointer
// move while measuring, and the memory that opening the picture takes, each beside a baseline
// measured in the same run:
//   BM_ReadPass                 one read pass over the picture's pixels (an AND of all of them)
//   BM_Stretch                  the black-on-white stretch alone, on the program's pool;
//                               BM_StretchThreads/threads:N on a pool of N threads
//   BM_FirstRepaint             a repaint that has to stretch the picture (the size just changed)
//   BM_LaterRepaint             a repaint with the stretched copy kept
//   BM_PointerMove              a pointer move over the plot area while measuring live: the
//                               event, the cursor, MeasurePoint with both exchanges on the widgets
//   BM_PointerMoveMagnified     the same pointer move with the magnifier showing, its view and
//                               position line repainted after each move
//   BM_MagnifierMemory          the memory that making, showing and painting the magnifier
//                               takes from the allocator, its window's own pixels included ("KB")
//   BM_MagnifierViewPixels      what a 248 x 248 view would take as a picture of its own
//   BM_MeasurePoint             MeasurePoint alone on the real widgets
//   BM_MeasurePointTextFields   MeasurePoint on the text stand-in of the controls (no widgets)
//   BM_OpenAndFirstRepaint      peak memory growth of loading the file, installing the picture
//                               and the first repaint ("MB"), measured once, first of all
//   BM_OpenResident             resident memory growth once the picture is open and shown ("MB")
//   BM_PictureAndStretchedCopy  what that may take: the picture's pixels plus the stretched copy
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "DigitizerDlg.h"
#include "Stretch.h"
#include "TextFieldExchange.h"
#include "figures.h"
#include "memory.h"
#include "offscreen_app.h"
#include "rate.h"

namespace plotmeter {
namespace {

constexpr int kPicW = 8000, kPicH = 6000;
constexpr int kClientW = 1200, kClientH = 900;
constexpr double kMiB = 1024.0 * 1024.0;

// A white chart with one-pixel black grid lines every 40 pixels, as a 24-bit bitmap file.
std::string WriteChart() {
  const std::string path =
      (std::filesystem::temp_directory_path() / "plotmeter_bench_chart.bmp").string();
  const bool written = test::WriteBmp24(path, kPicW, kPicH, [](int x, int y) {
    return (x % 40 == 5 || y % 40 == 5) ? 0u : 0xFFFFFFu;
  });
  return written ? path : std::string();
}

// The program's windows with a 1200 x 900 graph window, and the chart file to open.
struct Program {
  Program() {
    winApp.m_pMainWnd = &dlg;
    dlg.Create(nullptr);
    graph = dlg.m_dlgGraph.GetSafeHwnd();
    graph->resize(kClientW, kClientH);
    QApplication::processEvents();
    dlg.m_dlgGraph.UpdateWindow();
    path = WriteChart();
  }
  ~Program() {
    dlg.DestroyWindow();
    if (!path.empty()) std::filesystem::remove(path);
  }

  // Opening as Open Graph does it once the name is chosen, then the first repaint.
  bool Open() {
    dlg.m_document.OpenGraph(path);
    if (dlg.m_document.GetGraphBitmap() == kNoPicture) return false;
    dlg.m_dlgGraph.UpdateWindow();
    return true;
  }

  bench::OffscreenApp toolkit;
  CWinApp winApp;
  CDigitizerDlg dlg;
  QWidget* graph = nullptr;
  std::string path;
};

double g_residentAfterOpen = 0;

Program& Get() {
  static Program program;
  return program;
}

void BM_OpenAndFirstRepaint(benchmark::State& state) {
  Program& p = Get();
  if (p.path.empty()) return state.SkipWithError("cannot write the chart file");
  double growth = 0, resident = 0;
  for (auto _ : state) {
    const double before = bench::StatusKiB("VmRSS");
    const bool reset = bench::ResetPeak();
    const double peakBefore = bench::StatusKiB("VmHWM");
    if (!p.Open()) return state.SkipWithError("the chart did not load");
    const double peak = bench::StatusKiB("VmHWM");
    // Without a reset the high-water mark is only meaningful when this is the largest peak yet.
    growth = (peak - (reset ? before : std::max(before, peakBefore))) / 1024.0;
    resident = (bench::StatusKiB("VmRSS") - before) / 1024.0;
  }
  state.counters["MB"] = growth;
  g_residentAfterOpen = resident;
}
BENCHMARK(BM_OpenAndFirstRepaint)->Iterations(1)->Unit(benchmark::kMillisecond);

// What stays resident once the picture is open and shown (the reader's view of the file, which
// the peak above includes, is gone by then).
void BM_OpenResident(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
  state.counters["MB"] = g_residentAfterOpen;
}
BENCHMARK(BM_OpenResident)->Iterations(1);

void BM_PictureAndStretchedCopy(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
  const double picture = static_cast<double>(kPicW) * kPicH * 4;
  const double stretched = static_cast<double>(kClientW - 20) * (kClientH - 20) * 4;
  state.counters["MB"] = (picture + stretched) / kMiB;
}
BENCHMARK(BM_PictureAndStretchedCopy)->Iterations(1);

void BM_ReadPass(benchmark::State& state) {
  const PixelSurface* pixels = &Get().dlg.m_document.GetPicture();
  if (pixels->IsNull()) return state.SkipWithError("no picture");
  for (auto _ : state) {
    COLORREF all = 0xFFFFFFFF;
    const COLORREF* p = pixels->Data();
    const std::size_t n = pixels->PixelCount();
    for (std::size_t i = 0; i < n; ++i) all &= p[i];
    benchmark::DoNotOptimize(all);
  }
  bench::SetPixelRate(state, std::size_t{kPicW} * kPicH);
}
BENCHMARK(BM_ReadPass)->UseRealTime()->Unit(benchmark::kMillisecond);

void Stretch(benchmark::State& state, ThreadPool& pool) {
  const PixelSurface* pixels = &Get().dlg.m_document.GetPicture();
  if (pixels->IsNull()) return state.SkipWithError("no picture");
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kClientW - 20) * (kClientH - 20));
  for (auto _ : state) {
    StretchBlackOnWhite(*pixels, 0, 0, kPicW, kPicH, out.data(), kClientW - 20, kClientW - 20,
                        kClientH - 20, pool);
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_Stretch(benchmark::State& state) { Stretch(state, ThreadPool::Shared()); }
void BM_StretchThreads(benchmark::State& state) {
  ThreadPool pool(static_cast<int>(state.range(0)));
  Stretch(state, pool);
}
BENCHMARK(BM_Stretch)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchThreads)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_FirstRepaint(benchmark::State& state) {
  Program& p = Get();
  if (p.dlg.m_document.GetPicture().IsNull()) return state.SkipWithError("no picture");
  // Each repaint shows a picture new to the window: the same pixels installed again (untimed)
  // under a new handle.
  const PixelSurface& shown = p.dlg.m_document.GetPicture();
  PixelSurface source = PixelSurface::Allocate(kPicW, kPicH);
  if (source.IsNull()) return state.SkipWithError("no memory for a second picture");
  std::memcpy(source.Data(), shown.Data(), shown.PixelCount() * sizeof(COLORREF));
  for (auto _ : state) {
    state.PauseTiming();
    PixelSurface copy = PixelSurface::Allocate(kPicW, kPicH);
    std::memcpy(copy.Data(), source.Data(), source.PixelCount() * sizeof(COLORREF));
    p.dlg.m_document.InstallGraphBitmap(std::move(copy), 24);
    state.ResumeTiming();
    p.dlg.m_dlgGraph.Invalidate();
    p.dlg.m_dlgGraph.UpdateWindow();
  }
  bench::SetPixelRate(state, std::size_t{kPicW} * kPicH);
}
BENCHMARK(BM_FirstRepaint)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LaterRepaint(benchmark::State& state) {
  Program& p = Get();
  if (p.dlg.m_document.GetPicture().IsNull()) return state.SkipWithError("no picture");
  p.graph->resize(kClientW, kClientH);
  p.dlg.m_dlgGraph.UpdateWindow();
  for (auto _ : state) {
    p.dlg.m_dlgGraph.Invalidate();
    p.dlg.m_dlgGraph.UpdateWindow();
  }
}
BENCHMARK(BM_LaterRepaint)->UseRealTime()->Unit(benchmark::kMillisecond);

// Calibrates the open chart: origin, X maximum, Y maximum; measuring live from then on.
void Calibrate(CGraphCore& graph) {
  graph.OnLButtonDown(100, 800);
  graph.OnLButtonDown(1100, 800);
  graph.OnLButtonDown(100, 100);
}

// Moves the mouse over the graph window to client point (x, y), as the toolkit reports it.
void MovePointer(Program& p, int x, int y) {
  const QPointF at(x, y);
  QMouseEvent move(QEvent::MouseMove, at, p.graph->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(p.graph, &move);
}

void BM_PointerMove(benchmark::State& state) {
  Program& p = Get();
  p.dlg.m_calibration.Restart();
  Calibrate(p.dlg.m_dlgGraph);
  int x = 300;
  for (auto _ : state) {
    x = x == 300 ? 301 : 300;
    MovePointer(p, x, 400);
  }
  if (p.dlg.m_calibration.m_strCurrentX != "300" && p.dlg.m_calibration.m_strCurrentX != "301")
    state.SkipWithError("the move did not measure");
}
BENCHMARK(BM_PointerMove)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Shows the magnifier from the menu command and lets its first paint happen.
QWidget* ShowMagnifier(Program& p) {
  if (!p.dlg.m_dlgMagnifier.IsWindowVisible()) p.dlg.OnGraphMagnifier();
  QApplication::processEvents();
  return p.dlg.m_dlgMagnifier.GetSafeHwnd();
}

void BM_MagnifierMemory(benchmark::State& state) {
  Program& p = Get();
  double growth = 0;
  for (auto _ : state) {
    const double before = bench::HeapInUseKiB();
    ShowMagnifier(p)->repaint();
    growth = bench::HeapInUseKiB() - before;
  }
  state.counters["KB"] = growth;
}
BENCHMARK(BM_MagnifierMemory)->Iterations(1);

void BM_MagnifierViewPixels(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
  state.counters["KB"] = kMagnifierViewSize * kMagnifierViewSize * 4 / 1024.0;
}
BENCHMARK(BM_MagnifierViewPixels)->Iterations(1);

void BM_PointerMoveMagnified(benchmark::State& state) {
  Program& p = Get();
  p.dlg.m_calibration.Restart();
  Calibrate(p.dlg.m_dlgGraph);
  QWidget* magnifier = ShowMagnifier(p);
  int x = 300;
  for (auto _ : state) {
    x = x == 300 ? 301 : 300;
    MovePointer(p, x, 400);
    magnifier->repaint();
  }
  if (p.dlg.m_dlgMagnifier.Grid().IsBlank()) state.SkipWithError("the magnifier showed nothing");
  p.dlg.OnGraphMagnifier();
}
BENCHMARK(BM_PointerMoveMagnified)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MeasurePoint(benchmark::State& state) {
  Program& p = Get();
  p.dlg.m_calibration.Restart();
  Calibrate(p.dlg.m_dlgGraph);
  int x = 300;
  for (auto _ : state) {
    x = x == 300 ? 301 : 300;
    p.dlg.m_calibration.MeasurePoint(x, 400);
  }
}
BENCHMARK(BM_MeasurePoint)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MeasurePointTextFields(benchmark::State& state) {
  CTextCalibration calibration;
  calibration.m_nStep = 1;
  calibration.SetOrigin(100, 800);
  calibration.SetXMaxPoint(1100, 800);
  calibration.SetYMaxPoint(100, 100);
  calibration.ComputeAxisFrame();
  calibration.m_nStep = 4;
  int x = 300;
  for (auto _ : state) {
    x = x == 300 ? 301 : 300;
    calibration.MeasurePoint(x, 400);
  }
}
BENCHMARK(BM_MeasurePointTextFields)->UseRealTime()->Unit(benchmark::kMicrosecond);

PLOTMETER_RATIO("BM_FirstRepaint/real_time", "BM_ReadPass/real_time", "ms");
PLOTMETER_RATIO("BM_LaterRepaint/real_time", "BM_ReadPass/real_time", "ms");
PLOTMETER_RATIO("BM_Stretch/real_time", "BM_ReadPass/real_time", "ms");
PLOTMETER_RATIO("BM_StretchThreads/threads:1/real_time", "BM_ReadPass/real_time", "ms");
PLOTMETER_RATIO("BM_PointerMove/real_time", "BM_MeasurePointTextFields/real_time", "ms");
PLOTMETER_RATIO("BM_PointerMoveMagnified/real_time", "BM_PointerMove/real_time", "ms");
PLOTMETER_RATIO("BM_MagnifierMemory/iterations:1", "BM_MagnifierViewPixels/iterations:1", "KB");
PLOTMETER_RATIO("BM_OpenAndFirstRepaint/iterations:1", "BM_PictureAndStretchedCopy/iterations:1",
                "MB");
PLOTMETER_RATIO("BM_OpenResident/iterations:1", "BM_PictureAndStretchedCopy/iterations:1", "MB");

}  // namespace
}  // namespace plotmeter
