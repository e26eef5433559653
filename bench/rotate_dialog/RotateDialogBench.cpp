// A 50-megapixel picture (8660 x 5774) turned by 30 degrees (a 10386 x 9330 target) through the
// real binding, with the rotate dialog open and its progress bar painted as it moves, against
// the bare rotation core on the same picture, so that the bar's and the binding's cost shows:
//   BM_RotateCore    RotateSurfaceChecked with a receiver that shows nothing
//   BM_RotateBitmap  the Rotate button's rotation: wait cursor, the dialog's bar (range, shown,
//                    a position per row, hidden), the target installed as the current picture
//                    (the source is put back, untimed, before each rotation)
// Counter "paints": how often the bar was painted during one rotation.
//   BM_RotatePeakMemory      growth of the peak resident memory over one such rotation ("MB"),
//                            measured once, first of all
//   BM_RotatedPictureBytes   the rotated picture's pixels ("MB"): what the peak should not
//                            exceed by more than a little, the source being read in place
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "DigitizerDlg.h"
#include "ProgressBarReceiver.h"
#include "figures.h"
#include "memory.h"
#include "offscreen_app.h"
#include "rate.h"

namespace plotmeter {
namespace {

constexpr int kPicW = 8660, kPicH = 5774;
constexpr double kRadians = 30 * 0.017453292519943295;
constexpr COLORREF kWhite = 0xFFFFFF;

// Counts the paint events of one widget.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

// A receiver that takes the calls and shows nothing.
struct NoProgress final : IRotationProgress {
  void SetRange(int, int) override {}
  void Show() override {}
  void SetPos(int) override {}
  void Hide() override {}
};

PixelSurface Copy(const PixelSurface& s) {
  PixelSurface out = PixelSurface::Allocate(s.Width(), s.Height());
  if (!out.IsNull()) std::copy(s.Data(), s.Data() + s.PixelCount(), out.Data());
  return out;
}

// The main window, its graph window and the rotate dialog open (modeless here, which the
// rotation cannot tell from modal).
struct Program {
  Program() {
    winApp.m_pMainWnd = &main;
    main.Create(nullptr);
    source = PixelSurface::Allocate(kPicW, kPicH);
    std::mt19937 rng(11);
    for (std::size_t i = 0; i < source.PixelCount(); ++i) source.Data()[i] = rng() & 0xFFFFFF;
    main.m_document.OpenGraph("chart.bmp");  // no such file: a name, and the picture installed next
    PutSourceBack();
    main.m_dlgRotate.Create(&main);
    main.m_dlgRotate.ShowWindow(SW_SHOW);
    QWindow* w = main.m_dlgRotate.GetSafeHwnd()->windowHandle();
    for (int i = 0; i < 200 && !(w && w->isExposed()); ++i)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  void PutSourceBack() { main.m_document.InstallGraphBitmap(Copy(source), 24); }
  // What the Rotate button runs once it has read the angle.
  RotateStatus RotateAsTheButtonDoes() {
    CWaitCursor wait;
    CProgressBarReceiver bar(main.m_dlgRotate.m_ctlProgress);
    return main.m_document.RotateGraph(kRadians, RotateDirection::Anticlockwise, bar);
  }

  bench::OffscreenApp toolkit;
  CWinApp winApp;
  CDigitizerDlg main;
  PixelSurface source;
};

Program& Shared() {
  static Program program;
  return program;
}

constexpr double kMiB = 1024.0 * 1024.0;

void BM_RotateCore(benchmark::State& state) {
  Program& p = Shared();
  const PixelSurface* src = &p.source;
  NoProgress none;
  std::size_t pixels = 0;
  RotateSurfaceChecked(*src, kRadians, kWhite, none);  // the first large mapping costs extra
  for (auto _ : state) {
    RotateResult r = RotateSurfaceChecked(*src, kRadians, kWhite, none);
    if (r.status != RotateStatus::Ok) {
      state.SkipWithError("the target was refused");
      break;
    }
    pixels = r.surface.PixelCount();
    state.PauseTiming();
    r.surface = PixelSurface();
    state.ResumeTiming();
  }
  bench::SetPixelRate(state, pixels);
}

void BM_RotateBitmap(benchmark::State& state) {
  Program& p = Shared();
  CProgressCtrl& bar = p.main.m_dlgRotate.m_ctlProgress;
  if (!bar.IsWindow()) {
    state.SkipWithError("the rotate dialog's bar is missing");
    return;
  }
  PaintCounter painted(bar.GetSafeHwnd());
  p.RotateAsTheButtonDoes();
  std::size_t pixels = 0;
  int paints = 0;
  for (auto _ : state) {
    state.PauseTiming();
    p.PutSourceBack();
    state.ResumeTiming();
    const int before = painted.count;
    const RotateStatus status = p.RotateAsTheButtonDoes();
    paints = painted.count - before;
    if (status != RotateStatus::Ok) {
      state.SkipWithError("the target was refused");
      break;
    }
    pixels = p.main.m_document.GetPicture().PixelCount();
  }
  p.PutSourceBack();
  bench::SetPixelRate(state, pixels);
  state.counters["paints"] = paints;
}

void BM_RotatePeakMemory(benchmark::State& state) {
  Program& p = Shared();
  double growth = 0;
  for (auto _ : state) {
    const double before = bench::StatusKiB("VmRSS");
    if (!bench::ResetPeak())
      return state.SkipWithError("the peak of resident memory cannot be reset here");
    const RotateStatus status = p.RotateAsTheButtonDoes();
    growth = (bench::StatusKiB("VmHWM") - before) / 1024.0;
    p.PutSourceBack();
    if (status != RotateStatus::Ok) return state.SkipWithError("the target was refused");
  }
  state.counters["MB"] = growth;
}

void BM_RotatedPictureBytes(benchmark::State& state) {
  Program& p = Shared();
  const PixelSurface* src = &p.source;
  const RotationBox box =
      ComputeRotationBox(src->Width(), src->Height(), std::cos(kRadians), std::sin(kRadians));
  for (auto _ : state) benchmark::DoNotOptimize(box);
  state.counters["MB"] =
      static_cast<double>(box.Width()) * static_cast<double>(box.Height()) * 4 / kMiB;
}

BENCHMARK(BM_RotatePeakMemory)->Iterations(1);
BENCHMARK(BM_RotatedPictureBytes)->Iterations(1);
BENCHMARK(BM_RotateCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotateBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

PLOTMETER_RATIO("BM_RotateBitmap/real_time", "BM_RotateCore/real_time", "ms");
PLOTMETER_RATIO("BM_RotatePeakMemory", "BM_RotatedPictureBytes", "MB");

}  // namespace
}  // namespace plotmeter
