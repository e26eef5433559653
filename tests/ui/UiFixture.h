// The main window with its graph window, created as the application creates them, plus the
// helpers to drive them as a user would: the Open dialog answered with a file, clicks and moves
// in the graph window, typing into the axis edits.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "Dc.h"
#include "DigitizerDlg.h"
#include "FakeMemory.h"
#include "GuiTest.h"
#include "Resources.h"

namespace plotmeter {

inline std::ostream& operator<<(std::ostream& out, const CRect& r) {
  return out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

namespace test {

// Colours of the test pictures, 0x00BBGGRR.
constexpr COLORREF kPictureColour = 0x00C0FFFF;  // pale yellow
constexpr COLORREF kOtherColour = 0x00C0FFC0;    // pale green
constexpr COLORREF kBlue = 0x00FF0000;
constexpr COLORREF kRed = 0x000000FF;

// What the main window takes from the system, made before it: its pixel memory (the system's
// until a test fixes the figures or arms a fault) and the observer of its file reads.
struct WindowSeams {
  test::FakePixelMemory memory;
  test::ReadHook reads;
};

// The main window with a large-picture threshold a test may choose instead of the machine's,
// and its seams.
class MainWindow final : public WindowSeams, public CDigitizerDlg {
 public:
  MainWindow() : CDigitizerDlg(nullptr, memory, &reads) {}
  std::uint64_t LargePictureBytes() const override {
    return largePictureBytes ? *largePictureBytes : CDigitizerDlg::LargePictureBytes();
  }
  std::optional<std::uint64_t> largePictureBytes;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    app.m_pMainWnd = &dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    main = dlg.GetSafeHwnd();
    graph = dlg.m_dlgGraph.GetSafeHwnd();
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, test::kWindowSystemWait));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graph, test::kWindowSystemWait));
    // A graph window of a known size, whatever the screen: no picture yet, so this only repaints.
    ASSERT_TRUE(Resize(graph, graphSize));
    Activate(main);
    picture = WritePicture("chart.bmp", 300, 200, kPictureColour);
  }

  void TearDown() override {
    dlg.DestroyWindow();
    EXPECT_EQ(VisibleTopLevelCount(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }

  // Triggers the menu item of command `id`, as a click on it does.
  void Choose(int id) {
    for (QAction* popup : main->findChild<QMenuBar*>()->actions())
      for (QAction* item : popup->menu()->actions())
        if (item->data().toInt() == id) return item->trigger();
    FAIL() << "no item " << id;
  }

  QString WritePicture(const char* name, int w, int h, COLORREF colour) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(WriteBmp24(path.toStdString(), w, h, [colour](int, int) { return colour; }));
    return path;
  }

  // Window rectangles, frames included.
  static CRect WindowRect(const CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r;
  }

  static void Activate(QWidget* w) { EXPECT_TRUE(::plotmeter::test::Activate(w)); }

  std::string Text(int id) const { return dlg.GetDlgItem(id)->GetWindowText(); }
  QLineEdit* Edit(int id) const {
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id)->GetSafeHwnd());
  }
  QPushButton* Button(int id) const {
    return qobject_cast<QPushButton*>(dlg.GetDlgItem(id)->GetSafeHwnd());
  }
  // Types `text` into axis edit `id` of the active main window and moves the focus on with Tab,
  // which takes the value.
  void TypeAxis(int id, const char* text) {
    Activate(main);
    QLineEdit* edit = Edit(id);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, test::kWindowSystemWait));
    edit->setText(QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Tab);
  }

  // The ten read-outs, in table order: origin, X maximum, Y maximum, current, values.
  std::vector<std::string> ReadOuts() const {
    std::vector<std::string> out;
    for (int id : {res::IDC_ORIGIN_X, res::IDC_ORIGIN_Y, res::IDC_XMAX_X, res::IDC_XMAX_Y,
                   res::IDC_YMAX_X, res::IDC_YMAX_Y, res::IDC_CURRENT_X, res::IDC_CURRENT_Y,
                   res::IDC_X_VALUE, res::IDC_Y_VALUE})
      out.push_back(Text(id));
    return out;
  }
  std::vector<std::string> Prompts() const {
    return {Text(res::IDC_MESSAGE1), Text(res::IDC_MESSAGE2)};
  }

  // Clicks "Open Graph" and answers the Open dialog with `path`. Returns the modal windows seen.
  std::vector<ModalSeen> Open(const QString& path) {
    ModalAnswerer answers({path});
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
    return answers.Seen();
  }

  void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(graph, button, {}, QPoint(x, y));
  }
  void Move(int x, int y) { MovePointer(graph, QPoint(x, y)); }

  // The graph window's pixel on its screen surface, once pending repaints are done.
  COLORREF Pixel(int x, int y) {
    dlg.m_dlgGraph.UpdateWindow();
    CClientDC dc(&dlg.m_dlgGraph);
    return dc.GetPixel(x, y);
  }
  // Whether the 17-pixel cross of `colour` centred on (x, y) is on the surface.
  bool CrossAt(int x, int y, COLORREF colour) {
    for (int i = 0; i < 16; ++i)
      if (Pixel(x - 8 + i, y - 8 + i) != colour || Pixel(x + 8 - i, y - 8 + i) != colour)
        return false;
    return true;
  }

  // The full calibration of the level example: origin (100, 300), X maximum (400, 300),
  // Y maximum (100, 50).
  void Calibrate() {
    Click(100, 300);
    Click(400, 300);
    Click(100, 50);
  }

  CWinApp app;
  MainWindow dlg;
  QTemporaryDir dir;
  QWidget* main = nullptr;
  QWidget* graph = nullptr;
  QSize graphSize{600, 450};  // the graph window's size once set up
  QString picture;
};

}  // namespace test
}  // namespace plotmeter
