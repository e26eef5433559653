// Start and end of the program, and the About box from both of its places.
#include <QLabel>
#include <QPushButton>
#include <cstdlib>

#include "AboutDlg.h"
#include "DigitizerApp.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

using AboutTest = UiTest;

// Opens the About box with `open` and checks it from inside its modal loop, then presses OK.
void ExpectAboutBox(QWidget* owner, const std::function<void()>& open) {
  bool checked = false;
  QTimer::singleShot(0, [&] {
    QWidget* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == "About Plotmeter") box = w;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "About Plotmeter");
    EXPECT_EQ(box->parentWidget(), owner);
    // Centred over the main window, frames included once the window system has told them, but
    // not off the work area's left edge.
    const auto centred = [&] {
      const QRect a = box->frameGeometry(), o = owner->frameGeometry();
      const int idealLeft = o.x() + (o.width() - a.width()) / 2;
      return a.x() == std::max(idealLeft, GetWorkArea().left) &&
             std::abs(a.center().y() - o.center().y()) <= 1;
    };
    EXPECT_TRUE(QTest::qWaitFor(centred, test::kWindowSystemWait))
        << "box " << box->frameGeometry().x() << "," << box->frameGeometry().y() << " owner "
        << owner->frameGeometry().x() << "," << owner->frameGeometry().y();
    QStringList texts;
    for (QLabel* l : box->findChildren<QLabel*>())
      if (!l->text().isEmpty()) texts << l->text();
    EXPECT_EQ(texts, QStringList{"Plotmeter Version 1.0"});
    bool icon = false;
    for (QLabel* l : box->findChildren<QLabel*>()) icon = icon || !l->pixmap().isNull();
    EXPECT_TRUE(icon);
    auto* ok = box->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    checked = true;
    ok->click();
  });
  open();
  EXPECT_TRUE(checked);
}

TEST_F(AboutTest, FromTheHelpMenuAndTheSystemCommandChangingNothing) {
  Open(picture);
  Calibrate();
  const auto before = ReadOuts();
  QAction* about = MenuItems(main, "&Help").value(2);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->text(), "&About");
  ExpectAboutBox(main, [&] { about->trigger(); });
  for (UINT id = 0x0010; id <= 0x001F; ++id) ExpectAboutBox(main, [&] { dlg.OnSysCommand(id, 0); });
  EXPECT_EQ(ReadOuts(), before);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 4);
  EXPECT_TRUE(main->isVisible());
  dlg.OnSysCommand(0x0020, 0);  // not the About item: the default course, which does nothing here
  EXPECT_TRUE(main->isVisible());
  dlg.OnSysCommand(SC_CLOSE, 0);
  EXPECT_FALSE(main->isVisible()) << "close ends the window";
}

// The program's start: InitInstance runs the main window modally and returns false when it
// closes, by Exit, by Escape or by the close box.
TEST(Startup, InitInstanceRunsTheMainWindowUntilItClosesEveryWay) {
  for (int way = 0; way < 3; ++way) {
    CDigitizerApp app;
    bool sawWindows = false;
    QTimer::singleShot(0, [&] {
      auto* dlg = dynamic_cast<CDigitizerDlg*>(AfxGetMainWnd());
      ASSERT_NE(dlg, nullptr);
      QWidget* w = dlg->GetSafeHwnd();
      ASSERT_NE(w, nullptr);
      sawWindows = w->isVisible() && dlg->m_dlgGraph.IsWindowVisible() &&
                   dlg->m_document.GetFileName().empty() && QApplication::activeModalWidget() == w;
      if (way == 0)
        qobject_cast<QPushButton*>(dlg->GetDlgItem(res::IDC_EXIT)->GetSafeHwnd())->click();
      if (way == 1) QTest::keyClick(w, Qt::Key_Escape);
      if (way == 2) w->close();
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(sawWindows) << "way " << way;
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(VisibleTopLevelCount(), 0);
    EXPECT_EQ(QCoreApplication::applicationVersion(), "1.0");
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), res::kDesktopId);
  }
}

// At the start, frames included once the window system has framed both windows: the main
// window's frame at the work area's top-left corner, the graph window's beside it.
TEST(Startup, TheFramesOfBothWindowsLieOnTheWorkAreaSideBySide) {
  CDigitizerApp app;
  bool placed = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = dynamic_cast<CDigitizerDlg*>(AfxGetMainWnd());
    ASSERT_NE(dlg, nullptr);
    const CRect work = GetWorkArea();
    // Under a window manager, both windows get frames of their own.
    const bool framing = QGuiApplication::platformName() == "xcb";
    const auto framed = [&](const CWnd& w) {
      return !framing || FramedByWindowManager(w.GetSafeHwnd());
    };
    CRect rcMain, rcGraph;
    placed = QTest::qWaitFor(
        [&] {
          dlg->GetWindowRect(&rcMain);
          dlg->m_dlgGraph.GetWindowRect(&rcGraph);
          return framed(*dlg) && framed(dlg->m_dlgGraph) && rcMain.left == work.left &&
                 rcMain.top == work.top && rcGraph == PlaceGraphWindow(rcMain, work);
        },
        test::kWindowSystemWait);
    EXPECT_TRUE(placed) << "main " << rcMain << ", graph " << rcGraph;
    dlg->EndDialog(IDOK);
  });
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(placed);
}

// The main window runs modally in the program: that holds back neither it nor the graph
// window it owns, so both still take dropped files.
TEST(Startup, UnderTheModalMainWindowBothWindowsTakeDroppedFiles) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.bmp"), b = dir.filePath("b.bmp");
  for (const QString& path : {a, b})
    ASSERT_TRUE(WriteBmp24(path.toStdString(), 4, 3, [](int, int) { return kPictureColour; }));
  CDigitizerApp app;
  std::vector<std::string> opened;
  QTimer::singleShot(0, [&] {
    auto* dlg = dynamic_cast<CDigitizerDlg*>(AfxGetMainWnd());
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(SendFileDrop(dlg->GetSafeHwnd(), {a}));
    opened.push_back(dlg->m_document.GetFileName());
    EXPECT_TRUE(SendFileDrop(dlg->m_dlgGraph.GetSafeHwnd(), {b}));
    opened.push_back(dlg->m_document.GetFileName());
    dlg->EndDialog(IDOK);
  });
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(opened, (std::vector<std::string>{a.toStdString(), b.toStdString()}));
}

// The command line's file opens once the main window shows, as Open Graph opens it: a file that
// gives no picture is named in the box captioned "Open Graph", over the window.
TEST(Startup, TheStartFileOpensOnceTheWindowShowsAsOpenGraphOpensIt) {
  QTemporaryDir dir;
  const QString chart = dir.filePath("chart.bmp"), missing = dir.filePath("missing.png");
  ASSERT_TRUE(WriteBmp24(chart.toStdString(), 4, 3, [](int, int) { return kPictureColour; }));
  for (const QString& path : {chart, missing}) {
    CDigitizerApp app;
    CDigitizerDlg dlg;
    dlg.m_strStartFile = path.toStdString();
    app.m_pMainWnd = &dlg;
    ModalAnswerer answers;
    bool shownFirst = false, loaded = false;
    QTimer::singleShot(0, [&] {
      shownFirst = dlg.GetSafeHwnd()->isVisible() && dlg.m_document.GetFileName().empty();
      loaded =
          QTest::qWaitFor([&] { return dlg.m_document.HasGraph() || !answers.Messages().empty(); },
                          test::kWindowSystemWait);
      dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    app.m_pMainWnd = nullptr;
    EXPECT_TRUE(shownFirst) << "the window shows before the file opens";
    EXPECT_TRUE(loaded);
    EXPECT_EQ(dlg.m_document.GetFileName(), path.toStdString());
    if (path == chart) {
      EXPECT_TRUE(answers.Messages().empty());
    } else {
      EXPECT_EQ(answers.Messages(),
                std::vector<std::string>{"Open Graph|Cannot open \"" + path.toStdString() +
                                         "\".\nThe file does not exist or cannot be read."});
    }
  }
}

}  // namespace
}  // namespace plotmeter::test
