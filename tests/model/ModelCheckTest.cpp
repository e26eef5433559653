// The model check: random sequences of user actions on the real windows, each event followed by
// a comparison of everything the windows show with an independent model. Offscreen or on an X
// server with a window manager, the windows meet the same sequence: a click on another window
// activates it first, a modal window is answered once it is active, and each event ends once the
// window the model says is active is. The seed
// comes from PLOTMETER_MODEL_SEED (default: a fixed one, so that every run of the suite checks
// the same sequences; set another to explore), the size of the run from
// PLOTMETER_MODEL_SEQUENCES and PLOTMETER_MODEL_EVENTS. A failing sequence is shrunk (events
// dropped while it still fails) and printed with its seed, so that it can be replayed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "DigitizerDlg.h"
#include "GuiTest.h"
#include "Model.h"
#include "Resources.h"

namespace plotmeter::model {
namespace {

enum class Kind { Left, Right, Move, Resize, Type, Leave, Open, Rotate, Restore, About, Exit };

struct Event {
  Event(Kind k, int a = 0, int b = 0, std::string text = {}) : kind(k), a(a), b(b), text(text) {}
  Kind kind;
  int a, b;          // point, size, edit index, file index, direction
  std::string text;  // typed axis text or angle
};

std::string Describe(const Event& e) {
  std::ostringstream out;
  switch (e.kind) {
    case Kind::Left:
      out << "left click " << e.a << "," << e.b;
      break;
    case Kind::Right:
      out << "right click " << e.a << "," << e.b;
      break;
    case Kind::Move:
      out << "move " << e.a << "," << e.b;
      break;
    case Kind::Resize:
      out << "resize " << e.a << "x" << e.b;
      break;
    case Kind::Type:
      out << "type edit " << e.a << " \"" << e.text << "\"";
      break;
    case Kind::Leave:
      out << "leave the edit";
      break;
    case Kind::Open:
      out << "open file " << e.a;
      break;
    case Kind::Rotate:
      out << "rotate \"" << e.text << "\" " << (e.b ? "anticlockwise" : "clockwise");
      break;
    case Kind::Restore:
      out << "restore";
      break;
    case Kind::About:
      out << "about";
      break;
    case Kind::Exit:
      out << "exit (refused)";
      break;
  }
  return out.str();
}

// The picture files of the run: small pictures of every shape, and files that do not load.
struct File {
  QString path;
  int w = 0, h = 0;     // 0 x 0: does not load
  std::string failure;  // the line of the failure message
};

const int kAxisIds[4] = {res::IDC_XMIN, res::IDC_XMAX, res::IDC_YMIN, res::IDC_YMAX};

std::string Latin(const QString& s) { return s.toStdString(); }

// Answers every modal window and records what it showed: message boxes with OK, the Open
// dialog with the next name, the rotate dialog by running the next scripted body in it, any
// other dialog (About) by closing it.
class Recorder {
 public:
  Recorder() {
    m_timer.setInterval(2);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start();
  }
  std::vector<Modal> Take() {
    std::vector<Modal> out;
    out.swap(m_seen);
    return out;
  }
  // How many modal windows have been answered so far.
  std::size_t Answered() const { return m_answered.size(); }
  QString fileName;
  std::function<void(QWidget*)> rotateBody;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // The rotate dialog and the About box block only their owner: no application modals.
    if (!modal)
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() &&
            (w->windowTitle() == "Rotate Graph" || w->windowTitle() == "About Plotmeter"))
          modal = w;
    if (!modal || !modal->isVisible()) return;
    for (const QPointer<QWidget>& done : m_answered)
      if (done == modal) return;
    // A user answers a window once it is in front and active (the click on it would activate
    // it), so that what its activation brings about has happened by then.
    if (QApplication::activeWindow() != modal) {
      // Asked again now and then, should the window manager have passed the request over.
      if (m_pending != modal || ++m_polls % 50 == 0) {
        m_pending = modal;
        m_polls = 0;
        plotmeter::test::RequestActivation(modal);
      }
      return;
    }
    m_answered.emplace_back(modal);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      m_seen.push_back({Latin(box->windowTitle()), Latin(box->text())});
      box->buttons().front()->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      m_seen.push_back({"<file>", ""});
      if (!plotmeter::test::AnswerFileDialog(dialog, fileName)) dialog->reject();
    } else if (modal->windowTitle() == "Rotate Graph" && rotateBody) {
      m_seen.push_back({"Rotate Graph", "<dialog>"});
      QPointer<QWidget> guard(modal);
      QTimer::singleShot(0, modal, [this, guard] {
        if (guard) rotateBody(guard);
      });
    } else {
      m_seen.push_back({Latin(modal->windowTitle()), "<dialog>"});
      if (auto* d = qobject_cast<QDialog*>(modal))
        d->reject();
      else
        modal->close();
    }
  }
  QTimer m_timer;
  std::vector<Modal> m_seen;
  std::vector<QPointer<QWidget>> m_answered;
  QPointer<QWidget> m_pending;  // asked to become active
  int m_polls = 0;
};

class Session {
 public:
  Session(const std::vector<File>& files) : m_files(files) {
    app.m_pMainWnd = &dlg;
    dlg.Create(nullptr);
    main = dlg.GetSafeHwnd();
    graph = dlg.m_dlgGraph.GetSafeHwnd();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(graph));
    EXPECT_TRUE(plotmeter::test::Resize(graph, QSize(400, 300)));
    model = std::make_unique<Model>(Latin(plotmeter::test::ExecutableBaseName()), graph->width(),
                                    graph->height());
  }
  ~Session() {
    dlg.DestroyWindow();
    app.m_pMainWnd = nullptr;
  }

  void SendMove(const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, at, graph->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(graph, &move);
  }

  // Runs `e` on the windows and the model; returns what differs, empty when all agree.
  std::string Run(const Event& e) {
    // The user brings the main window forward before each event. (The toolkit counts it active
    // while a window it owns is: wait for the main window itself, or the edits would change
    // focus in a window that is not active.)
    if (QApplication::activeWindow() != main) plotmeter::test::RequestActivation(main);
    const bool mainActive =
        QTest::qWaitFor([this] { return QApplication::activeWindow() == main; });
    plotmeter::test::TakeWindowSystemEvents();
    if (!mainActive) return "  the main window did not take the activation\n";
    model->TakeModals();
    recorder.Take();
    // Menu commands leave the edit first, as the box or dialog they open would take the focus
    // from it; a click on "Open Graph" takes the focus itself.
    const bool menu = e.kind == Kind::Rotate || e.kind == Kind::Restore || e.kind == Kind::About ||
                      e.kind == Kind::Exit;
    if (menu) {
      DoLeave();
      Settle();
    }
    // Clicks and moves reach the window only over its client area (it may be smaller than
    // asked for when it was resized below its minimum).
    const bool pointer = e.kind == Kind::Left || e.kind == Kind::Right || e.kind == Kind::Move;
    // QTest takes the point (0, 0) for "the centre", so that one is left out too.
    if (pointer && (!graph->rect().contains(e.a, e.b) || (e.a == 0 && e.b == 0))) return Compare();
    // A click on the graph window, or on its frame to resize it, activates it first (the window
    // manager does so on a desktop): an edit of the main window loses the focus then.
    if (e.kind == Kind::Left || e.kind == Kind::Right || e.kind == Kind::Resize) {
      model->ActivateGraph();
      const std::size_t answered = recorder.Answered();
      plotmeter::test::RequestActivation(graph);
      // Taken, or given back by a notice of the edit that lost the focus.
      (void)QTest::qWaitFor(
          [&] { return QApplication::activeWindow() == graph || recorder.Answered() != answered; });
      Settle();
    }
    switch (e.kind) {
      case Kind::Left:
      case Kind::Right:
        QTest::mouseClick(graph, e.kind == Kind::Left ? Qt::LeftButton : Qt::RightButton, {},
                          QPoint(e.a, e.b));
        if (e.kind == Kind::Left)
          model->LeftClick(e.a, e.b);
        else
          model->RightClick();
        break;
      case Kind::Move:
        // Sent to the window itself: the toolkit's own route drops a move that does not change
        // where it last saw the pointer, and misses windows resized below their minimum size.
        SendMove(QPoint(e.a, e.b));
        model->Move(e.a, e.b);
        break;
      case Kind::Resize:
        graph->resize(e.a, e.b);
        EXPECT_TRUE(plotmeter::test::SettleSize(graph));
        model->Resized(graph->width(), graph->height());
        break;
      case Kind::Type: {
        QLineEdit* edit = Edit(e.a);
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(QString::fromLatin1(e.text.c_str()));
        model->Type(e.a, e.text);
        break;
      }
      case Kind::Leave:
        DoLeave();
        break;
      case Kind::Open: {
        const File& f = m_files[e.a];
        recorder.fileName = f.path;
        QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
        model->Open(Latin(QDir::toNativeSeparators(f.path)), f.w, f.h, f.failure);
        break;
      }
      case Kind::Rotate:
      case Kind::Restore:
        recorder.rotateBody = [this, e](QWidget*) {
          CRotateDlg& rd = dlg.m_dlgRotate;
          auto click = [&](int id) {
            QWidget* w = rd.GetDlgItem(id)->GetSafeHwnd();
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
          };
          if (e.kind == Kind::Rotate) {
            qobject_cast<QLineEdit*>(rd.GetDlgItem(res::IDC_ANGLE)->GetSafeHwnd())
                ->setText(QString::fromLatin1(e.text.c_str()));
            click(e.b ? res::IDC_ANTICLOCKWISE : res::IDC_CLOCKWISE);
            click(res::IDC_ROTATE);
          } else {
            click(res::IDC_RESTORE_GRAPH);
          }
          if (rd.IsWindow()) rd.EndDialog(IDCANCEL);
        };
        dlg.OnCommand(res::ID_GRAPH_ROTATE, 0, false);
        recorder.rotateBody = nullptr;
        if (e.kind == Kind::Rotate) {
          model->Rotate(e.text, e.b);
        } else {
          const File* f = FileOf(dlg.m_document.GetFileName());
          model->Restore(f ? f->w : 0, f ? f->h : 0, f ? f->failure : "");
        }
        break;
      case Kind::About:
        MenuItem("&Help", "&About")->trigger();
        model->About();
        break;
      case Kind::Exit:
        if (!model->ExitRefused()) break;  // a good Exit would end the run
        MenuItem("&File", "E&xit")->trigger();
        model->Exit();
        break;
    }
    Settle();
    return Compare();
  }

 private:
  QWidget* ExpectedActive() const { return model->MainActive() ? main : graph; }
  // Waits until the modal windows are answered and the window the model expects active is, and
  // takes in the window system's events up to then; Compare tells when it is not.
  void Settle() {
    QWidget* expected = ExpectedActive();
    (void)QTest::qWaitFor([expected] {
      return !QApplication::activeModalWidget() && QApplication::activeWindow() == expected;
    });
    plotmeter::test::TakeWindowSystemEvents();
  }
  void DoLeave() {
    Button(res::IDC_OPEN_GRAPH)->setFocus(Qt::TabFocusReason);
    model->Leave();
  }
  const File* FileOf(const std::string& path) const {
    for (const File& f : m_files)
      if (Latin(QDir::toNativeSeparators(f.path)) == path) return &f;
    return nullptr;
  }
  QAction* MenuItem(const char* menu, const char* text) const {
    for (QAction* item : test::MenuItems(main, menu))
      if (item->text() == text) return item;
    return nullptr;
  }
  std::string Text(int id) const { return dlg.GetDlgItem(id)->GetWindowText(); }
  QLineEdit* Edit(int axis) const {
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(kAxisIds[axis])->GetSafeHwnd());
  }
  QPushButton* Button(int id) const {
    return qobject_cast<QPushButton*>(dlg.GetDlgItem(id)->GetSafeHwnd());
  }

  std::string Compare() {
    std::ostringstream diff;
    diff.precision(17);
    auto check = [&](const char* what, const auto& real, const auto& want) {
      if (!(real == want))
        diff << "  " << what << ": windows " << real << ", model " << want << "\n";
    };
    const Model& m = *model;
    check("step", dlg.m_calibration.m_nStep, m.step);
    check("line 1", Text(res::IDC_MESSAGE1), m.line1);
    check("line 2", Text(res::IDC_MESSAGE2), m.line2);
    const int ids[10] = {res::IDC_ORIGIN_X,  res::IDC_ORIGIN_Y,  res::IDC_XMAX_X,
                         res::IDC_XMAX_Y,    res::IDC_YMAX_X,    res::IDC_YMAX_Y,
                         res::IDC_CURRENT_X, res::IDC_CURRENT_Y, res::IDC_X_VALUE,
                         res::IDC_Y_VALUE};
    for (int i = 0; i < 10; ++i)
      check("read-out", Text(ids[i]) + " #" + std::to_string(i),
            m.readOuts[i] + " #" + std::to_string(i));
    const double values[4] = {dlg.m_calibration.m_dXMin, dlg.m_calibration.m_dXMax,
                              dlg.m_calibration.m_dYMin, dlg.m_calibration.m_dYMax};
    for (int i = 0; i < 4; ++i) {
      check("edit", Latin(Edit(i)->text()) + " #" + std::to_string(i),
            m.edits[i] + " #" + std::to_string(i));
      const bool same = values[i] == m.axis[i] || (std::isnan(values[i]) && std::isnan(m.axis[i]));
      if (!same)
        diff << "  axis value #" << i << ": windows " << values[i] << ", model " << m.axis[i]
             << "\n";
    }
    int focus = -1;
    for (int i = 0; i < 4; ++i)
      if (main->focusWidget() == Edit(i)) focus = i;
    check("focus", focus, m.focus);
    check("resize notice due", dlg.m_dlgGraph.m_bResized, m.resized);
    check("file", dlg.m_document.GetFileName(), m.file);
    check("handle", dlg.m_document.GetGraphBitmap() != kNoPicture, m.hasHandle);
    check("picture",
          std::to_string(dlg.m_document.GetPicture().Width()) + "x" +
              std::to_string(dlg.m_document.GetPicture().Height()),
          std::to_string(m.picW) + "x" + std::to_string(m.picH));
    check("windows visible", main->isVisible() && graph->isVisible(), true);
    const QWidget* active = QApplication::activeWindow();
    const std::string activeName = active == main    ? "main"
                                   : active == graph ? "graph"
                                   : active          ? Latin(active->windowTitle())
                                                     : "none";
    check("active window", activeName, std::string(m.MainActive() ? "main" : "graph"));
    // As multisets: a window opened while another opens may be met first by the recorder.
    std::vector<Modal> seen = recorder.Take(), want = model->TakeModals();
    const auto byText = [](const Modal& a, const Modal& b) {
      return a.caption + "|" + a.text < b.caption + "|" + b.text;
    };
    std::sort(seen.begin(), seen.end(), byText);
    std::sort(want.begin(), want.end(), byText);
    if (!(seen == want)) {
      diff << "  modal windows: windows";
      for (const Modal& s : seen) diff << " [" << s.caption << "|" << s.text << "]";
      diff << ", model";
      for (const Modal& s : want) diff << " [" << s.caption << "|" << s.text << "]";
      diff << "\n";
    }
    return diff.str();
  }

  const std::vector<File>& m_files;
  CWinApp app;
  CDigitizerDlg dlg;
  QWidget* main = nullptr;
  QWidget* graph = nullptr;
  Recorder recorder;
  std::unique_ptr<Model> model;
};

// Random events, weighted towards the calibration; points near the margins and edges.
class Generator {
 public:
  Generator(std::uint64_t seed, int fileCount, bool failedLoads)
      : m_rng(seed), m_files(fileCount), m_failedLoads(failedLoads) {}

  std::vector<Event> Sequence(int length) {
    std::vector<Event> out;
    m_w = 400;
    m_h = 300;
    for (int i = 0; i < length; ++i) out.push_back(Next());
    return out;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
  int Coord(int side) {
    const int near[] = {0, 1, 9, 10, 11, side - 12, side - 11, side - 10, side - 1};
    return Pick(3) == 0 ? std::max(0, near[Pick(9)]) : Pick(std::max(side, 1));
  }
  std::string AxisText() {
    static const char* const texts[] = {"0",
                                        "1",
                                        "-5",
                                        "12.5",
                                        " 7 ",
                                        "\t3",
                                        "1e308",
                                        "-1e308",
                                        "1e309",
                                        "-1e999",
                                        "1e-300",
                                        "1e-999",
                                        "inf",
                                        "-inf",
                                        "nan",
                                        "infinity",
                                        "0x10",
                                        "",
                                        " ",
                                        ".0",
                                        "-0",
                                        "0.0",
                                        "12abc",
                                        "abc",
                                        "1,5",
                                        "00000000000000000000000000000001",
                                        "1234567890123456789012345678901234",
                                        "000000000000000000000000000000 x",
                                        "4.9e-324",
                                        "100",
                                        "-100"};
    return texts[Pick(sizeof texts / sizeof *texts)];
  }
  std::string AngleText() {
    static const char* const texts[] = {"0",    "90",    "180",   "270", "360",
                                        "12.5", "1e-9",  "0.001", "45",  "359.999",
                                        "-1",   "360.5", "nan",   "abc", ""};
    return texts[Pick(sizeof texts / sizeof *texts)];
  }
  Event Next() {
    const int r = Pick(100);
    if (r < 22) return {Kind::Left, Coord(m_w), Coord(m_h)};
    if (r < 30) return {Kind::Right, Coord(m_w), Coord(m_h)};
    if (r < 52) return {Kind::Move, Coord(m_w), Coord(m_h)};
    if (r < 58) {
      const int sizes[][2] = {{1, 1},   {20, 20},   {21, 22},   {22, 21},    {23, 23},
                              {60, 40}, {400, 300}, {401, 300}, {1500, 1100}};
      const int i = Pick(9);
      m_w = sizes[i][0];
      m_h = sizes[i][1];
      return {Kind::Resize, m_w, m_h};
    }
    if (r < 72) return {Kind::Type, Pick(4), 0, AxisText()};
    if (r < 78) return {Kind::Leave};
    if (r < 86) return {Kind::Open, Pick(m_failedLoads ? m_files : m_files - 3)};
    if (r < 93) return {Kind::Rotate, 0, Pick(2), AngleText()};
    if (r < 96) return {Kind::Restore};
    if (r < 98) return {Kind::About};
    return {Kind::Exit};
  }
  std::mt19937_64 m_rng;
  int m_files;
  bool m_failedLoads;
  int m_w = 400, m_h = 300;
};

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

class ModelCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const int sizes[][2] = {{1, 1}, {1, 17}, {23, 1}, {40, 30}, {7, 5}};
    for (const auto& s : sizes) {
      const QString path = dir.filePath(QString("p%1x%2.bmp").arg(s[0]).arg(s[1]));
      ASSERT_TRUE(test::WriteBmp24(path.toStdString(), s[0], s[1], [](int x, int y) {
        return static_cast<COLORREF>(0x00C0FFFF ^ (x * 37 + y * 101));
      }));
      files.push_back({path, s[0], s[1], ""});
    }
    // The three that do not load come last.
    const QString cut = dir.filePath("cut.bmp");
    QFile::copy(files[3].path, cut);
    QFile(cut).resize(QFile(cut).size() / 2);
    files.push_back({cut, 0, 0, "The file is cut short."});
    const QString text = dir.filePath("notes.bmp");
    QFile t(text);
    t.open(QIODevice::WriteOnly);
    t.write("not a picture at all, only some words\n");
    t.close();
    files.push_back(
        {text, 0, 0,
         "It is not a picture Plotmeter reads (BMP, PNG, JPEG, GIF, TIFF, WebP, HEIF or PDF)."});
    files.push_back(
        {dir.filePath("missing.bmp"), 0, 0, "The file does not exist or cannot be read."});
  }

  // The first event at which the windows and the model part, or -1; `why` says how.
  int FirstDifference(const std::vector<Event>& events, std::string* why) {
    Session session(files);
    static const bool trace = std::getenv("PLOTMETER_MODEL_TRACE") != nullptr;
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (trace) std::fprintf(stderr, "%s\n", Describe(events[i]).c_str());
      const std::string diff = session.Run(events[i]);
      if (!diff.empty()) {
        if (why) *why = diff;
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  // Drops events (halves, then quarters, ... then single ones) while the sequence still fails.
  std::vector<Event> Shrink(std::vector<Event> events) {
    for (std::size_t chunk = events.size() / 2; chunk >= 1; chunk /= 2) {
      for (std::size_t at = 0; at + chunk <= events.size();) {
        std::vector<Event> fewer(events);
        fewer.erase(fewer.begin() + at, fewer.begin() + at + chunk);
        if (FirstDifference(fewer, nullptr) >= 0)
          events = fewer;
        else
          at += chunk;
      }
    }
    return events;
  }

  static constexpr int kDefaultSeed = 20809;

  void RunAll(bool failedLoads) {
    const std::uint64_t seed =
        static_cast<std::uint64_t>(EnvInt("PLOTMETER_MODEL_SEED", kDefaultSeed));
    const int sequences = EnvInt("PLOTMETER_MODEL_SEQUENCES", 60);
    const int length = EnvInt("PLOTMETER_MODEL_EVENTS", 40);
    std::printf(
        "model check seed %llu: replay with PLOTMETER_MODEL_SEED=%llu (%d sequences of %d "
        "events)\n",
        static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed), sequences,
        length);
    std::fflush(stdout);
    Generator gen(seed, static_cast<int>(files.size()), failedLoads);
    for (int s = 0; s < sequences; ++s) {
      std::vector<Event> events = gen.Sequence(length);
      std::string why;
      const int at = FirstDifference(events, &why);
      if (at < 0) continue;
      events.erase(events.begin() + at + 1, events.end());
      events = Shrink(events);
      FirstDifference(events, &why);
      std::ostringstream out;
      out << "seed " << seed << ", sequence " << s << " (replay with PLOTMETER_MODEL_SEED=" << seed
          << " PLOTMETER_MODEL_SEQUENCES=" << s + 1 << " PLOTMETER_MODEL_EVENTS=" << length
          << "): shrunk to " << events.size() << " events\n";
      for (const Event& e : events) out << "  " << Describe(e) << "\n";
      out << why;
      FAIL() << out.str();
    }
  }

  QTemporaryDir dir;
  std::vector<File> files;
};

TEST_F(ModelCheck, SequencesThatOnceFailedAgreeWithTheModel) {
  const std::vector<std::vector<Event>> sequences = {
      // A refused text left by a click on "Open Graph".
      {{Kind::Type, 3, 0, " "}, {Kind::Open, 6}},
      // A 34-digit axis text read, then a refused one, when a click activates the graph window
      // with no picture: the box of that click must not make the edits be read once more.
      {{Kind::Left, 282, 81},
       {Kind::Type, 1, 0, "1234567890123456789012345678901234"},
       {Kind::Type, 0, 0, ".0"},
       {Kind::Left, 346, 118}},
  };
  for (const std::vector<Event>& events : sequences) {
    std::string why;
    std::string told;
    for (const Event& e : events) told += "  " + Describe(e) + "\n";
    EXPECT_LT(FirstDifference(events, &why), 0) << told << why;
  }
}

TEST_F(ModelCheck, RandomSequencesOfGoodFilesAgreeWithTheModel) { RunAll(false); }

TEST_F(ModelCheck, RandomSequencesWithFilesThatDoNotLoadAgreeWithTheModel) { RunAll(true); }

}  // namespace
}  // namespace plotmeter::model
