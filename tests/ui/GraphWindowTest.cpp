// The graph window driven by the pointer: the calibration pass, measuring, freezing, stepping
// back, resizing, the markers on the screen surface, the plot area and the cursor.
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "UiFixture.h"

namespace plotmeter::test {
namespace {

using GraphWindowTest = UiTest;
// The ten read-outs in the order the tests list them: X and Y of the origin, of the X maximum and
// of the Y maximum, then the current position and the two measured values. A dash marks one not
// set yet, while an empty string is what they hold before the first open.
const std::vector<std::string> kAllUnset(10, "-");

TEST_F(GraphWindowTest, BeforeAnyPictureAClickIsRefusedAndNothingElseHappens) {
  // The box is modal, so the click that raises it returns only once the box is answered; the
  // answerer has to stand ready before the click. It records each message as title|text.
  ModalAnswerer answers;
  Click(300, 200);
  ASSERT_EQ(answers.Messages(), std::vector<std::string>{"No Graph|No graph loaded !"});
  EXPECT_EQ(answers.Seen()[0].icon, QMessageBox::NoIcon);
  Click(300, 200, Qt::RightButton);
  Move(300, 200);
  EXPECT_EQ(graph->cursor().shape(), Qt::CrossCursor)
      << "the cross shows over the plot area all the same";
  EXPECT_EQ(answers.Count(), 1u);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 0);
  EXPECT_EQ(Prompts(), std::vector<std::string>(2, ""));
  EXPECT_EQ(ReadOuts(), std::vector<std::string>(10, ""));
}

TEST_F(GraphWindowTest, AFullPassCalibratesAndMeasuresLive) {
  Open(picture);
  ModalAnswerer answers;
  Click(100, 300);
  EXPECT_EQ(Prompts(),
            (std::vector<std::string>{"Click on X axis maximum.", "Right click to reset origin."}));
  Click(400, 300);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"Click on Y axis maximum.",
                                                 "Right click to reset X axis maximum."}));
  Click(100, 50);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"Click to set point",
                                                 "Right click to reset Y axis maximum."}));
  // Here a client row reads as 600 minus its number, so that rows count upwards: the origin's 300
  // stays 300, and the Y maximum clicked at 50 reads 550.
  EXPECT_EQ(ReadOuts(), (std::vector<std::string>{"100", "300", "400", "300", "100", "550", "-",
                                                  "-", "-", "-"}));
  Move(250, 175);
  // X is (250 - 100) / (400 - 100) of the 0 to 100 axis, so 50.00; Y is (300 - 175) / (300 - 50)
  // of it, 50.00 as well.
  EXPECT_EQ(ReadOuts(), (std::vector<std::string>{"100", "300", "400", "300", "100", "550", "250",
                                                  "425", "50.00", "50.00"}));
  // Below the origin's row the Y value goes negative instead of stopping at the axis minimum: (300
  // - 400) / 250 of 100 is -40.00, and X is 200 / 300 of 100, 66.67.
  Move(300, 400);
  EXPECT_EQ(Text(res::IDC_CURRENT_Y), "200");
  EXPECT_EQ(Text(res::IDC_X_VALUE), "66.67");
  EXPECT_EQ(Text(res::IDC_Y_VALUE), "-40.00");
  EXPECT_EQ(answers.Count(), 0u);
  // The blue crosses of the three points, on the picture and again after a repaint.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_TRUE(CrossAt(100, 300, kBlue));
    EXPECT_TRUE(CrossAt(400, 300, kBlue));
    EXPECT_TRUE(CrossAt(100, 50, kBlue));
    // An arm reaches 8 pixels from the centre, so column 108 is the last blue one and 109 shows
    // the picture again.
    EXPECT_EQ(Pixel(109, 300), kPictureColour) << "a cross is 17 pixels across";
    dlg.m_dlgGraph.Invalidate();
  }
}

TEST_F(GraphWindowTest, AClickFreezesAPointAndTheNextReleasesIt) {
  Open(picture);
  Calibrate();
  Move(250, 175);
  Click(250, 175);
  EXPECT_EQ(Text(res::IDC_MESSAGE1), "Click to release point");
  EXPECT_TRUE(CrossAt(250, 175, kRed));
  // The freezing click clears the flag only; the shape on screen turns into the arrow with the
  // next move, as the check after the move to (300, 400) shows.
  EXPECT_EQ(graph->cursor().shape(), Qt::CrossCursor);
  EXPECT_EQ(dlg.m_dlgGraph.m_bCrossCursor, 0) << "the freezing click stops holding the cross";
  Move(300, 400);
  EXPECT_EQ(Text(res::IDC_X_VALUE), "50.00") << "frozen: moves change nothing";
  EXPECT_EQ(graph->cursor().shape(), Qt::ArrowCursor);
  Click(300, 400);
  EXPECT_EQ(Text(res::IDC_MESSAGE1), "Click to set point");
  EXPECT_EQ(graph->cursor().shape(), Qt::CrossCursor);
  EXPECT_FALSE(CrossAt(250, 175, kRed)) << "the release repaints without the red cross";
  EXPECT_EQ(Pixel(250, 175), kPictureColour);
  EXPECT_TRUE(CrossAt(100, 300, kBlue));
  EXPECT_EQ(Text(res::IDC_X_VALUE), "50.00") << "until the next move";
  Move(301, 400);
  // Column 301 gives 201 / 300 of 100, so 67.00, which can be told from both the frozen 50.00 and
  // the 66.67 of the release position.
  EXPECT_EQ(Text(res::IDC_X_VALUE), "67.00");
}

TEST_F(GraphWindowTest, RightClicksStepBackOneStepEach) {
  Open(picture);
  Calibrate();
  Move(250, 175);
  Click(250, 175);  // frozen
  // A right click counts even in the margin, and from a frozen point one is enough to drop the Y
  // maximum: the release is no step of its own.
  Click(5, 5, Qt::RightButton);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"Click on Y axis maximum.",
                                                 "Right click to reset X axis maximum."}));
  EXPECT_EQ(ReadOuts(),
            (std::vector<std::string>{"100", "300", "400", "300", "-", "-", "-", "-", "-", "-"}));
  EXPECT_FALSE(CrossAt(250, 175, kRed));
  EXPECT_FALSE(CrossAt(100, 50, kBlue));
  EXPECT_TRUE(CrossAt(400, 300, kBlue));
  Click(120, 60);  // a new Y maximum; measuring begins live
  EXPECT_EQ(Text(res::IDC_MESSAGE1), "Click to set point");
  EXPECT_EQ(Text(res::IDC_YMAX_Y), "540");
  Click(5, 5, Qt::RightButton);
  Click(5, 5, Qt::RightButton);
  EXPECT_EQ(Prompts(),
            (std::vector<std::string>{"Click on X axis maximum.", "Right click to reset origin."}));
  EXPECT_EQ(ReadOuts(),
            (std::vector<std::string>{"100", "300", "-", "-", "-", "-", "-", "-", "-", "-"}));
  Click(5, 5, Qt::RightButton);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"Click on origin.", ""}));
  EXPECT_EQ(ReadOuts(), kAllUnset);
  EXPECT_FALSE(CrossAt(100, 300, kBlue));
  Click(5, 5, Qt::RightButton);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1) << "nothing before the origin";
  Click(5, 5);  // in the margin: sets the origin there, its cross drawn outside the picture
  EXPECT_EQ(Text(res::IDC_ORIGIN_X), "5");
  EXPECT_EQ(Pixel(5, 5), kBlue);
}

TEST_F(GraphWindowTest, AResizeRestartsAtOnceAndItsNoticeComesOnceWithTheNextMove) {
  Open(picture);
  Click(100, 300);
  Click(400, 300);
  // Step 1 asks for the origin, 2 for the X maximum, 3 for the Y maximum, and 4 is measuring; so
  // there are two points here for the resize to discard.
  ASSERT_EQ(dlg.m_calibration.m_nStep, 3);
  ModalAnswerer answers;
  for (int w = 610; w <= 640; w += 10) graph->resize(w, 460);  // dragging through several sizes
  EXPECT_EQ(answers.Count(), 0u) << "no notice during the resize";
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"Click on origin.", ""}));
  EXPECT_EQ(ReadOuts(), kAllUnset);
  EXPECT_FALSE(CrossAt(100, 300, kBlue));
  // The window is now 640 x 460; less the 10-pixel margin, the picture's last pixel is (629, 449).
  EXPECT_EQ(Pixel(629, 449), kPictureColour) << "repainted at the new size";
  Move(2, 2);  // outside the plot area
  EXPECT_EQ(answers.Messages(),
            std::vector<std::string>{
                "Graph Resized|Graph has been resized!. Please re-enter coordinates."});
  EXPECT_EQ(dlg.m_dlgGraph.m_bResized, 0);
  // With the notice given, neither a further move nor a resize with no point set may bring a
  // second one.
  Move(200, 200);
  graph->resize(600, 450);  // in step 1: only a repaint
  Move(210, 200);
  EXPECT_EQ(answers.Count(), 1u);
}

TEST_F(GraphWindowTest, ThePlotAreaExcludesTheMarginAndThePicturesFirstRowAndColumn) {
  Open(picture);
  Calibrate();
  struct Row {
    int x, y;
    bool inside;
  };
  // Client area 600 x 450, margin 10: inside from 11 to 589 across and 11 to 439 down.
  const Row rows[] = {{11, 11, true},    {10, 200, false},  {200, 10, false}, {589, 439, true},
                      {590, 200, false}, {200, 440, false}, {300, 200, true}};
  for (const Row& r : rows) {
    // This makes the read-out 300, so a move outside that wrongly updated it would show; the text
    // expected there is the 300 left from before.
    Move(300, 200);  // a known inside position first
    const std::string before = Text(res::IDC_CURRENT_X);
    Move(r.x, r.y);
    EXPECT_EQ(dlg.m_dlgGraph.m_bCrossCursor, r.inside ? 1 : 0) << r.x << "," << r.y;
    EXPECT_EQ(Text(res::IDC_CURRENT_X), r.inside ? std::to_string(r.x) : before)
        << r.x << "," << r.y;
  }
  // The cross stays up to the first move after the one that left the plot area.
  Move(300, 200);
  // The move out of the area already clears the flag, as the rows above check, yet the shape lags
  // one move behind.
  Move(5, 5);
  EXPECT_EQ(graph->cursor().shape(), Qt::CrossCursor);
  Move(6, 5);
  EXPECT_EQ(graph->cursor().shape(), Qt::ArrowCursor);
}

// In the main window Enter opens the Open dialog and Escape closes the window; here neither key
// may do so.
TEST_F(GraphWindowTest, EnterAndEscapeLeaveTheGraphWindowAsItIs) {
  Open(picture);
  Click(100, 300);
  Activate(graph);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(graph, key);
    EXPECT_TRUE(graph->isVisible()) << key;
    EXPECT_EQ(QApplication::activeWindow(), graph) << "the focus stays in it";
    EXPECT_EQ(dlg.m_calibration.m_nStep, 2) << "the calibration goes on";
  }
  // The keys of the graph window itself still work.
  Move(200, 200);
  QTest::keyClick(graph, Qt::Key_Right);
  QTest::keyClick(graph, Qt::Key_Space);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 3);
}

// The main window's command keys, pressed in the graph window, run its commands as from there.
TEST_F(GraphWindowTest, CtrlOCtrlSAndCtrlQWorkHereAsInTheMainWindow) {
  const QString other = WritePicture("other.bmp", 30, 20, kOtherColour);
  // The shortcut has to arrive in the graph window, and a file dialog takes the activation away;
  // so the window is activated anew before each key.
  Activate(graph);
  {
    ModalAnswerer answers({other});
    QTest::keyClick(graph, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Seen()[0].kind, "file");
  }
  EXPECT_EQ(dlg.m_document.GetFileName(), QDir::toNativeSeparators(other).toStdString());
  EXPECT_TRUE(dlg.m_document.HasGraph());

  Activate(graph);
  const QString csv = dir.filePath("points.csv");
  {
    ModalAnswerer answers({csv});
    QTest::keyClick(graph, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(answers.Count(), 1u);
  }
  EXPECT_TRUE(QFileInfo::exists(csv)) << "Save Points wrote the (empty) list";

  Activate(graph);
  QTest::keyClick(graph, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(main->isVisible()) << "Exit ended the main window";
}

}  // namespace
}  // namespace plotmeter::test
