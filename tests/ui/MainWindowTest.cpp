// The main window: its start, opening pictures, the axis edits and their refusals, Exit.
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>

#include "UiFixture.h"

namespace plotmeter::test {
namespace {

using MainWindowTest = UiTest;
const std::vector<std::string> kAllUnset(10, "-");

TEST(GraphPlacement, FromTheMainWindowsRightEdgeDownToTheWorkAreasBottomCoordinate) {
  EXPECT_EQ(PlaceGraphWindow(CRect(0, 0, 400, 450), CRect(0, 0, 1024, 738)),
            CRect(400, 0, 1024, 738));
  // A main window 30 pixels lower: same height, so the bottom lies 30 pixels below the work area.
  EXPECT_EQ(PlaceGraphWindow(CRect(0, 30, 400, 480), CRect(0, 0, 1024, 738)),
            CRect(400, 30, 1024, 768));
}

TEST_F(MainWindowTest, StartsEmptyWithTheGraphWindowBesideIt) {
  EXPECT_EQ(Text(res::IDC_XMIN), "0");
  EXPECT_EQ(Text(res::IDC_XMAX), "100");
  EXPECT_EQ(Text(res::IDC_YMIN), "0");
  EXPECT_EQ(Text(res::IDC_YMAX), "100");
  EXPECT_EQ(ReadOuts(), std::vector<std::string>(10, ""));
  EXPECT_EQ(Prompts(), std::vector<std::string>(2, ""));
  EXPECT_EQ(main->focusWidget(), Button(res::IDC_OPEN_GRAPH));
  EXPECT_EQ(dlg.m_nStep, 0);
  EXPECT_EQ(main->windowTitle(), "Plotmeter");
  EXPECT_FALSE(main->windowIcon().isNull());
  EXPECT_EQ(initialMainRect.left, 0);
  EXPECT_EQ(initialMainRect.top, 0);
  EXPECT_EQ(initialGraphRect, PlaceGraphWindow(initialMainRect, GetWorkArea()));
  EXPECT_TRUE(graph->isVisible());
  EXPECT_EQ(graph->windowTitle(), "Graph");
  EXPECT_EQ(graph->parentWidget(), main) << "owned by the main window";
  EXPECT_FALSE(graph->windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(MainWindowTest, EnterOpensTheOpenDialogAndCancellingChangesNothing) {
  for (QWidget* target : {static_cast<QWidget*>(Button(res::IDC_OPEN_GRAPH)),
                          static_cast<QWidget*>(Edit(res::IDC_XMIN))}) {
    target->setFocus();
    ModalAnswerer answers;  // cancels the Open dialog
    QTest::keyClick(target, Qt::Key_Return);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Seen()[0].kind, "file");
    Activate(main);
  }
  EXPECT_EQ(dlg.m_strFileName, "");
  EXPECT_EQ(dlg.m_nStep, 0);
}

TEST_F(MainWindowTest, OpeningAPictureShowsItAndRestartsTheCalibration) {
  const auto seen = Open(picture);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, "file");
  EXPECT_EQ(dlg.m_strFileName, QDir::toNativeSeparators(picture).toStdString());
  ASSERT_NE(dlg.GetGraphBitmap(), kNoPicture);
  EXPECT_EQ(dlg.GetPictureHandle(), dlg.GetGraphBitmap());
  EXPECT_EQ(dlg.m_nStep, 1);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"Click on origin.", ""}));
  EXPECT_EQ(ReadOuts(), kAllUnset);
  // Stretched into the client area less the 10-pixel margin.
  EXPECT_EQ(Pixel(10, 10), kPictureColour);
  EXPECT_EQ(Pixel(589, 439), kPictureColour);
  EXPECT_NE(Pixel(9, 100), kPictureColour);
  EXPECT_NE(Pixel(590, 100), kPictureColour);
  EXPECT_NE(Pixel(100, 440), kPictureColour);
}

TEST_F(MainWindowTest, ReopeningResetsTypedAxisValuesAndStartsAtTheLastPath) {
  Open(picture);
  const PictureHandle first = dlg.GetGraphBitmap();
  Edit(res::IDC_XMAX)->setText("10");
  ASSERT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.m_dXMax, 10.0);
  Calibrate();
  ASSERT_EQ(dlg.m_nStep, 4);

  QString initial;
  {
    ModalAnswerer answers({picture});
    QTimer::singleShot(0, [&] {
      if (auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
        initial = fd->selectedFiles().value(0);
    });
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
  }
  EXPECT_EQ(initial, picture) << "the dialog starts at the last path chosen";
  EXPECT_NE(dlg.GetGraphBitmap(), kNoPicture);
  EXPECT_NE(dlg.GetPictureHandle(), first) << "the old picture was replaced";
  EXPECT_EQ(Text(res::IDC_XMAX), "100");
  EXPECT_EQ(dlg.m_dXMax, 100.0);
  EXPECT_EQ(dlg.m_nStep, 1);
}

TEST_F(MainWindowTest, AFileThatDoesNotLoadKeepsThePictureAndStillRestarts) {
  Open(picture);
  const PictureHandle shown = dlg.GetPictureHandle();
  Calibrate();
  const QString damaged = dir.filePath("damaged.bmp");
  {
    QFile full(picture), part(damaged);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly) && part.open(QIODevice::WriteOnly));
    part.write(full.read(100));  // the headers and a little of the pixels
  }
  const QString unknown = dir.filePath("chart.gif");  // a format no reader takes
  {
    QFile gif(unknown);
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write("GIF89a\x14\x00\x14\x00");
  }
  for (const QString& path : {dir.filePath("missing.bmp"), damaged, unknown}) {
    Edit(res::IDC_YMAX)->setText("7");
    dlg.UpdateData(true);
    const auto seen = Open(path);
    ASSERT_EQ(seen.size(), 1u) << "no message after the Open dialog: " << path.toStdString();
    EXPECT_EQ(dlg.m_strFileName, QDir::toNativeSeparators(path).toStdString());
    EXPECT_EQ(dlg.GetGraphBitmap(), kNoPicture);
    EXPECT_EQ(dlg.GetPictureHandle(), shown) << "the previous picture stays";
    EXPECT_EQ(Pixel(300, 200), kPictureColour) << "and stays on show";
    EXPECT_EQ(Text(res::IDC_YMAX), "100");
    EXPECT_EQ(dlg.m_nStep, 1);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"Click on origin.", ""}));
  }
}

TEST_F(MainWindowTest, AFailedFirstLoadLeavesAnEmptyWindowThatStillCalibrates) {
  Open(dir.filePath("missing"));
  EXPECT_EQ(dlg.m_strFileName, QDir::toNativeSeparators(dir.filePath("missing.bmp")).toStdString());
  EXPECT_TRUE(dlg.GetPicture().IsNull());
  EXPECT_EQ(dlg.m_nStep, 1);
  const COLORREF background = Pixel(300, 200);
  Click(100, 300);
  EXPECT_EQ(dlg.m_nStep, 2);
  EXPECT_TRUE(CrossAt(100, 300, kBlue));
  dlg.m_dlgGraph.Invalidate();
  EXPECT_EQ(Pixel(300, 200), background);
  EXPECT_TRUE(CrossAt(100, 300, kBlue)) << "markers are drawn as usual";
}

TEST_F(MainWindowTest, InstallingAPictureKeepsTheAxisValuesAndTheFileName) {
  Open(picture);
  Edit(res::IDC_XMIN)->setText("5");
  dlg.UpdateData(true);
  Calibrate();
  PixelSurface pixels = PixelSurface::Allocate(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) pixels.SetPixel(x, y, kOtherColour);
  const PictureHandle old = dlg.GetPictureHandle();
  dlg.InstallGraphBitmap(std::move(pixels), 24);
  EXPECT_NE(dlg.GetGraphBitmap(), old) << "the previous picture was replaced";
  EXPECT_EQ(dlg.GetPictureHandle(), dlg.GetGraphBitmap());
  EXPECT_EQ(Pixel(300, 200), kOtherColour);
  EXPECT_EQ(Text(res::IDC_XMIN), "5");
  EXPECT_EQ(dlg.m_strFileName, QDir::toNativeSeparators(picture).toStdString());
  EXPECT_EQ(dlg.m_nStep, 1);

  dlg.InstallGraphBitmap(PixelSurface(), 24);
  EXPECT_TRUE(dlg.GetPicture().IsNull());
  EXPECT_EQ(dlg.GetGraphBitmap(), kNoPicture);
  EXPECT_EQ(dlg.m_strFileName, QDir::toNativeSeparators(picture).toStdString());
  EXPECT_NE(Pixel(300, 200), kOtherColour) << "no picture left to show";
  EXPECT_EQ(dlg.m_nStep, 1);
}

TEST_F(MainWindowTest, ARefusedAxisTextIsNoticedOnceBeforeMeasuringAndStaysUntilTheNextWrite) {
  Open(picture);
  Activate(main);
  QLineEdit* xmax = Edit(res::IDC_XMAX);
  xmax->setFocus();
  xmax->setText("12abc");
  ModalAnswerer answers;
  QTest::keyClick(xmax, Qt::Key_Tab);
  ASSERT_EQ(answers.Messages(), std::vector<std::string>{ExecutableBaseName().toStdString() +
                                                         "|Please enter a number."});
  EXPECT_EQ(answers.Seen()[0].icon, QMessageBox::Warning);
  EXPECT_EQ(main->focusWidget(), xmax) << "the focus is back in the refused edit";
  EXPECT_EQ(xmax->selectedText(), "12abc");
  EXPECT_EQ(xmax->text(), "12abc") << "the refused text stays";
  EXPECT_EQ(dlg.m_dXMax, 100.0);
  Click(100, 300);  // the next write of the fields puts the last good value back
  EXPECT_EQ(xmax->text(), "100");
  EXPECT_EQ(answers.Count(), 1u);
}

TEST_F(MainWindowTest, ARefusedAxisTextIsNoticedTwiceWhileMeasuringAndReplaced) {
  Open(picture);
  Calibrate();
  Move(250, 175);
  Activate(main);
  QLineEdit* ymin = Edit(res::IDC_YMIN);
  ymin->setFocus();
  ymin->setText("");  // an empty edit is no number
  ModalAnswerer answers;
  QTest::keyClick(ymin, Qt::Key_Tab);
  const std::string notice = ExecutableBaseName().toStdString() + "|Please enter a number.";
  EXPECT_EQ(answers.Messages(), (std::vector<std::string>{notice, notice}));
  EXPECT_EQ(ymin->text(), "0");
  EXPECT_EQ(Text(res::IDC_X_VALUE), "50.00");
}

TEST_F(MainWindowTest, ANewAxisValueTakesEffectWhenItsEditLosesTheFocus) {
  Open(picture);
  Calibrate();
  Move(250, 175);
  Click(250, 175);  // frozen at X 50, Y 50
  Activate(main);
  QLineEdit* xmax = Edit(res::IDC_XMAX);
  xmax->setFocus();
  xmax->setText("200");
  ModalAnswerer answers;
  QTest::keyClick(xmax, Qt::Key_Tab);
  EXPECT_EQ(answers.Count(), 0u);
  EXPECT_EQ(Text(res::IDC_X_VALUE), "100.00");
  EXPECT_EQ(Text(res::IDC_Y_VALUE), "50.00");
  EXPECT_EQ(Text(res::IDC_CURRENT_X), "250");
  EXPECT_EQ(Text(res::IDC_CURRENT_Y), "425");
  // Leaving the edits again changes nothing.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(Text(res::IDC_X_VALUE), "100.00");
  EXPECT_EQ(Text(res::IDC_CURRENT_Y), "425");
}

TEST_F(MainWindowTest, ExitIsRefusedWhileATextIsRefusedButEscapeCloses) {
  QLineEdit* xmin = Edit(res::IDC_XMIN);
  xmin->setFocus();
  xmin->setText("abc");
  QAction* exitItem = nullptr;
  for (QAction* item : main->findChild<QMenuBar*>()->actions().front()->menu()->actions())
    if (item->text() == "E&xit") exitItem = item;
  ASSERT_NE(exitItem, nullptr);
  {
    ModalAnswerer answers;
    exitItem->trigger();  // the menu takes no focus: only Exit's own exchange speaks
    EXPECT_EQ(answers.Count(), 1u);
  }
  EXPECT_TRUE(main->isVisible());
  Activate(main);
  {
    ModalAnswerer answers;
    QTest::mouseClick(Button(res::IDC_EXIT),
                      Qt::LeftButton);  // leaving the edit speaks; the click is lost
    EXPECT_EQ(answers.Count(), 1u);
  }
  EXPECT_TRUE(main->isVisible());
  Activate(main);
  QTest::keyClick(xmin, Qt::Key_Escape);
  EXPECT_FALSE(main->isVisible()) << "Escape ends the window without reading the edits";
}

TEST_F(MainWindowTest, ExitEndsTheWindowWhenTheFieldsAreGood) {
  ModalAnswerer answers;
  QTest::mouseClick(Button(res::IDC_EXIT), Qt::LeftButton);
  EXPECT_EQ(answers.Count(), 0u);
  EXPECT_FALSE(main->isVisible());
}

TEST_F(MainWindowTest, RotateWithoutAPictureSaysSo) {
  ModalAnswerer answers;
  dlg.OnCommand(res::ID_GRAPH_ROTATE, 0, false);
  EXPECT_EQ(answers.Messages(), std::vector<std::string>{"No Graph|No Graph loaded!"});
  EXPECT_EQ(answers.Seen()[0].icon, QMessageBox::NoIcon);
}

}  // namespace
}  // namespace plotmeter::test
