// The rotate dialog through its real widgets: the first opening, the angle's checks and reset,
// rotations against the rotation core's own results, Restore Graph, the keyboard, the up-down
// arrows, the progress bar as the rotation drives it, and the cases without a picture or
// without memory for the rotated one. The main window runs modeless, as the dialog's owner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DigitizerApp.h"
#include "DigitizerDlg.h"
#include "GuiTest.h"
#include "PictureFile.h"
#include "ProgressBarReceiver.h"
#include "Resources.h"
#include "RotateDlg.h"

namespace plotmeter {
namespace {

// All three channels are full, so the value is the same in either channel order. It is handed to
// the rotation core with each expected picture.
constexpr COLORREF kWhite = 0xFFFFFF;

// Gives each pixel of a small picture its own colour, so a shifted or swapped pixel shows. The
// products wrap at 256: over 9 columns the first channel runs 1, 38, 75 and so on to 223, then 260
// becomes 4 and 297 becomes 41, with no value repeated.
COLORREF Distinct(int x, int y) {
  return MakeColor(std::uint8_t(x * 37 + 1), std::uint8_t(y * 53 + 2), std::uint8_t(x ^ y));
}

// Lets the rotation core run without a dialog or a bar, so an expected picture can be computed
// before the dialog opens.
struct QuietProgress final : IRotationProgress {
  void SetRange(int, int) override {}
  void Show() override {}
  void SetPos(int) override {}
  void Hide() override {}
};

// The expected picture for one turn. The angle is signed: the tests pass a negative one for
// clockwise and a positive one for anticlockwise. Only the surface is kept from the result, and
// SamePixels fails on a null one.
PixelSurface CoreRotation(const PixelSurface& src, double dRadians) {
  QuietProgress quiet;
  return RotateSurfaceChecked(src, dRadians, kWhite, quiet).surface;
}

// The same size and the same pixels.
::testing::AssertionResult SamePixels(const PixelSurface* a, const PixelSurface& b) {
  // Two missing pictures do not count as equal. Current() gives a null pointer when the document
  // has no picture, so this check must come before the sizes are read.
  if (!a || a->IsNull() || b.IsNull())
    return ::testing::AssertionFailure() << "a picture is missing";
  if (a->Width() != b.Width() || a->Height() != b.Height())
    return ::testing::AssertionFailure()
           << a->Width() << "x" << a->Height() << " against " << b.Width() << "x" << b.Height();
  // Stops at the first difference and names it, scanning row by row. The sizes are equal by now,
  // so the coordinates are valid in both pictures.
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (a->GetPixel(x, y) != b.GetPixel(x, y))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
  return ::testing::AssertionSuccess();
}

// Makes a second set of pixels, so one can be given to the document or kept while the document's
// own picture is replaced.
PixelSurface Copy(const PixelSurface& s) {
  PixelSurface out = PixelSurface::Allocate(s.Width(), s.Height());
  std::copy(s.Data(), s.Data() + s.PixelCount(), out.Data());
  return out;
}

// The main window with a large-picture threshold the test may choose.
class MainWindow final : public CDigitizerDlg {
 public:
  std::uint64_t LargePictureBytes() const override {
    return largePictureBytes ? *largePictureBytes : CDigitizerDlg::LargePictureBytes();
  }
  // Empty means the base class's threshold applies. A test sets it after opening its file, so that
  // the opening itself asks nothing.
  std::optional<std::uint64_t> largePictureBytes;
};

class RotateDialogTest : public ::testing::Test {
 protected:
  // A fatal failure here skips the test's body, so the tests may rely on a written 9 x 6 file and
  // a main window that is on screen.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("chart.bmp");
    ASSERT_TRUE(test::WriteBmp24(path.toStdString(), 9, 6, Distinct));
    main = std::make_unique<MainWindow>();
    // The app keeps only a plain pointer to a window the fixture owns, which is why TearDown
    // clears it before the window is destroyed.
    app.m_pMainWnd = main.get();
    ASSERT_TRUE(main->Create(nullptr));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main->GetSafeHwnd(), test::kWindowSystemWait));
  }
  void TearDown() override {
    app.m_pMainWnd = nullptr;
    main.reset();
    // Catches a dialog or a notice that a test left on screen.
    EXPECT_EQ(test::VisibleTopLevelCount(), 0);
  }

  // Opens `file` through the Open dialog, as the user would, answering the message of a file
  // that does not load.
  void Open(const QString& file) {
    // The file name answers the Open dialog. A file that loads therefore counts one modal window,
    // and one that does not load counts two, the second being its message.
    test::ModalAnswerer answers({file});
    main->OnOpenGraph();
    ASSERT_EQ(answers.Count(), main->m_document.GetLastLoadError() == PictureError::None ? 1u : 2u);
  }

  // Runs Graph > Rotate; `body` acts on the open dialog, which is then cancelled if still open.
  // Returns whether the dialog opened.
  bool RunDialog(const std::function<void(CRotateDlg&)>& body) {
    // The menu command blocks while the dialog is open, so the body has to run from inside the
    // dialog's own event loop. A zero timer started before the command fires there.
    bool opened = false;
    CRotateDlg& dlg = main->m_dlgRotate;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QWidget* w = dlg.GetSafeHwnd();
      // When the command refuses, its message box may run the event loop and let the timer fire
      // with no dialog window. The body is then skipped and `opened` stays false.
      if (!w) return;
      opened = true;
      EXPECT_TRUE(QTest::qWaitForWindowExposed(w, test::kWindowSystemWait));
      EXPECT_TRUE(test::WaitUntilActive(w));
      body(dlg);
      // Reached even when a fatal assertion has returned early from the body, so the command below
      // does not stay blocked. A body that closed the dialog itself is left alone.
      if (dlg.IsWindow()) dlg.EndDialog(IDCANCEL);
    });
    timer.start(0);
    main->OnCommand(res::ID_GRAPH_ROTATE, 0, false);
    timer.stop();
    // True only if the dialog appeared and its window is gone again.
    return opened && !dlg.IsWindow();
  }

  // Looked up afresh at each call, because the controls exist only while the dialog is open and
  // each opening may have new ones.
  QLineEdit* Angle() const { return Widget<QLineEdit>(res::IDC_ANGLE); }
  QRadioButton* Radio(int id) const { return Widget<QRadioButton>(id); }
  // Gives null both for an id the dialog does not have and for a control of another widget type.
  template <class T>
  T* Widget(int id) const {
    CWnd* item = main->m_dlgRotate.GetDlgItem(id);
    return item ? qobject_cast<T*>(item->GetSafeHwnd()) : nullptr;
  }
  void Click(int id) const {
    QWidget* w = main->m_dlgRotate.GetDlgItem(id)->GetSafeHwnd();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  // Types `angle` into the box and clicks Rotate.
  void RotateBy(const char* angle, int direction) const {
    // Sets the whole text at once, so empty and malformed texts go in as readily as numbers.
    // Direction 0 is clockwise and 1 anticlockwise, the same values as m_nDirection.
    Angle()->setText(QString::fromLatin1(angle));
    Click(direction == 0 ? res::IDC_CLOCKWISE : res::IDC_ANTICLOCKWISE);
    Click(res::IDC_ROTATE);
  }
  // The picture from the last load, rotation or restore, or null.
  const PixelSurface* Current() const {
    // The pointer leads to the document's own picture, so it is asked for again after each change
    // and not kept across a rotation or a restore.
    return main->m_document.GetGraphBitmap() != kNoPicture ? &main->m_document.GetPicture()
                                                           : nullptr;
  }
  // Reads the file again at each call without going through the document. A test that deletes the
  // file must call it before the deletion.
  PixelSurface FilePixels() const { return LoadPictureFile(path.toStdString()).pixels; }
  // Sets the origin with a click in the graph window: step 1 becomes 2.
  void ClickGraph() const {
    // The point is fixed, and one test checks that the origin's X text becomes "40". The graph
    // window takes the click while the rotate dialog is open too.
    QWidget* g = main->m_dlgGraph.GetSafeHwnd();
    QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(40, 40));
  }

  // Members are destroyed in reverse order, so the window goes before the temporary directory and
  // the application object goes last.
  CWinApp app;
  QTemporaryDir dir;
  QString path;
  std::unique_ptr<MainWindow> main;
};

// Nothing has been opened, so there is not even a file name, and the command itself refuses.
// Messages are recorded as title, bar and text.
TEST_F(RotateDialogTest, WithNoPictureOpenedTheMenuCommandRefuses) {
  test::ModalAnswerer answers;
  EXPECT_FALSE(RunDialog([](CRotateDlg&) { ADD_FAILURE() << "the dialog opened"; }));
  EXPECT_EQ(answers.Messages(), std::vector<std::string>{"No Graph|No Graph loaded!"});
}

// Turning by zero still installs a new picture with its own handle, although its pixels equal the
// file's. The click in the graph window beforehand raises the step to 2, so that the restart to 1
// can be seen.
TEST_F(RotateDialogTest, TheFirstOpeningShowsZeroClockwiseAndRotatesToAnExactCopy) {
  Open(path);
  const PixelSurface file = FilePixels();
  ClickGraph();
  ASSERT_EQ(main->m_calibration.m_nStep, 2);
  PictureHandle before = main->m_document.GetGraphBitmap();
  ASSERT_TRUE(RunDialog([&](CRotateDlg& dlg) {
    QWidget* w = dlg.GetSafeHwnd();
    EXPECT_EQ(w->windowTitle(), "Rotate Graph");
    EXPECT_EQ(Angle()->text(), "0");
    EXPECT_TRUE(Radio(res::IDC_CLOCKWISE)->isChecked());
    EXPECT_FALSE(Radio(res::IDC_ANTICLOCKWISE)->isChecked());
    QWidget* exit = dlg.GetDlgItem(IDOK)->GetSafeHwnd();
    EXPECT_EQ(QApplication::focusWidget(), exit);
    EXPECT_TRUE(qobject_cast<QPushButton*>(exit)->isDefault());
    EXPECT_FALSE(dlg.m_ctlProgress.IsWindowVisible());
    // Neither start value is an expected one, so a call that left them unset would fail the
    // checks.
    int lo = -1, hi = -1;
    dlg.m_ctlSpin.GetRange32(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 360);
    EXPECT_EQ(dlg.m_ctlSpin.GetBuddy(), Angle());
    // The up-down control sits inside the angle box's right edge.
    const QRect box = Angle()->geometry(),
                spin = dlg.GetDlgItem(res::IDC_ANGLE_SPIN)->GetSafeHwnd()->geometry();
    // QRect::right() is the last column inside the box, left + width - 1. A box at 10 that is 40
    // wide has its right at 49, and the up-down control must start at 50.
    EXPECT_EQ(spin.left(), box.right() + 1);
    EXPECT_EQ(spin.top(), box.top());
    // Tab visits Exit, the angle box, Rotate and Restore Graph; the radio buttons are skipped.
    std::vector<QWidget*> chain;
    // The focus chain is a ring, so the walk ends when the next widget is Exit again. The limit of
    // ten entries stops it if the ring should never lead back there.
    for (QWidget* c = exit; chain.size() < 10; c = c->nextInFocusChain()) {
      if (c->isVisible() && (c->focusPolicy() & Qt::TabFocus)) chain.push_back(c);
      if (c->nextInFocusChain() == exit) break;
    }
    const std::vector<QWidget*> want = {exit, Angle(), Widget<QWidget>(res::IDC_ROTATE),
                                        Widget<QWidget>(res::IDC_RESTORE_GRAPH)};
    EXPECT_EQ(chain, want);

    Click(res::IDC_ROTATE);
    EXPECT_TRUE(w->isVisible()) << "the dialog stays open";
  }));
  // The handle is compared as well as the pixels, because equal pixels alone would also be seen if
  // the button had done nothing.
  EXPECT_NE(main->m_document.GetGraphBitmap(), before);
  EXPECT_EQ(main->m_document.GetPictureHandle(), main->m_document.GetGraphBitmap());
  EXPECT_TRUE(SamePixels(Current(), file));
  EXPECT_EQ(main->m_document.GetPictureBitsPerPixel(), 32) << "the display's format";
  EXPECT_EQ(main->m_calibration.m_nStep, 1) << "the calibration restarts";
}

// These texts all pass as numbers and fail on the range: 1e999 overflows to infinity, and nan
// compares false with both limits. Texts that are not taken as numbers are covered by the next
// test, and there the box keeps its text.
TEST_F(RotateDialogTest, AnAngleOutOfRangeIsRefusedAndResetToZero) {
  Open(path);
  for (const char* text : {"360.5", "-1", "1e999", "nan", "-inf"}) {
    SCOPED_TRACE(text);
    PictureHandle before = main->m_document.GetGraphBitmap();
    // Raises the step from 1 to 2, so that a picture installed by mistake would show as a restart.
    // The Restart at the end of the turn puts it back to 1 for the next text.
    ClickGraph();
    test::ModalAnswerer answers;
    ASSERT_TRUE(RunDialog([&](CRotateDlg& dlg) {
      RotateBy(text, 1);
      EXPECT_EQ(Angle()->text(), "0");
      // Asks the dialog for its own focus widget, which it remembers even while another window is
      // active. The application's focus widget would depend on the activation.
      EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), Angle());
      EXPECT_EQ(dlg.m_dAngle, 0.0);
    }));
    const QString degrees =
        QString::fromUtf8("Degrees out of range|Please enter an angle between 0") + QChar(0x00B0) +
        " and 360" + QChar(0x00B0);
    EXPECT_EQ(answers.Messages(), std::vector<std::string>{degrees.toStdString()});
    EXPECT_EQ(main->m_document.GetGraphBitmap(), before);
    EXPECT_EQ(main->m_calibration.m_nStep, 2) << "nothing was installed";
    main->m_calibration.Restart();
  }
}

// The first four texts would convert to zero but do not begin with the digit 0, and the last has
// letters after its number. So "-0" is refused here as no number, while "-1" is refused for its
// range.
TEST_F(RotateDialogTest, TextThatIsNotANumberIsRefusedBeforeTheDirectionIsRead) {
  Open(path);
  for (const char* text : {"", "abc", "-0", ".0", "12abc"}) {
    SCOPED_TRACE(text);
    PictureHandle before = main->m_document.GetGraphBitmap();
    test::ModalAnswerer answers;
    ASSERT_TRUE(RunDialog([&](CRotateDlg& dlg) {
      RotateBy(text, 1);
      EXPECT_EQ(Angle()->text(), QString::fromLatin1(text)) << "left for the user to correct";
      EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), Angle());
      EXPECT_EQ(dlg.m_dAngle, 0.0);
      // RotateBy has clicked Anticlockwise, so a complete exchange would have stored 1. The 0
      // shows that the angle is read first and that a refusal ends the reading.
      EXPECT_EQ(dlg.m_nDirection, 0) << "the exchange stopped at the angle";
      // Exit reads the fields too, and stays open.
      Click(IDOK);
      EXPECT_TRUE(dlg.IsWindow());
    }));
    // The notice is titled with the executable's name. It is expected twice, once for Rotate and
    // once for Exit.
    const std::string notice = test::ExecutableBaseName().toStdString() + "|Please enter a number.";
    EXPECT_EQ(answers.Messages(), (std::vector<std::string>{notice, notice}));
    EXPECT_EQ(main->m_document.GetGraphBitmap(), before);
  }
}

// The angle goes to the core in radians, negated for clockwise: 12.5 clockwise is -(12.5 x pi /
// 180), about -0.218. Blanks around the number are accepted.
TEST_F(RotateDialogTest, AnglesAreUsedUnroundedWithTheSignOfTheirDirection) {
  Open(path);
  const PixelSurface file = FilePixels();
  struct Row {
    const char* text;
    int direction;
    double radians;
  };
  const Row rows[] = {
      {"12.5", 0, -(12.5 * 0.017453292519943295)},
      {"  12.5 ", 1, 12.5 * 0.017453292519943295},
      {"90", 1, 90 * 0.017453292519943295},
      {"360", 1, 360 * 0.017453292519943295},  // not a copy: the sine's residue moves pixels
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    // Rotations add up, so each row first restores the file's picture. Without that the second row
    // would turn the first row's result.
    ASSERT_TRUE(RunDialog([&](CRotateDlg& dlg) {
      Click(res::IDC_RESTORE_GRAPH);
      RotateBy(r.text, r.direction);
      EXPECT_EQ(dlg.m_nDirection, r.direction);
    }));
    EXPECT_TRUE(SamePixels(Current(), CoreRotation(file, r.radians)));
  }
  // The last row's picture is still the current one here.
  EXPECT_FALSE(SamePixels(Current(), file)) << "360 degrees";
  // 12.5 differs from both of its neighbours.
  const PixelSurface r12 = CoreRotation(file, -(12 * 0.017453292519943295));
  // In a picture this small, neighbouring angles could give the same pixels. These checks show
  // that 12, 12.5 and 13 degrees differ, so the first row would notice a rounded angle.
  const PixelSurface r125 = CoreRotation(file, -(12.5 * 0.017453292519943295));
  const PixelSurface r13 = CoreRotation(file, -(13 * 0.017453292519943295));
  EXPECT_FALSE(SamePixels(&r125, r12));
  EXPECT_FALSE(SamePixels(&r125, r13));
}

// The second turn starts from the first turn's result and not from the file. Two turns by 30
// degrees therefore differ from one by 60, both in pixels and in area.
TEST_F(RotateDialogTest, RotationsCompoundAndRestoreGraphBringsBackTheFile) {
  Open(path);
  const PixelSurface file = FilePixels();
  ASSERT_TRUE(RunDialog([&](CRotateDlg&) {
    RotateBy("30", 1);
    RotateBy("30", 1);
  }));
  const PixelSurface once = CoreRotation(file, 30 * 0.017453292519943295);
  const PixelSurface twice = CoreRotation(once, 30 * 0.017453292519943295);
  const PixelSurface sixty = CoreRotation(file, 60 * 0.017453292519943295);
  EXPECT_TRUE(SamePixels(Current(), twice));
  EXPECT_FALSE(SamePixels(Current(), sixty));
  // Each turn encloses the whole picture it is given, including the corners the turn before had
  // added.
  EXPECT_GT(Current()->Width() * Current()->Height(), sixty.Width() * sixty.Height())
      << "the picture grows";

  // Moves the step on to 2, so that the restart made by the restore is visible.
  ClickGraph();
  ASSERT_TRUE(RunDialog([&](CRotateDlg& dlg) {
    EXPECT_EQ(Angle()->text(), "30") << "kept from the last opening";
    EXPECT_TRUE(Radio(res::IDC_ANTICLOCKWISE)->isChecked());
    Angle()->setText("45");
    Click(res::IDC_RESTORE_GRAPH);
    EXPECT_EQ(Angle()->text(), "45") << "the fields are not read or changed";
    // 45 stands in the box, but Restore Graph does not read it, so the value from the last
    // rotation remains.
    EXPECT_EQ(dlg.m_dAngle, 30.0);
  }));
  EXPECT_TRUE(SamePixels(Current(), file));
  EXPECT_EQ(main->m_calibration.m_nStep, 1);
}

// One answerer serves both clicks, and its answer is switched between them while the dialog stays
// open. The first click must leave the picture and the step alone, and the second must replace
// both.
TEST_F(RotateDialogTest, ARestoreOfALargePictureAsksFirstAndANoKeepsEverything) {
  Open(path);
  // The picture takes 9 x 6 x 4 = 216 bytes and the threshold is 215, so it is over by a single
  // byte.
  main->largePictureBytes = 9 * 6 * 4 - 1;
  const PixelSurface turned = CoreRotation(FilePixels(), -(90 * kRadiansPerDegree));
  test::ModalAnswerer answers;
  answers.answerNo = true;
  ASSERT_TRUE(RunDialog([&](CRotateDlg&) {
    RotateBy("90", 0);
    // The rotation has put the step back to 1. This click makes it 2, which tells a refused
    // restore from one that was carried out.
    ClickGraph();
    Click(res::IDC_RESTORE_GRAPH);
    EXPECT_TRUE(SamePixels(Current(), turned)) << "No: the rotated picture stays";
    EXPECT_EQ(main->m_calibration.m_nStep, 2) << "and so does the calibration";
    answers.answerNo = false;
    Click(res::IDC_RESTORE_GRAPH);
    EXPECT_TRUE(SamePixels(Current(), FilePixels())) << "Yes: the file's picture";
    EXPECT_EQ(main->m_calibration.m_nStep, 1);
  }));
  const std::string question = "Restore Graph|\"" + path.toStdString() +
                               "\" holds a 9 x 6 picture, which takes 216 bytes of memory. "
                               "Open it?";
  // Just the two questions of the restore: the rotation in between asked nothing.
  EXPECT_EQ(answers.Messages(), (std::vector<std::string>{question, question}));
  EXPECT_EQ(answers.Seen()[0].owner, "Rotate Graph") << "owned by the dialog";
}

TEST_F(RotateDialogTest, RestoreGraphBringsBackThePictureAsPasted) {
  QImage image(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) image.setPixel(x, y, qRgb(40 * x, 90 * y, 200));
  QApplication::clipboard()->setImage(image);
  main->OnPasteGraph();
  QApplication::clipboard()->clear();  // the restore reads the kept pixels, not the clipboard
  // Copied now, because the rotation replaces the document's picture.
  PixelSurface pasted = Copy(main->m_document.GetPicture());
  // Checks the last pixel's channels one by one: 40 x 2 = 80, 90 x 1 = 90, and 200. They all
  // differ, so swapped channels would fail.
  ASSERT_EQ(pasted.GetPixel(2, 1), MakeColor(80, 90, 200));
  ASSERT_TRUE(RunDialog([&](CRotateDlg&) {
    RotateBy("30", 1);
    EXPECT_FALSE(SamePixels(Current(), pasted));
    Click(res::IDC_RESTORE_GRAPH);
  }));
  EXPECT_TRUE(SamePixels(Current(), pasted));
  EXPECT_EQ(main->m_document.GetFileName(), "");
  EXPECT_EQ(main->m_calibration.m_nStep, 1);
}

// Enter closes through Exit, which stores the fields, so 45 and anticlockwise last into the next
// opening. Escape closes without storing, so the 50 typed there is lost.
TEST_F(RotateDialogTest, EnterInTheAngleBoxPressesExitAndEscapeKeepsTheLastValues) {
  Open(path);
  PictureHandle before = main->m_document.GetGraphBitmap();
  ASSERT_TRUE(RunDialog([&](CRotateDlg&) {
    Angle()->setFocus();
    Angle()->setText("45");
    QTest::keyClick(Angle(), Qt::Key_A, Qt::AltModifier);  // "Rotate &Anticlockwise"
    // The radio button may react only after further events have run, so the test waits for it.
    // Pressing Enter too early would store the old direction.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Radio(res::IDC_ANTICLOCKWISE)->isChecked(); },
                                test::kWindowSystemWait));
    QTest::keyClick(Angle(), Qt::Key_Return);
  }));
  EXPECT_EQ(main->m_dlgRotate.m_dAngle, 45.0);
  EXPECT_EQ(main->m_dlgRotate.m_nDirection, 1);
  EXPECT_EQ(main->m_document.GetGraphBitmap(), before) << "Enter does not rotate";

  ASSERT_TRUE(RunDialog([&](CRotateDlg&) {
    EXPECT_EQ(Angle()->text(), "45");
    EXPECT_TRUE(Radio(res::IDC_ANTICLOCKWISE)->isChecked());
    Angle()->setText("50");
    QTest::keyClick(Angle(), Qt::Key_Escape);
  }));
  EXPECT_EQ(main->m_dlgRotate.m_dAngle, 45.0) << "Escape reads nothing";
}

// The text is cut to whole degrees and brought into 0 to 360 before the step is made. 12.5 counts
// as 12 and goes to 13 or 11, 400 counts as 360 and goes down to 359, and -7 counts as 0 and goes
// up to 1. 1e999 ends at 0 and not at 359, so it is not taken as a number past the range.
TEST_F(RotateDialogTest, TheUpDownArrowsStepWholeDegreesAndStopAtZeroAnd360) {
  Open(path);
  ASSERT_TRUE(RunDialog([&](CRotateDlg& dlg) {
    struct Row {
      const char* text;
      Qt::Key key;
      int times;
      const char* want;
    };
    const Row rows[] = {
        {"0", Qt::Key_Up, 2, "2"},       {"359", Qt::Key_Up, 3, "360"},
        {"1", Qt::Key_Down, 3, "0"},     {"12.5", Qt::Key_Up, 1, "13"},
        {"12.5", Qt::Key_Down, 1, "11"}, {"400", Qt::Key_Down, 1, "359"},
        {"-7", Qt::Key_Up, 1, "1"},      {"abc", Qt::Key_Up, 1, "1"},
        {"1e999", Qt::Key_Down, 1, "0"},
    };
    Angle()->setFocus();
    for (const Row& r : rows) {
      SCOPED_TRACE(r.text);
      // Clears the position left by the row before, so that a text without a number does not
      // continue from it. The row's text goes in afterwards, since the arrows are to start from
      // that.
      dlg.m_ctlSpin.SetPos32(0);
      Angle()->setText(QString::fromLatin1(r.text));
      for (int i = 0; i < r.times; ++i) QTest::keyClick(Angle(), r.key);
      EXPECT_EQ(Angle()->text(), r.want);
    }
    // The arrows themselves, by the mouse.
    Angle()->setText("358");
    // The first button found steps up and the second down. From 358, three clicks give 359, 360
    // and 360 again, and one click down gives 359.
    const auto arrows =
        dlg.GetDlgItem(res::IDC_ANGLE_SPIN)->GetSafeHwnd()->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(arrows[0], Qt::LeftButton);
    EXPECT_EQ(Angle()->text(), "360");
    QTest::mouseClick(arrows[1], Qt::LeftButton);
    EXPECT_EQ(Angle()->text(), "359");
  }));
}

// Records the calls and passes them on to the dialog's bar, checking the bar and the cursor
// as the rotation runs. With `slow`, every eighth row takes a millisecond longer, as a big
// picture's rows would.
struct Recorder final : IRotationProgress {
  // Keeps a reference to the dialog's bar, so a recorder may not outlive the open dialog.
  explicit Recorder(CProgressCtrl& bar) : bar(bar), real(bar) {}
  void SetRange(int lo, int hi) override {
    calls.push_back("range " + std::to_string(lo) + " " + std::to_string(hi));
    real.SetRange(lo, hi);
  }
  void Show() override {
    calls.push_back("show");
    // The real receiver is called before the visibility is read, so the flag holds what the bar
    // did and not only that it was told to show.
    real.Show();
    shownVisible = bar.IsWindowVisible();
  }
  void SetPos(int pos) override {
    // The counter moves by one at each call, whatever the position was. After 0, 1, 3 the 3 is
    // noted against an expected 2, and a following 4 is noted against 3, so one skipped row marks
    // all later ones.
    if (pos != next++) calls.push_back("out of order " + std::to_string(pos));
    real.SetPos(pos);
    if (slow && pos % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Hide() override {
    // Notes how many positions came before the bar was hidden. This one entry stands for thousands
    // of calls and keeps the expected list at four lines.
    calls.push_back("positions " + std::to_string(next));
    calls.push_back("hide");
    real.Hide();
  }
  CProgressCtrl& bar;
  CProgressBarReceiver real;
  std::vector<std::string> calls;
  int next = 0;
  bool shownVisible = false;
  bool slow = false;
};

// The value the bar shows at each of its paints, and whether the wait cursor was up at each.
struct PaintWatch : QObject {
  // The watch sees each event before the bar does. QObject's destructor takes the filter off
  // again.
  explicit PaintWatch(QProgressBar* bar) : bar(bar) { bar->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    // Returning false, here and below, lets the event go on to the bar, so watching does not stop
    // the painting.
    if (e->type() != QEvent::Paint) return false;
    values.push_back(bar->value());
    const QCursor* cursor = QApplication::overrideCursor();
    // The flag stays set once a single paint has come without the wait cursor, until the test
    // clears it.
    if (!cursor || cursor->shape() != Qt::WaitCursor) waitCursorMissing = true;
    return false;
  }
  QProgressBar* bar;
  std::vector<int> values;
  bool waitCursorMissing = false;
};

// The first run calls the document directly with the recorder, to check the calls and the paints.
// The second goes through the Rotate button, to check the wait cursor and the state the bar is
// left in. Both turn the same picture by the same angle, so one expected picture and one row count
// serve both.
TEST_F(RotateDialogTest, TheProgressBarTakesEveryRowInOrderAndMovesOnScreen) {
  // A tall picture: many more rows than the bar has pixels.
  PixelSurface tall = PixelSurface::Allocate(300, 2000);
  // Multiplying the index scatters the colours, so neighbouring pixels hardly ever match. The mask
  // keeps the low 24 bits, the range of a colour.
  for (std::size_t i = 0; i < tall.PixelCount(); ++i)
    tall.Data()[i] = static_cast<COLORREF>(i * 2654435761u) & 0xFFFFFF;
  const PixelSurface expected = CoreRotation(tall, 10 * 0.017453292519943295);
  // The file is opened first so that the document has a file name, and then the tall picture takes
  // the place of its pixels.
  main->m_document.OpenGraph(path.toStdString());
  main->m_document.InstallGraphBitmap(Copy(tall), 32);
  // The height after the turn, about 2000 x cos 10 + 300 x sin 10, or some 2022 rows. Positions
  // are reported for the rows of the rotated picture and not of the source.
  const int rows = expected.Height();

  ASSERT_TRUE(RunDialog([&](CRotateDlg& dlg) {
    Recorder recorder(dlg.m_ctlProgress);
    recorder.slow = true;
    auto* bar = qobject_cast<QProgressBar*>(dlg.m_ctlProgress.GetSafeHwnd());
    PaintWatch watch(bar);
    EXPECT_EQ(main->m_document.RotateGraph(10 * 0.017453292519943295,
                                           RotateDirection::Anticlockwise, recorder),
              RotateStatus::Ok);
    EXPECT_TRUE(SamePixels(Current(), expected));
    // The direct run has replaced the picture. Without the tall one put back, the button would
    // turn the result once more, and neither the row count nor the expected pixels would fit.
    main->m_document.InstallGraphBitmap(Copy(tall), 32);
    const std::vector<std::string> want = {"range 0 " + std::to_string(rows), "show",
                                           "positions " + std::to_string(rows), "hide"};
    EXPECT_EQ(recorder.calls, want);
    EXPECT_TRUE(recorder.shownVisible);
    // Painted while the rotation held the event loop, moving on at each paint, and far less
    // often than once a row.
    EXPECT_GE(watch.values.size(), 5u);
    // A repaint is worth making only when the filled part grows by a pixel, so the bar's width
    // limits the paints, with two to spare.
    EXPECT_LE(watch.values.size(), static_cast<std::size_t>(bar->width()) + 2);
    // Looks for a neighbouring pair whose first value is not below its second. Reaching the end
    // means that the values strictly increase.
    EXPECT_EQ(
        std::adjacent_find(watch.values.begin(), watch.values.end(), std::greater_equal<int>()),
        watch.values.end())
        << "each paint shows a later row";
    // With some 2022 rows, the first paint must come before about row 505 and the last after about
    // row 1011, so the paints are spread over the run.
    EXPECT_LT(watch.values.front(), rows / 4);
    EXPECT_GT(watch.values.back(), rows / 2);

    // The real button: the bar starts empty again and ends hidden at the last row.
    watch.values.clear();
    watch.waitCursorMissing = false;
    RotateBy("10", 1);
    ASSERT_FALSE(watch.values.empty());
    EXPECT_FALSE(watch.waitCursorMissing) << "the wait cursor is up while the rotation runs";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor ends";
    // The run before left the bar near its end, so a first paint at 0 shows that it was reset
    // before it was shown.
    EXPECT_EQ(watch.values.front(), 0);
    EXPECT_FALSE(dlg.m_ctlProgress.IsWindowVisible());
    // Positions run from 0 to rows - 1 while the range ends at rows, so the bar stops one short of
    // its maximum. The control's position and the widget's value must agree on that.
    EXPECT_EQ(dlg.m_ctlProgress.GetPos(), rows - 1);
    EXPECT_EQ(qobject_cast<QProgressBar*>(dlg.m_ctlProgress.GetSafeHwnd())->value(), rows - 1);
    int lo = -1, hi = -1;
    dlg.m_ctlProgress.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, rows);
  }));
  EXPECT_TRUE(SamePixels(Current(), expected));
}

// The dialog opens here, unlike with nothing opened at all, because the failed load has left a
// file name. The refusal then comes from the Rotate button.
TEST_F(RotateDialogTest, WithoutAPictureRotateSaysSoAndChangesNothing) {
  // A file that does not load leaves a file name and no picture.
  Open(dir.filePath("missing.bmp"));
  ASSERT_EQ(main->m_document.GetGraphBitmap(), kNoPicture);
  ClickGraph();
  // Taken as it stands after the click, since the test only asks that the refused rotation does
  // not change it.
  const int step = main->m_calibration.m_nStep;
  {
    test::ModalAnswerer answers;
    ASSERT_TRUE(RunDialog([&](CRotateDlg& dlg) {
      RotateBy("30", 0);
      EXPECT_FALSE(dlg.m_ctlProgress.IsWindowVisible());
    }));
    EXPECT_EQ(answers.Messages(), std::vector<std::string>{"No Graph|No Graph loaded!"});
    EXPECT_EQ(main->m_calibration.m_nStep, step);
  }
}

TEST_F(RotateDialogTest, ARestoreWhoseFileHasGoneSaysSoAndKeepsThePictureAndTheCalibration) {
  Open(path);
  // Computed before the file is removed, because FilePixels reads it from the disk.
  const PixelSurface turned = CoreRotation(FilePixels(), -(90 * kRadiansPerDegree));
  ASSERT_TRUE(QFile::remove(path));
  test::ModalAnswerer answers;
  ASSERT_TRUE(RunDialog([&](CRotateDlg&) {
    RotateBy("90", 0);
    ClickGraph();
    // The handle is compared besides the pixels, so that a reinstalled copy of the same picture
    // would be noticed too.
    const PictureHandle rotated = main->m_document.GetGraphBitmap();
    Click(res::IDC_RESTORE_GRAPH);
    EXPECT_EQ(main->m_document.GetGraphBitmap(), rotated);
    EXPECT_TRUE(SamePixels(Current(), turned)) << "the rotated picture stays";
    EXPECT_EQ(main->m_calibration.m_nStep, 2) << "and so does the calibration";
    EXPECT_EQ(main->m_calibration.m_strOriginX, "40");
    RotateBy("90", 1);
  }));
  EXPECT_EQ(answers.Messages(),
            std::vector<std::string>{"Restore Graph|Cannot open \"" + path.toStdString() +
                                     "\".\nThe file does not exist or cannot be read."});
  EXPECT_EQ(answers.Seen()[0].owner, "Rotate Graph") << "owned by the dialog";
  // Expected as the two turns one after the other, each through the core, and not as the file's
  // own pixels.
  EXPECT_TRUE(SamePixels(Current(), CoreRotation(turned, 90 * kRadiansPerDegree)))
      << "the kept picture turns on";
}

TEST_F(RotateDialogTest, ARotatedPictureTooLargeForMemoryKeepsThePictureAndTheCalibration) {
  // A line of the longest side accepted: turned by 45 degrees it would need terabytes.
  PixelSurface line = PixelSurface::Allocate(PixelSurface::kMaxSide, 1);
  ASSERT_FALSE(line.IsNull());
  std::fill(line.Data(), line.Data() + line.PixelCount(), 0x123456);
  main->m_document.OpenGraph(path.toStdString());
  main->m_document.InstallGraphBitmap(std::move(line), 32);
  PictureHandle before = main->m_document.GetGraphBitmap();
  ClickGraph();
  ASSERT_EQ(main->m_calibration.m_nStep, 2);
  test::ModalAnswerer answers;
  ASSERT_TRUE(RunDialog([&](CRotateDlg& dlg) {
    RotateBy("45", 0);
    EXPECT_FALSE(dlg.m_ctlProgress.IsWindowVisible());
  }));
  EXPECT_EQ(answers.Messages(),
            std::vector<std::string>{
                "Rotate Graph|The rotated picture is too large for the available memory."});
  EXPECT_EQ(main->m_document.GetGraphBitmap(), before);
  // Both ways of asking for the picture must still give the old handle, so the failed rotation has
  // replaced nothing.
  EXPECT_EQ(main->m_document.GetPictureHandle(), before);
  EXPECT_EQ(main->m_calibration.m_nStep, 2);
}

// While the dialog is open, a file drop, a click on the Open button and Enter must all do nothing
// in the main window, yet a click in the graph window still sets the origin.
TEST_F(RotateDialogTest, TheMainWindowIsHeldBackWhileTheGraphWindowStaysUsable) {
  Open(path);
  const QString other = dir.filePath("other.bmp");
  ASSERT_TRUE(test::WriteBmp24(other.toStdString(), 3, 2, Distinct));
  test::ModalAnswerer answers;
  ASSERT_TRUE(RunDialog([&](CRotateDlg& dlg) {
    for (CWnd* window : {static_cast<CWnd*>(main.get()), static_cast<CWnd*>(&main->m_dlgGraph)})
      EXPECT_FALSE(test::SendFileDrop(window->GetSafeHwnd(), {other})) << "drops open nothing";
    EXPECT_EQ(main->m_document.GetFileName(), path.toStdString());
    QWidget* open = main->GetDlgItem(res::IDC_OPEN_GRAPH)->GetSafeHwnd();
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    QTest::keyClick(main->GetSafeHwnd(), Qt::Key_Return);
    // Lets anything the click or the key had posted run now, so that an Open dialog appearing late
    // would still be counted.
    ASSERT_TRUE(test::RunPostedEvents());
    EXPECT_EQ(answers.Count(), 0u) << "the Open dialog did not open";
    EXPECT_TRUE(dlg.IsWindow());
    ClickGraph();
    EXPECT_EQ(main->m_calibration.m_nStep, 2) << "the graph window took the click";
  }));
  // Released again afterwards.
  QWidget* exit = main->GetDlgItem(res::IDC_EXIT)->GetSafeHwnd();
  QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
  EXPECT_FALSE(main->GetSafeHwnd()->isVisible()) << "Exit of the main window works again";
}

// A refused axis text in the main window is refused once, when the dialog takes the focus from
// it: the main window, held back, does not get the activation back after that notice or after a
// notice inside the dialog, so its edit does not lose the focus again and again.
TEST_F(RotateDialogTest, ARefusedAxisTextIsRefusedOnceWhileTheDialogShowsItsOwnNotices) {
  Open(path);
  auto* edit = qobject_cast<QLineEdit*>(main->GetDlgItem(res::IDC_YMIN)->GetSafeHwnd());
  const std::string refused = test::ExecutableBaseName().toStdString() + "|Please enter a number.";
  const QString degrees =
      QString::fromUtf8("Degrees out of range|Please enter an angle between 0") + QChar(0x00B0) +
      " and 360" + QChar(0x00B0);
  // Pairs each angle text with the notice the dialog gives for it: two refused for their range and
  // one, the empty text, as no number.
  const struct {
    const char* angle;
    std::string notice;
  } cases[] = {{"360.5", degrees.toStdString()}, {"nan", degrees.toStdString()}, {"", refused}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    main->GetSafeHwnd()->activateWindow();
    ASSERT_TRUE(test::WaitUntilActive(main->GetSafeHwnd()));
    edit->setFocus(Qt::TabFocusReason);
    // A text the axis edit refuses. It stays in place while the dialog opens, so the loss of the
    // focus brings the first notice before the body runs.
    edit->setText("-0");
    test::ModalAnswerer answers;
    ASSERT_TRUE(RunDialog([&](CRotateDlg& dlg) {
      EXPECT_EQ(QApplication::activeWindow(), dlg.GetSafeHwnd()) << "after the first notice";
      RotateBy(c.angle, 0);
      EXPECT_TRUE(test::WaitUntilActive(dlg.GetSafeHwnd())) << "after the dialog's notice";
      // As a window manager does when a box over the main window closes.
      main->GetSafeHwnd()->activateWindow();
      EXPECT_TRUE(test::WaitUntilActive(dlg.GetSafeHwnd())) << "the dialog takes it on";
    }));
    // The main window active again, after the dialog: no focus change is left to come.
    ASSERT_TRUE(test::WaitUntilActive(main->GetSafeHwnd()));
    // Exactly two notices in this order. A focus that went back and forth would add more of the
    // first kind.
    EXPECT_EQ(answers.Messages(), (std::vector<std::string>{refused, c.notice}));
    EXPECT_EQ(main->GetSafeHwnd()->focusWidget(), edit) << "left for the user to correct";
  }
}

// When the focus comes back to an axis edit with the held-back main window's activation, only
// the activation going on to the dialog undoes it without a word; a loss of any other kind is
// the user's and checks the text (a window manager may leave the held-back window active).
TEST_F(RotateDialogTest, OnlyTheActivationGoingOnUndoesAHeldBackFocusSilently) {
  Open(path);
  auto* edit = qobject_cast<QLineEdit*>(main->GetDlgItem(res::IDC_YMIN)->GetSafeHwnd());
  main->GetSafeHwnd()->activateWindow();
  ASSERT_TRUE(test::WaitUntilActive(main->GetSafeHwnd()));
  edit->setFocus(Qt::TabFocusReason);
  test::ModalAnswerer answers;
  ASSERT_TRUE(RunDialog([&](CRotateDlg&) {
    // Typed only once the dialog is open. Set earlier, the text would be refused as the opening
    // took the focus, and that notice would spoil the count.
    edit->setText("-0");
    // Sends the event straight to the edit without moving the real focus, so the edit sees exactly
    // the type and reason given here.
    const auto send = [edit](QEvent::Type type, Qt::FocusReason reason) {
      QFocusEvent e(type, reason);
      QApplication::sendEvent(edit, &e);
    };
    send(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    send(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(answers.Messages().empty()) << "the activation going on tells nothing";
    // The same return of the focus as before, but now it is lost by the mouse. This pair alone
    // brings the one notice expected below.
    send(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    send(QEvent::FocusOut, Qt::MouseFocusReason);
  }));
  EXPECT_EQ(answers.Messages(), (std::vector<std::string>{test::ExecutableBaseName().toStdString() +
                                                          "|Please enter a number."}));
}

// As the program runs: the application runs the main window modally, and the rotate dialog
// opens from the menu over it; the graph window still takes clicks.
TEST(RotateDialogInTheProgram, RotatesUnderTheModalMainWindow) {
  QTemporaryDir dir;
  const QString path = dir.filePath("chart.bmp");
  ASSERT_TRUE(test::WriteBmp24(path.toStdString(), 9, 6, Distinct));
  CDigitizerApp app;
  bool rotated = false;
  // The main window exists only while InitInstance runs, and that call blocks until the window
  // closes. A zero timer set beforehand runs inside its event loop.
  QTimer::singleShot(0, [&] {
    auto* main = dynamic_cast<CDigitizerDlg*>(AfxGetMainWnd());
    ASSERT_NE(main, nullptr);
    main->m_document.OpenGraph(path.toStdString());
    // Set before the dialog opens, so that the angle box shows 90 without typing. The direction is
    // left at its initial clockwise, hence the negative angle in the expected picture.
    main->m_dlgRotate.m_dAngle = 90;
    main->m_document.RestoreGraph();
    // Must be computed before the rotation, which replaces the picture it is made from.
    const PixelSurface expected =
        CoreRotation(main->m_document.GetPicture(), -(90 * 0.017453292519943295));
    // Queued before the command below, which blocks in the dialog's own loop, where this then
    // runs. The enclosing function is still waiting in that command, so its locals, `expected`
    // among them, can be used by reference.
    QTimer::singleShot(0, [&, main] {
      CRotateDlg& dlg = main->m_dlgRotate;
      ASSERT_TRUE(dlg.IsWindow());
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.GetSafeHwnd(), test::kWindowSystemWait));
      QWidget* rotate = dlg.GetDlgItem(res::IDC_ROTATE)->GetSafeHwnd();
      QTest::mouseClick(rotate, Qt::LeftButton, {}, rotate->rect().center());
      rotated = SamePixels(&main->m_document.GetPicture(), expected);
      QTest::mouseClick(main->m_dlgGraph.GetSafeHwnd(), Qt::LeftButton, {}, QPoint(40, 40));
      EXPECT_EQ(main->m_calibration.m_nStep, 2) << "the graph window took the click";
      QWidget* exit = dlg.GetDlgItem(IDOK)->GetSafeHwnd();
      QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
      EXPECT_FALSE(dlg.IsWindowVisible()) << "Exit ends the dialog";
      // Ends the main window's modal run as well. Without it InitInstance would not return.
      main->EndDialog(IDOK);
    });
    main->OnCommand(res::ID_GRAPH_ROTATE, 0, false);
  });
  // InitInstance runs the whole program and returns false once the main window has closed, so the
  // checks after it see the finished run.
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(rotated);
  EXPECT_EQ(test::VisibleTopLevelCount(), 0);
}

// Every notice of the dialog, over the modal main window, comes back to the dialog: refused
// angles and texts, and a restore whose file has gone. The dialog answers afterwards each time.
TEST(RotateDialogInTheProgram, EveryNoticeReturnsToTheDialog) {
  QTemporaryDir dir;
  const QString path = dir.filePath("chart.bmp");
  ASSERT_TRUE(test::WriteBmp24(path.toStdString(), 9, 6, Distinct));
  const std::string degrees =
      (QString::fromUtf8("Degrees out of range|Please enter an angle between 0") + QChar(0x00B0) +
       " and 360" + QChar(0x00B0))
          .toStdString();
  const std::string refused = test::ExecutableBaseName().toStdString() + "|Please enter a number.";
  CDigitizerApp app;
  test::ModalAnswerer answers;
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* main = dynamic_cast<CDigitizerDlg*>(AfxGetMainWnd());
    ASSERT_NE(main, nullptr);
    main->m_document.OpenGraph(path.toStdString());
    QTimer::singleShot(0, [&, main] {
      CRotateDlg& dlg = main->m_dlgRotate;
      ASSERT_TRUE(dlg.IsWindow());
      auto* angle = qobject_cast<QLineEdit*>(dlg.GetDlgItem(res::IDC_ANGLE)->GetSafeHwnd());
      const auto click = [&](int id) {
        QWidget* button = dlg.GetDlgItem(id)->GetSafeHwnd();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
      };
      // Three texts refused for their range and one that is no number, in the order of the notices
      // expected at the end. After each, the dialog must be open and active again before the next
      // text goes in.
      for (const char* text : {"361", "-5", "nan", "abc"}) {
        angle->setText(QString::fromLatin1(text));
        click(res::IDC_ROTATE);
        EXPECT_TRUE(dlg.IsWindow()) << text;
        EXPECT_TRUE(test::WaitUntilActive(dlg.GetSafeHwnd())) << text;
      }
      ASSERT_TRUE(QFile::remove(path));
      click(res::IDC_RESTORE_GRAPH);
      EXPECT_TRUE(test::WaitUntilActive(dlg.GetSafeHwnd()));
      angle->setText("90");
      click(res::IDC_ROTATE);
      // The file is 9 wide and 6 high, so a quarter turn makes the picture 6 wide. The failed
      // restore has left it there to be turned.
      EXPECT_EQ(main->m_document.GetPicture().Width(), 6) << "the kept picture turns";
      click(IDOK);
      // The dialog's modal loop is still running around this function, so the test asks whether
      // the window is visible and not whether it exists.
      ran = !dlg.IsWindowVisible();
      main->EndDialog(IDOK);
    });
    main->OnCommand(res::ID_GRAPH_ROTATE, 0, false);
  });
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(ran);
  // Five notices for six clicks before Exit: the last rotation succeeds and adds none.
  EXPECT_EQ(answers.Messages(),
            (std::vector<std::string>{degrees, degrees, degrees, refused,
                                      "Restore Graph|Cannot open \"" + path.toStdString() +
                                          "\".\nThe file does not exist or cannot be read."}));
}

}  // namespace
}  // namespace plotmeter
