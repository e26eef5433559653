// The points window through the real windows: a whole digitisation (calibrate, add points by
// clicks and keys, delete, undo, copy, save), the CSV read back, logarithmic axes from the menu,
// the question before points are dropped, and saving to unusual paths.
#include <unistd.h>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QWindow>
#include <cmath>
#include <sstream>
#include <vector>

#include "PointsDlg.h"
#include "PointsModel.h"
#include "PointsText.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

class PointsWindowTest : public UiTest {
 protected:
  const CPointList& List() const { return dlg.m_points.List(); }
  QTableView* Table() const { return dlg.m_dlgPoints.Table(); }

  // Opens the picture, calibrates the level example and shows the points window.
  void StartMeasuring() {
    Open(picture);
    Calibrate();
    ASSERT_EQ(dlg.m_calibration.m_nStep, 4);
    Choose(res::ID_GRAPH_POINTS);
    ASSERT_TRUE(
        QTest::qWaitForWindowExposed(dlg.m_dlgPoints.GetSafeHwnd(), test::kWindowSystemWait));
    EXPECT_TRUE(dlg.MenuItem(res::ID_GRAPH_POINTS)->isChecked());
  }
  // The level calibration's X value of client x (X depends on x alone).
  double ExpectedX(int x) const { return (x - 100) / 300.0 * 100.0; }
};

// The windows of a 1280 x 1024 desktop with frames: the main window at the top left, the graph
// window's client area beside it down to the bottom, the magnifier below the main window.
TEST(PointsPlacement, ClearOfTheMainGraphAndMagnifierWindowsOrWhereItCoversLeast) {
  const CRect main(0, 0, 345, 451), graph(346, 22, 1279, 1023), magnifier(0, 451, 250, 747);
  const CRect size(0, 0, 302, 320);
  struct Row {
    const char* what;
    CRect work, graph;
    std::vector<CRect> others;
    int minHeight;
    CRect want;
  };
  const Row rows[] = {
      {"alone: below the main window", {0, 0, 1280, 1024}, graph, {}, 160, {0, 451, 302, 771}},
      {"below the magnifier, lowered to end on the work area",
       {0, 0, 1280, 1024},
       graph,
       {magnifier},
       160,
       {0, 747, 302, 1024}},
      {"below the magnifier at full height where there is room",
       {0, 0, 1600, 1200},
       {346, 22, 1599, 1199},
       {magnifier},
       160,
       {0, 747, 302, 1067}},
      {"no lower than its least height: over the least of the magnifier, not the chart",
       {0, 0, 1280, 1024},
       graph,
       {magnifier},
       320,
       {44, 704, 346, 1024}},
  };
  for (const Row& r : rows)
    EXPECT_EQ(PlacePointsWindow(main, r.graph, size, r.minHeight, r.work, r.others), r.want)
        << r.what;
}

// Both tool windows open below the main window, clear of it, of the graph window's client area
// and of each other where the screen has room, and stay so as they open one after the other.
TEST_F(PointsWindowTest, ToolWindowsOpenClearOfTheMainAndGraphWindows) {
  Choose(res::ID_GRAPH_POINTS);
  Choose(res::ID_GRAPH_MAGNIFIER);
  QWidget* points = dlg.m_dlgPoints.GetSafeHwnd();
  QWidget* magnifier = dlg.m_dlgMagnifier.GetSafeHwnd();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(points, test::kWindowSystemWait));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(magnifier, test::kWindowSystemWait));
  const auto overlap = [](const CRect& a, const CRect& b) {
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
  };
  const CRect work = GetWorkArea();
  std::string why;
  const auto clear = [&] {
    const CRect rcMain = WindowRect(dlg), rcPoints = WindowRect(dlg.m_dlgPoints),
                rcMagnifier = WindowRect(dlg.m_dlgMagnifier);
    const QRect g = dlg.m_dlgGraph.GetSafeHwnd()->geometry();
    const CRect rcGraph(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
    std::ostringstream out;
    out << "main " << rcMain << ", graph client " << rcGraph << ", magnifier " << rcMagnifier
        << ", points " << rcPoints << ", work area " << work;
    why = out.str();
    // Room for the magnifier above half the points window below the main window.
    const bool room =
        work.bottom - rcMain.bottom >= rcMagnifier.Height() + dlg.m_dlgPoints.MinFrameHeight();
    if (room)
      for (const CRect& tool : {rcPoints, rcMagnifier})
        if (overlap(tool, rcMain) || overlap(tool, rcGraph)) return false;
    return (!room || !overlap(rcPoints, rcMagnifier)) && rcMagnifier.top >= rcMain.bottom &&
           rcPoints.top >= rcMain.bottom;
  };
  EXPECT_TRUE(QTest::qWaitFor(clear, test::kWindowSystemWait)) << why;
}

TEST_F(PointsWindowTest, AWholeDigitisationThroughTheWindows) {
  StartMeasuring();
  // Ten by Ctrl+click: the measuring stays live.
  for (int i = 0; i < 10; ++i) {
    QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(110 + 20 * i, 200));
    EXPECT_EQ(Text(res::IDC_MESSAGE1), kTextSetPoint);
  }
  // Five by freezing: the release adds nothing.
  for (int i = 0; i < 5; ++i) {
    Move(120 + 40 * i, 150);
    Click(120 + 40 * i, 150);
    EXPECT_EQ(Text(res::IDC_MESSAGE1), kTextReleasePoint);
    Click(120 + 40 * i, 150);
  }
  EXPECT_EQ(List().Size(), 15u);
  // Five by the pointer keys and Insert.
  Move(300, 250);
  Activate(graph);
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(graph, Qt::Key_Right);
    QTest::keyClick(graph, Qt::Key_Insert);
  }
  ASSERT_EQ(List().Size(), 20u);
  EXPECT_EQ(Table()->model()->rowCount(), 20);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(List().Row(15 + i).clientX, 301 + i);
    EXPECT_NEAR(List().Row(15 + i).xValue, ExpectedX(301 + i), 1e-12);
  }
  EXPECT_NEAR(List().Row(0).xValue, ExpectedX(110), 1e-12);
  EXPECT_EQ(List().Row(0).PixelX(), 51);  // (110 - 10 + 0.5) * 300 / 580
  EXPECT_EQ(Table()->model()->index(0, 3).data().toString(), "3.33");
  // Each row is a green cross.
  EXPECT_EQ(Pixel(110, 200), 0x0000A000u);

  // Delete one, then undo and redo and undo again.
  Table()->selectRow(3);
  Table()->setFocus();
  QTest::keyClick(Table(), Qt::Key_Delete);
  ASSERT_EQ(List().Size(), 19u);
  EXPECT_EQ(List().Row(3).clientX, 190);
  QTest::keyClick(Table(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(List().Size(), 20u);
  QTest::keyClick(Table(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(List().Size(), 19u);
  QTest::keyClick(Table(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(List().Size(), 20u);
  EXPECT_EQ(List().Row(3).clientX, 170);

  // The rows follow an axis edit.
  TypeAxis(res::IDC_XMAX, "10");
  ASSERT_EQ(dlg.m_calibration.m_dXMax, 10.0);
  EXPECT_NEAR(List().Row(3).xValue, ExpectedX(170) / 10.0, 1e-12);

  // Copy: nothing selected, so every row, with the header.
  Table()->clearSelection();
  Table()->setFocus();
  QTest::keyClick(Table(), Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 21);
  EXPECT_EQ(lines[0], "x\ty\tX\tY");
  EXPECT_EQ(lines[1],
            QString::fromStdString(PointsClipboardText({ExportRows(List(), {0})})).split('\n')[1]);

  // Save into a folder with a space and non-ASCII letters, and read the file back.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Kurven über alles")));
  const QString path = dir.filePath(QStringLiteral("Kurven über alles/points 1.csv"));
  ASSERT_TRUE(dlg.SavePointsFile(path.toStdString()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  std::vector<ExportRow> back;
  std::string error;
  ASSERT_TRUE(ReadPointsCsv(std::string_view(bytes.constData(), bytes.size()), back, error))
      << error;
  ASSERT_EQ(back.size(), 20u);
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].xValue, List().Row(i).xValue) << i;
    EXPECT_EQ(back[i].yValue, List().Row(i).yValue) << i;
    EXPECT_EQ(back[i].x, List().Row(i).PixelX()) << i;
  }
  EXPECT_EQ(List().UnexportedCount(), 0u);
  EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("Kurven über alles")))
                  .entryList(QDir::Files)
                  .contains(QStringLiteral("points 1.csv")));
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Kurven über alles"))).entryList(QDir::Files).size(),
            1);  // no temporary left beside it
}

// The table and the graph window's markers show the session's points and follow its commands,
// told by the session itself: a row appended keeps the table's selection and is marked at once,
// the others repaint.
TEST_F(PointsWindowTest, TheTableAndTheMarkersFollowTheSessionsCommands) {
  StartMeasuring();
  CSession& session = dlg.m_session;
  const PictureFrame frame = dlg.GetPictureFrame();
  ASSERT_TRUE(session.AddPoint(frame, 250, 175, dlg.m_calibration.GetAxisMapping()));
  ASSERT_EQ(Table()->model()->rowCount(), 1);
  EXPECT_EQ(Table()->model()->index(0, CPointsModel::kXValue).data().toString(), "50.00");
  EXPECT_EQ(Pixel(250, 175), 0x0000A000u) << "its green cross";
  Table()->selectRow(0);
  EXPECT_EQ(session.Selection(), std::vector<std::size_t>{0}) << "the table's selection";
  EXPECT_EQ(Pixel(251, 175), 0x0000A000u) << "a selected row's cross is thick";
  ASSERT_EQ(session.AddPositions(frame, {{40.5, 60.5}, {200.5, 100.5}},
                                 dlg.m_calibration.GetAxisMapping()),
            2u);
  ASSERT_EQ(Table()->model()->rowCount(), 3);
  EXPECT_EQ(dlg.m_dlgPoints.SelectedRows(), std::vector<std::size_t>{0}) << "rows appended";
  session.Select({1, 2});
  EXPECT_EQ(dlg.m_dlgPoints.SelectedRows(), (std::vector<std::size_t>{1, 2})) << "the session's";
  EXPECT_EQ(Pixel(251, 175), kPictureColour) << "a cross no longer selected is thin";
  session.Select({0});
  auto marked = [&](std::size_t i, COLORREF colour) {
    double x = 0, y = 0;
    List().Row(i).ClientPoint(frame, x, y);
    return Pixel(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))) == colour;
  };
  EXPECT_TRUE(marked(1, 0x0000A000u) && marked(2, 0x0000A000u));
  DataSet set = List().Sets()[0];
  set.colour = kSetPalette[1];
  ASSERT_TRUE(session.EditSet(0, set));
  EXPECT_TRUE(marked(0, 0x000070E0u) && marked(2, 0x000070E0u)) << "drawn again in orange";
  ASSERT_EQ(session.RemovePoints({0}), 1u);
  EXPECT_EQ(Table()->model()->rowCount(), 2);
  EXPECT_EQ(Pixel(250, 175), kPictureColour) << "its cross gone";
  ASSERT_TRUE(session.UndoPoints());
  EXPECT_EQ(Table()->model()->rowCount(), 3);
  EXPECT_TRUE(marked(0, 0x000070E0u));
}

TEST_F(PointsWindowTest, ADoubleClickIsTwoClicksNeverThreeActions) {
  StartMeasuring();
  // Through the window system's own path, which makes a double click of two quick presses: the
  // second press comes as a press and then as a double click.
  QWindow* window = graph->windowHandle();
  ASSERT_NE(window, nullptr);
  auto doubleClick = [&](QPoint at, Qt::KeyboardModifiers modifiers) {
    QTest::mouseDClick(window, Qt::LeftButton, modifiers, graph->mapTo(graph->window(), at));
  };
  doubleClick({200, 200}, Qt::ControlModifier);
  EXPECT_EQ(List().Size(), 2u) << "Ctrl + double click: two points";
  EXPECT_EQ(Text(res::IDC_MESSAGE1), kTextSetPoint);
  // Without Ctrl: the first click freezes (and adds) a point, the second releases it.
  doubleClick({250, 220}, {});
  EXPECT_EQ(List().Size(), 3u);
  EXPECT_EQ(Text(res::IDC_MESSAGE1), kTextSetPoint);
  // Calibrating: a double click sets two points, not three.
  Open(picture);
  doubleClick({100, 300}, {});
  EXPECT_EQ(dlg.m_calibration.m_nStep, 3);
}

TEST_F(PointsWindowTest, AFailedSaveNamesTheFileAndTheReasonAndLeavesNothing) {
  StartMeasuring();
  QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(250, 175));
  const QString missing = dir.filePath(QStringLiteral("no such folder/points.csv"));
  {
    ModalAnswerer answers;
    EXPECT_FALSE(dlg.SavePointsFile(missing.toStdString()));
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Save Points");
    EXPECT_TRUE(answers.Seen()[0].text.startsWith("Cannot save \"" + missing + "\".\n"))
        << answers.Seen()[0].text.toStdString();
    EXPECT_GT(answers.Seen()[0].text.size(), ("Cannot save \"" + missing + "\".\n").size());
  }
  EXPECT_EQ(List().UnexportedCount(), 1u);

  if (geteuid() == 0) GTEST_SKIP() << "root writes into a folder without write permission";
  const QString locked = dir.filePath(QStringLiteral("locked"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
  const QString target = locked + QStringLiteral("/points.csv");
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  {
    ModalAnswerer answers;
    EXPECT_FALSE(dlg.SavePointsFile(target.toStdString()));
    EXPECT_EQ(answers.Count(), 1u);
  }
  QFile::setPermissions(locked,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");  // the file as it was, whole
}

TEST_F(PointsWindowTest, PointsNotCopiedOrSavedAreDroppedOnlyAfterAYes) {
  StartMeasuring();
  QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(250, 175));
  QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(260, 175));
  {
    ModalAnswerer answers;
    answers.answerNo = true;
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
    ASSERT_EQ(answers.Messages(), (std::vector<std::string>{ExecutableBaseName().toStdString() +
                                                            "|Discard 2 points?"}));
    // No: no Open dialog, nothing changed.
    QTest::mouseClick(Button(res::IDC_EXIT), Qt::LeftButton);
    EXPECT_EQ(answers.Count(), 2u);
  }
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(List().Size(), 2u);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 4);
  {
    ModalAnswerer answers({picture});
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
    ASSERT_EQ(answers.Count(), 2u);
    EXPECT_EQ(answers.Seen()[1].kind, "file");
  }
  EXPECT_TRUE(List().IsEmpty());
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
}

// Two data sets through the set bar: a set added, renamed and given a marker by keyboard, rows
// going to the current set and drawn in its colour, the set column in the copied and saved
// text, a set deleted after the discard question, and the deletion undone.
TEST_F(PointsWindowTest, DataSetsThroughTheSetBar) {
  StartMeasuring();
  CPointsDlg& points = dlg.m_dlgPoints;
  const COLORREF orange = 0x000070E0;  // the second set's, 0xE07000, as COLORREF is 0xBBGGRR
  QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(110, 200));
  EXPECT_EQ(Pixel(110, 200), 0x0000A000u) << "the first set: the green cross";
  EXPECT_FALSE(points.DeleteSetButton()->isEnabled()) << "the only set stays";

  // Every control of the bar is on the Tab chain, from the set chooser to the table.
  Activate(points.GetSafeHwnd());
  points.SetChooser()->setFocus();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return points.SetChooser()->hasFocus(); }, test::kWindowSystemWait));
  std::vector<QString> chain;
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    chain.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                : QString());
  }
  EXPECT_EQ(chain, (std::vector<QString>{"addSet", "setName", "setColour", "setMarker", "points"}))
      << "Delete is disabled with one set, so Tab passes it";

  QTest::mouseClick(points.AddSetButton(), Qt::LeftButton);
  ASSERT_EQ(List().SetCount(), 2u);
  EXPECT_EQ(List().CurrentSet(), 1u);
  EXPECT_EQ(points.SetChooser()->currentText(), "Set 2");
  EXPECT_TRUE(points.DeleteSetButton()->isEnabled());
  // Renamed by typing, the marker chosen with the arrow keys: two steps of the history.
  points.SetName()->setFocus();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return points.SetName()->hasFocus(); }, test::kWindowSystemWait));
  points.SetName()->selectAll();
  QTest::keyClicks(points.SetName(), "Fit, b");
  QTest::keyClick(points.SetName(), Qt::Key_Return);
  EXPECT_EQ(List().Sets()[1].name, "Fit, b");
  EXPECT_TRUE(points.IsWindowVisible()) << "Enter in the name is no close";
  points.SetMarker()->setFocus();
  QTest::keyClick(points.SetMarker(), Qt::Key_Down);  // Plus, Set 2's own, to Square
  EXPECT_EQ(List().Sets()[1].marker, PointMarker::Square);
  EXPECT_EQ(List().Sets()[1].colour, kSetPalette[1]);

  QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(150, 200));
  ASSERT_EQ(List().Size(), 2u);
  EXPECT_EQ(List().Row(0).set, 0u);
  EXPECT_EQ(List().Row(1).set, 1u);
  EXPECT_EQ(Pixel(146, 196), orange) << "the square's corner in the set's colour";
  EXPECT_NE(Pixel(150, 200), orange) << "a square, not a cross";

  // Copied and saved: the set column first.
  QTest::mouseClick(points.GetDlgItem(res::IDC_POINTS_COPY)->GetSafeHwnd(), Qt::LeftButton);
  const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "set\tx\ty\tX\tY");
  EXPECT_TRUE(lines[1].startsWith("Set 1\t51\t")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("Fit, b\t")) << lines[2].toStdString();
  const QString path = dir.filePath(QStringLiteral("sets.csv"));
  ASSERT_TRUE(dlg.SavePointsFile(path.toStdString()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("set,x,y,X,Y\r\nSet 1,51,")) << bytes.constData();
  EXPECT_TRUE(bytes.contains("\r\n\"Fit, b\",")) << bytes.constData();
  std::vector<ExportRow> back;
  std::vector<std::string> sets;
  std::string error;
  ASSERT_TRUE(ReadPointsCsv(std::string_view(bytes.constData(), bytes.size()), back, sets, error));
  EXPECT_EQ(sets, (std::vector<std::string>{"Set 1", "Fit, b"}));
  EXPECT_EQ(back[1].xValue, List().Row(1).xValue);

  // A row not saved: the question first; No keeps the set.
  QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(160, 200));
  {
    ModalAnswerer answers;
    answers.answerNo = true;
    QTest::mouseClick(points.DeleteSetButton(), Qt::LeftButton);
    ASSERT_EQ(answers.Messages(), (std::vector<std::string>{ExecutableBaseName().toStdString() +
                                                            "|Discard 2 points of \"Fit, b\"?"}));
  }
  EXPECT_EQ(List().SetCount(), 2u);
  {
    ModalAnswerer answers;
    QTest::mouseClick(points.DeleteSetButton(), Qt::LeftButton);
    EXPECT_EQ(answers.Count(), 1u);
  }
  ASSERT_EQ(List().SetCount(), 1u);
  EXPECT_EQ(List().Size(), 1u);
  EXPECT_EQ(points.SetChooser()->count(), 1);
  EXPECT_EQ(Table()->model()->rowCount(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Pixel(146, 196) != orange; }, test::kWindowSystemWait));
  // One Ctrl+Z brings the set back with its rows, its name and its marker.
  Table()->setFocus();
  QTest::keyClick(Table(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(List().SetCount(), 2u);
  EXPECT_EQ(List().Size(), 3u);
  EXPECT_EQ(points.SetChooser()->itemText(1), "Fit, b");
  EXPECT_EQ(points.SetChooser()->currentIndex(), 1);
  EXPECT_EQ(points.SetName()->text(), "Fit, b");
  EXPECT_EQ(points.SetMarker()->currentText(), "Square");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Pixel(146, 196) == orange; }, test::kWindowSystemWait));
}

TEST_F(PointsWindowTest, LogarithmicAxesFromTheMenu) {
  StartMeasuring();
  QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(250, 175));
  {
    ModalAnswerer answers;
    Choose(res::ID_GRAPH_LOG_X);  // X minimum 0: told, and it gives way to 1
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Seen()[0].text,
              "Please enter a number greater than 0 for a logarithmic axis.");
  }
  // The check mark shows what measures: logarithmic, from 1 to 100.
  EXPECT_TRUE(dlg.MenuItem(res::ID_GRAPH_LOG_X)->isChecked());
  EXPECT_EQ(Edit(res::IDC_XMIN)->text(), "1");
  EXPECT_NEAR(List().Row(0).xValue, 10.0, 1e-10);
  TypeAxis(res::IDC_XMAX, "1e4");
  EXPECT_TRUE(dlg.MenuItem(res::ID_GRAPH_LOG_X)->isChecked());
  // The row half way along the X axis: 100; the read-out of the current point likewise.
  EXPECT_NEAR(List().Row(0).xValue, 100.0, 1e-10);
  EXPECT_EQ(Table()->model()->index(0, 3).data().toString(), "100");
  Move(175, 175);  // a quarter: 10
  EXPECT_EQ(Text(res::IDC_X_VALUE), "10");
  {
    ModalAnswerer answers;
    TypeAxis(res::IDC_XMIN, "-1");
    EXPECT_EQ(answers.Count(), 2u);  // refused, and again by the measurement
  }
  EXPECT_EQ(dlg.m_calibration.m_dXMin, 1.0);
}

}  // namespace
}  // namespace plotmeter::test
