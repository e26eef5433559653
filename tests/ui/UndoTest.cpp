// Edit > Undo and Redo through the real windows: every kind of edit of a session taken back in
// order and made again (a table of edits), from the menu and by Ctrl+Z and Ctrl+Shift+Z in each
// window; a new picture starts a new history.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <functional>
#include <vector>

#include "PointsDlg.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

class UndoTest : public UiTest {
 protected:
  QTableView* Table() const { return dlg.m_dlgPoints.Table(); }

  // What an edit changes as the windows show it: the calibration's read-outs and second prompt,
  // the step, the axis edits and check marks, and the table.
  std::vector<std::string> Edited() const {
    std::vector<std::string> out = ReadOuts();
    out.resize(6);  // origin, X maximum, Y maximum
    out.push_back(Text(res::IDC_MESSAGE2));
    out.push_back("step " + std::to_string(dlg.m_calibration.m_nStep));
    for (int id : {res::IDC_XMIN, res::IDC_XMAX, res::IDC_YMIN, res::IDC_YMAX})
      out.push_back(Text(id));
    out.push_back(std::to_string(dlg.MenuItem(res::ID_GRAPH_LOG_X)->isChecked()) +
                  std::to_string(dlg.MenuItem(res::ID_GRAPH_LOG_Y)->isChecked()));
    if (QTableView* table = Table())
      for (int r = 0; r < table->model()->rowCount(); ++r)
        for (int c = 0; c < table->model()->columnCount(); ++c)
          out.push_back(table->model()->index(r, c).data().toString().toStdString());
    return out;
  }
};

TEST_F(UndoTest, UndoWalksBackEveryKindOfEditInOrderAndRedoWalksForward) {
  Open(picture);
  Choose(res::ID_GRAPH_POINTS);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.m_dlgPoints.GetSafeHwnd(), test::kWindowSystemWait));
  const struct {
    const char* what;
    std::function<void()> edit;
  } edits[] = {
      {"origin clicked", [&] { Click(100, 300); }},
      {"X maximum clicked", [&] { Click(400, 300); }},
      {"Y maximum clicked", [&] { Click(100, 50); }},
      {"X maximum typed", [&] { TypeAxis(res::IDC_XMAX, "10"); }},
      {"Y minimum typed", [&] { TypeAxis(res::IDC_YMIN, "1"); }},
      {"Y axis logarithmic", [&] { Choose(res::ID_GRAPH_LOG_Y); }},
      {"point added by Ctrl+click",
       [&] { QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(150, 200)); }},
      {"point added by a freezing click",
       [&] {
         Move(250, 120);
         Click(250, 120);
         Click(250, 120);  // the release adds nothing
       }},
      {"point added by Insert",
       [&] {
         Move(300, 250);
         Activate(graph);
         QTest::keyClick(graph, Qt::Key_Insert);
       }},
      {"point deleted",
       [&] {
         Table()->selectRow(1);
         Table()->setFocus();
         QTest::keyClick(Table(), Qt::Key_Delete);
       }},
      {"X axis logarithmic, its 0 put right after the notice",
       [&] {
         ModalAnswerer answers;
         Choose(res::ID_GRAPH_LOG_X);
         EXPECT_EQ(answers.Count(), 1u);
       }},
      {"Y maximum stepped back", [&] { Click(200, 200, Qt::RightButton); }},
      {"X maximum stepped back", [&] { Click(200, 200, Qt::RightButton); }},
  };
  std::vector<std::vector<std::string>> states{Edited()};
  for (const auto& e : edits) {
    e.edit();
    states.push_back(Edited());
    ASSERT_NE(states.back(), states[states.size() - 2]) << e.what << " changed nothing";
  }
  ASSERT_EQ(dlg.m_calibration.m_nStep, 2);
  ASSERT_EQ(dlg.m_points.List().Size(), 2u);

  // Back, by turns from the menu, Ctrl+Z in the graph window and in the table.
  for (std::size_t i = std::size(edits); i-- > 0;) {
    switch (i % 3) {
      case 0:
        Choose(res::ID_EDIT_UNDO);
        break;
      case 1:
        Activate(graph);
        QTest::keyClick(graph, Qt::Key_Z, Qt::ControlModifier);
        break;
      default:
        Table()->setFocus();
        QTest::keyClick(Table(), Qt::Key_Z, Qt::ControlModifier);
        break;
    }
    EXPECT_EQ(Edited(), states[i]) << "undo of " << edits[i].what;
  }
  EXPECT_FALSE(dlg.CanUndo());
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
  // Forward again, to where the edits left it.
  for (std::size_t i = 0; i < std::size(edits); ++i) {
    if (i % 2 == 0) {
      Choose(res::ID_EDIT_REDO);
    } else {
      Activate(graph);
      QTest::keyClick(graph, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_EQ(Edited(), states[i + 1]) << "redo of " << edits[i].what;
  }
  EXPECT_FALSE(dlg.CanRedo());
  // The calibration goes on from where the redo left it.
  Click(400, 300);
  Click(100, 50);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 4);
  Move(250, 175);
  EXPECT_EQ(Text(res::IDC_X_VALUE), "1") << "half way along a logarithmic X axis of 0.1 to 10";
}

TEST_F(UndoTest, AnEditAfterAnUndoDropsTheRedoAndANewPictureTheHistory) {
  Open(picture);
  Calibrate();
  TypeAxis(res::IDC_XMAX, "10");
  Choose(res::ID_EDIT_UNDO);
  EXPECT_EQ(Text(res::IDC_XMAX), "100");
  EXPECT_TRUE(dlg.CanRedo());
  TypeAxis(res::IDC_XMAX, "50");
  EXPECT_FALSE(dlg.CanRedo());
  Choose(res::ID_EDIT_UNDO);
  EXPECT_EQ(Text(res::IDC_XMAX), "100");
  // The measuring still reads the point under the pointer after an undo of the axes.
  Move(250, 175);
  EXPECT_EQ(Text(res::IDC_X_VALUE), "50.00");

  Open(picture);
  EXPECT_FALSE(dlg.CanUndo());
  EXPECT_FALSE(dlg.CanRedo());
  ModalAnswerer answers;
  Choose(res::ID_EDIT_UNDO);  // nothing to undo: nothing happens, no box
  EXPECT_EQ(answers.Count(), 0u);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
}

}  // namespace
}  // namespace plotmeter::test
