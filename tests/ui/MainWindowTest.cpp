// The main window: its start, opening pictures, the axis edits and their refusals, Exit.
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include "UiFixture.h"

namespace plotmeter::test {
namespace {

using MainWindowTest = UiTest;
// What the ten read-outs show after a restart of the calibration; at the start they are empty
// strings instead, so the two states can be told apart.
const std::vector<std::string> kAllUnset(10, "-");

// The graph window takes the main window's right edge and top and the work area's right edge; its
// height is the work area's, measured from that top. So top 30 and height 738 give bottom 768.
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
  EXPECT_EQ(dlg.m_calibration.m_nStep, 0);
  EXPECT_EQ(main->windowTitle(), "Plotmeter");
  EXPECT_FALSE(main->windowIcon().isNull());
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
  EXPECT_EQ(dlg.m_document.GetFileName(), "");
  EXPECT_EQ(dlg.m_calibration.m_nStep, 0);
}

TEST_F(MainWindowTest, OpeningAPictureShowsItAndRestartsTheCalibration) {
  const auto seen = Open(picture);
  // Open returns the modal windows it met; one means the Open dialog alone, with no error box
  // after it.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, "file");
  EXPECT_EQ(dlg.m_document.GetFileName(), QDir::toNativeSeparators(picture).toStdString());
  ASSERT_NE(dlg.m_document.GetGraphBitmap(), kNoPicture);
  // After a successful load both handles name the same picture. After a failed one they part: the
  // bitmap handle is cleared, and the picture's handle stays with the picture still shown.
  EXPECT_EQ(dlg.m_document.GetPictureHandle(), dlg.m_document.GetGraphBitmap());
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"Click on origin.", ""}));
  EXPECT_EQ(ReadOuts(), kAllUnset);
  // Stretched into the client area less the 10-pixel margin.
  EXPECT_EQ(Pixel(10, 10), kPictureColour);
  // In the 600 x 450 client area the picture covers columns 10 to 589 and rows 10 to 439, so the
  // neighbours 9, 590 and 440 must show something else.
  EXPECT_EQ(Pixel(589, 439), kPictureColour);
  EXPECT_NE(Pixel(9, 100), kPictureColour);
  EXPECT_NE(Pixel(590, 100), kPictureColour);
  EXPECT_NE(Pixel(100, 440), kPictureColour);
}

TEST_F(MainWindowTest, ReopeningResetsTypedAxisValuesAndStartsAtTheLastPath) {
  Open(picture);
  const PictureHandle first = dlg.m_document.GetGraphBitmap();
  Edit(res::IDC_XMAX)->setText("10");
  // Setting the text changes the edit alone; UpdateData(true) carries it into the calibration's
  // maximum. Without it the later reset to 100 would have no changed value to undo there.
  ASSERT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.m_calibration.m_dXMax, 10.0);
  Calibrate();
  ASSERT_EQ(dlg.m_calibration.m_nStep, 4);

  QString initial;
  {
    ModalAnswerer answers({picture});
    // The click below does not return until the dialog is closed, so the preselected file is read
    // by a zero timer that fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
      if (auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
        initial = fd->selectedFiles().value(0);
    });
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
  }
  EXPECT_EQ(initial, picture) << "the dialog starts at the last path chosen";
  EXPECT_NE(dlg.m_document.GetGraphBitmap(), kNoPicture);
  EXPECT_NE(dlg.m_document.GetPictureHandle(), first) << "the old picture was replaced";
  EXPECT_EQ(Text(res::IDC_XMAX), "100");
  EXPECT_EQ(dlg.m_calibration.m_dXMax, 100.0);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
}

// Each Open dialog opens where the last file was, with its name selected; the name given
// replaces it, in the same folder and in another one.
TEST_F(MainWindowTest, EachOpenTakesTheNameGivenWhateverTheLastOneWas) {
  QTemporaryDir other;
  const QString a = WritePicture("a.bmp", 4, 3, kPictureColour);
  const QString b = WritePicture("b.bmp", 5, 3, kPictureColour);
  const QString c = other.filePath("c.bmp");
  ASSERT_TRUE(WriteBmp24(c.toStdString(), 6, 3, [](int, int) { return kPictureColour; }));
  for (const QString& path : {a, b, c}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(Open(path).size(), 1u);
    EXPECT_EQ(dlg.m_document.GetFileName(), path.toStdString());
  }
  // The three files are 4, 5 and 6 pixels wide, so the width proves that the last one's pixels
  // were loaded and not just its name stored.
  EXPECT_EQ(dlg.m_document.GetPicture().Width(), 6);
}

// `picture`'s bytes with `length` bytes at `offset` replaced by `bytes` (little-endian), or cut
// to `offset` bytes when `length` is 0.
QString Altered(const QString& picture, const QString& path, int offset, int length,
                quint32 bytes) {
  QFile in(picture), out(path);
  EXPECT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
  QByteArray data = in.readAll();
  // With length 0 the file is cut at offset and the loop below does not run, so bytes is ignored.
  if (length == 0) data.truncate(offset);
  // The lowest byte goes first: 0x7FFFFFFF at offset 18 becomes FF FF FF 7F in bytes 18 to 21. The
  // caller has to keep offset + length within the file.
  for (int i = 0; i < length; ++i) data[offset + i] = static_cast<char>(bytes >> (8 * i));
  out.write(data);
  // Both files are closed as the function returns, so the written bytes are in place before the
  // path is opened; returning it lets the call stand in a table of cases.
  return path;
}

TEST_F(MainWindowTest, AFileThatDoesNotLoadIsReportedOnceTheCalibrationHasRestarted) {
  Open(picture);
  const PictureHandle shown = dlg.m_document.GetPictureHandle();
  Calibrate();
  const QString notes = dir.filePath("notes.bmp");
  {
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x min 0, x max 100\n");
  }
  const struct {
    QString path;
    const char* reason;
  } cases[] = {
      {dir.filePath("missing.bmp"), "The file does not exist or cannot be read."},
      {notes,
       "It is not a picture Plotmeter reads (BMP, PNG, JPEG, GIF, TIFF, WebP, HEIF or PDF)."},
      {Altered(picture, dir.filePath("cut.bmp"), 100, 0, 0), "The file is cut short."},
      {Altered(picture, dir.filePath("planes.bmp"), 26, 2, 0), "The file is damaged."},
      {Altered(picture, dir.filePath("wide.bmp"), 18, 4, 0x7FFFFFFF),
       "The picture is too large for the memory available."},
  };
  for (const auto& c : cases) {
    const std::string native = QDir::toNativeSeparators(c.path).toStdString();
    // Each round starts with something for the restart to undo: a Y maximum of 7 and a click. In
    // the first round the click freezes a point, as the calibration is complete; in the later ones
    // it sets the origin, since the failure before left step 1.
    Edit(res::IDC_YMAX)->setText("7");
    dlg.UpdateData(true);
    Click(100, 300);
    ModalAnswerer answers({c.path});
    std::vector<std::string> promptsBehind;
    int stepBehind = -1;
    // Runs while the box is up, and so records what lies behind it; once the click has returned,
    // it would be too late to tell whether the restart came before or after the box. A stepBehind
    // still at -1 would show that this never ran.
    answers.onMessage = [&] {
      promptsBehind = Prompts();
      stepBehind = dlg.m_calibration.m_nStep;
    };
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
    ASSERT_EQ(answers.Messages(),
              std::vector<std::string>{"Open Graph|Cannot open \"" + native + "\".\n" + c.reason});
    const ModalSeen& box = answers.Seen().back();
    EXPECT_EQ(box.owner, "Plotmeter") << "owned by the main window";
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(stepBehind, 1) << "the box comes after the restart";
    EXPECT_EQ(promptsBehind, (std::vector<std::string>{"Click on origin.", ""}));
    EXPECT_EQ(dlg.m_document.GetFileName(), native);
    // The failed file takes over the name and clears the bitmap handle, while the picture's own
    // handle and the pixels on screen stay those of the last good load.
    EXPECT_EQ(dlg.m_document.GetGraphBitmap(), kNoPicture);
    EXPECT_EQ(dlg.m_document.GetPictureHandle(), shown) << "the previous picture stays";
    EXPECT_EQ(Pixel(300, 200), kPictureColour) << "and stays on show";
    EXPECT_EQ(Text(res::IDC_YMAX), "100");
    EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
  }
}

TEST_F(MainWindowTest, AFailedFirstLoadLeavesAnEmptyWindowThatStillCalibrates) {
  // The name is given without a suffix and stored with .bmp, so the suffix is added on the way
  // through the Open dialog.
  ASSERT_EQ(Open(dir.filePath("missing")).size(), 2u) << "the Open dialog and the message";
  EXPECT_EQ(dlg.m_document.GetFileName(),
            QDir::toNativeSeparators(dir.filePath("missing.bmp")).toStdString());
  EXPECT_TRUE(dlg.m_document.GetPicture().IsNull());
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
  const COLORREF background = Pixel(300, 200);
  Click(100, 300);
  // The click sets the origin although there is no picture: the refusal seen in step 0 goes by the
  // step, and even a failed open has moved on to step 1.
  EXPECT_EQ(dlg.m_calibration.m_nStep, 2);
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
  const PictureHandle old = dlg.m_document.GetPictureHandle();
  // The surface is moved in, so pixels is not to be used after this line. The calibration restarts
  // as on opening a file, but the typed 5 stays, where opening a file resets typed axis values.
  dlg.m_document.InstallGraphBitmap(std::move(pixels), 24);
  EXPECT_NE(dlg.m_document.GetGraphBitmap(), old) << "the previous picture was replaced";
  EXPECT_EQ(dlg.m_document.GetPictureHandle(), dlg.m_document.GetGraphBitmap());
  EXPECT_EQ(Pixel(300, 200), kOtherColour);
  EXPECT_EQ(Text(res::IDC_XMIN), "5");
  EXPECT_EQ(dlg.m_document.GetFileName(), QDir::toNativeSeparators(picture).toStdString());
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);

  // An empty surface takes the picture away, unlike a file that fails to load, which leaves the
  // old one on show; the file name stays even so.
  dlg.m_document.InstallGraphBitmap(PixelSurface(), 24);
  EXPECT_TRUE(dlg.m_document.GetPicture().IsNull());
  EXPECT_EQ(dlg.m_document.GetGraphBitmap(), kNoPicture);
  EXPECT_EQ(dlg.m_document.GetFileName(), QDir::toNativeSeparators(picture).toStdString());
  EXPECT_NE(Pixel(300, 200), kOtherColour) << "no picture left to show";
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
}

TEST_F(MainWindowTest, ARefusedAxisTextIsNoticedOnceBeforeMeasuringAndStaysUntilTheNextWrite) {
  Open(picture);
  Activate(main);
  QLineEdit* xmax = Edit(res::IDC_XMAX);
  xmax->setFocus();
  xmax->setText("12abc");
  ModalAnswerer answers;
  // Tab takes the focus off the edit, and that triggers the read. The refusal selects the whole
  // text and returns the focus, so that typing replaces it.
  QTest::keyClick(xmax, Qt::Key_Tab);
  ASSERT_EQ(answers.Messages(), std::vector<std::string>{ExecutableBaseName().toStdString() +
                                                         "|Please enter a number."});
  EXPECT_EQ(answers.Seen()[0].icon, QMessageBox::Warning);
  EXPECT_EQ(main->focusWidget(), xmax) << "the focus is back in the refused edit";
  EXPECT_EQ(xmax->selectedText(), "12abc");
  EXPECT_EQ(xmax->text(), "12abc") << "the refused text stays";
  EXPECT_EQ(dlg.m_calibration.m_dXMax, 100.0);
  Click(100, 300);  // the next write of the fields puts the last good value back
  EXPECT_EQ(xmax->text(), "100");
  // Still one box: putting the value back writes the fields without reading them, so the refused
  // text is not judged again.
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
  // In step 4 one loss of focus gives two notices, and the last good value 0 is back at once,
  // without the click it takes before measuring.
  EXPECT_EQ(answers.Messages(), (std::vector<std::string>{notice, notice}));
  EXPECT_EQ(ymin->text(), "0");
  EXPECT_EQ(Text(res::IDC_X_VALUE), "50.00");
}

TEST_F(MainWindowTest, ANewAxisValueTakesEffectWhenItsEditLosesTheFocus) {
  Open(picture);
  Calibrate();
  Move(250, 175);
  // Freezing the point shows that the new axis value alone recalculates the read-outs, with no
  // pointer move to do it.
  Click(250, 175);  // frozen at X 50, Y 50
  Activate(main);
  QLineEdit* xmax = Edit(res::IDC_XMAX);
  xmax->setFocus();
  xmax->setText("200");
  ModalAnswerer answers;
  QTest::keyClick(xmax, Qt::Key_Tab);
  EXPECT_EQ(answers.Count(), 0u);
  // Column 250 is halfway between 100 and 400, so with the maximum at 200 the X value doubles to
  // 100.00; the pointer coordinates do not depend on the axis values.
  EXPECT_EQ(Text(res::IDC_X_VALUE), "100.00");
  EXPECT_EQ(Text(res::IDC_Y_VALUE), "50.00");
  EXPECT_EQ(Text(res::IDC_CURRENT_X), "250");
  EXPECT_EQ(Text(res::IDC_CURRENT_Y), "425");
  // Leaving the edits again changes nothing.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(Text(res::IDC_X_VALUE), "100.00");
  // The row is shown converted, 600 - 175 = 425; converting the shown number once more would give
  // 175.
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
    // One box only: had the click reached Exit as well, its own read of the fields would have
    // raised a second.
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

// The standard keys work wherever the focus is in the main window (and in the graph window: see
// GraphWindowTest and PasteGraphTest).
TEST_F(MainWindowTest, CtrlOOpensAndCtrlQExitsAsTheirMenuItemsShow) {
  // Separators are left out, so the comparison covers the text, the order and the shortcut of each
  // item; an empty second string is an item without a shortcut.
  std::vector<std::pair<QString, QString>> items;
  for (QAction* item : main->findChild<QMenuBar*>()->actions().front()->menu()->actions())
    if (!item->isSeparator())
      items.emplace_back(item->text(), item->shortcut().toString(QKeySequence::NativeText));
  EXPECT_EQ(items, (std::vector<std::pair<QString, QString>>{{"Open &Graph", "Ctrl+O"},
                                                             {"P&aste Graph", "Ctrl+V"},
                                                             {"Open Pro&ject...", ""},
                                                             {"&Recent Projects", ""},
                                                             {"Save &Points...", "Ctrl+S"},
                                                             {"Sa&ve Project...", "Ctrl+Shift+S"},
                                                             {"E&xit", "Ctrl+Q"}}));
  for (QWidget* target :
       {static_cast<QWidget*>(Button(res::IDC_EXIT)), static_cast<QWidget*>(Edit(res::IDC_XMIN))}) {
    target->setFocus();
    ModalAnswerer answers;  // cancels the Open dialog
    QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Seen()[0].kind, "file");
    Activate(main);
  }
  QTest::keyClick(Edit(res::IDC_XMIN), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(main->isVisible());
}

TEST_F(MainWindowTest, RotateWithoutAPictureSaysSo) {
  ModalAnswerer answers;
  dlg.OnCommand(res::ID_GRAPH_ROTATE, 0, false);
  EXPECT_EQ(answers.Messages(), std::vector<std::string>{"No Graph|No Graph loaded!"});
  EXPECT_EQ(answers.Seen()[0].icon, QMessageBox::NoIcon);
}

TEST_F(MainWindowTest, ADroppedFileOpensOnEitherWindowAsTheOpenDialogWouldOpenIt) {
  const QString other = WritePicture("other.bmp", 30, 20, kOtherColour);
  ASSERT_TRUE(SendFileDrop(main, {other, picture})) << "the first file of the drop opens";
  EXPECT_EQ(dlg.m_document.GetFileName(), QDir::toNativeSeparators(other).toStdString());
  EXPECT_EQ(Pixel(300, 200), kOtherColour);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);

  Click(100, 300);
  Edit(res::IDC_XMAX)->setText("7");
  dlg.UpdateData(true);
  ASSERT_TRUE(SendFileDrop(graph, {picture}));
  EXPECT_EQ(dlg.m_document.GetFileName(), QDir::toNativeSeparators(picture).toStdString());
  EXPECT_EQ(Pixel(300, 200), kPictureColour);
  EXPECT_EQ(Text(res::IDC_XMAX), "100");
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);

  // A file that does not load is reported as after the Open dialog.
  const QString missing = dir.filePath("missing.bmp");
  ModalAnswerer answers;
  // The drop counts as taken although its file then fails to load, and the box belongs to the main
  // window even though the graph window got the drop.
  ASSERT_TRUE(SendFileDrop(graph, {missing}));
  EXPECT_EQ(answers.Messages(),
            std::vector<std::string>{"Open Graph|Cannot open \"" +
                                     QDir::toNativeSeparators(missing).toStdString() +
                                     "\".\nThe file does not exist or cannot be read."});
  EXPECT_EQ(answers.Seen()[0].owner, "Plotmeter");
}

TEST_F(MainWindowTest, DropsWithoutALocalFileAndDropsDuringAModalBoxAreRefused) {
  Open(picture);
  QMimeData text, web;
  // The text is the path of a file that exists by the time of the drop, and the other is a URL but
  // not a local one; neither is a local file URL, so both are refused.
  text.setText(dir.filePath("other.bmp"));
  web.setUrls({QUrl("https://example.org/chart.bmp")});
  const QString other = WritePicture("other.bmp", 30, 20, kOtherColour);
  for (QWidget* window : {main, graph}) {
    EXPECT_FALSE(SendDrop(window, text));
    EXPECT_FALSE(SendDrop(window, web));
  }
  for (int id : {res::IDC_XMIN, res::IDC_XMAX, res::IDC_YMIN, res::IDC_YMAX})
    EXPECT_FALSE(Edit(id)->acceptDrops()) << "a drop on an axis edit goes to the window";

  // While the box of a failed open is up, neither window opens anything.
  bool taken = true;
  ModalAnswerer answers({dir.filePath("missing.bmp")});
  // The flag starts out true, so a handler that never ran fails the test too. It ends false only
  // if both drops were refused, since the second is tried once the first is refused.
  answers.onMessage = [&] { taken = SendFileDrop(main, {other}) || SendFileDrop(graph, {other}); };
  QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
  // Gives an open that was merely put off the chance to run, so that the name and pixel checks
  // below would catch it.
  QCoreApplication::processEvents();
  ASSERT_EQ(answers.Messages().size(), 1u);
  EXPECT_FALSE(taken);
  EXPECT_EQ(dlg.m_document.GetFileName(),
            QDir::toNativeSeparators(dir.filePath("missing.bmp")).toStdString());
  EXPECT_EQ(Pixel(300, 200), kPictureColour);
}

}  // namespace
}  // namespace plotmeter::test
