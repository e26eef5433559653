// The pointer keys of the graph window: arrows move the pointer by one pixel (ten with Shift)
// as the mouse would, Space clicks the left button and Backspace the right, at the pointer; a
// whole calibration and measurement done from the keyboard after the first pointer position.
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include "Input.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

class PointerKeysTest : public UiTest {
 protected:
  void Key(Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int i = 0; i < times; ++i) QTest::keyClick(graph, key, modifiers);
  }
  // Moves by (dx, dy) pixels with the arrow keys, ten at a time with Shift, then one at a time.
  void Walk(int dx, int dy) {
    const Qt::Key xKey = dx < 0 ? Qt::Key_Left : Qt::Key_Right;
    const Qt::Key yKey = dy < 0 ? Qt::Key_Up : Qt::Key_Down;
    Key(xKey, std::abs(dx) / 10, Qt::ShiftModifier);
    Key(xKey, std::abs(dx) % 10);
    Key(yKey, std::abs(dy) / 10, Qt::ShiftModifier);
    Key(yKey, std::abs(dy) % 10);
  }
  std::vector<std::string> Current() const {
    return {Text(res::IDC_CURRENT_X), Text(res::IDC_CURRENT_Y)};
  }
};

TEST_F(PointerKeysTest, AWholeCalibrationAndMeasurementFromTheKeyboard) {
  Open(picture);
  Activate(graph);
  ModalAnswerer answers;
  Move(100, 300);  // the one pointer position that the keys start from
  Key(Qt::Key_Space);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 2);
  EXPECT_TRUE(CrossAt(100, 300, kBlue));
  Walk(300, 0);
  Key(Qt::Key_Space);
  Walk(-300, -250);
  Key(Qt::Key_Space);
  EXPECT_EQ(ReadOuts(), (std::vector<std::string>{"100", "300", "400", "300", "100", "550", "-",
                                                  "-", "-", "-"}));
  Walk(150, 125);  // measuring live as the pointer goes
  EXPECT_EQ(ReadOuts(), (std::vector<std::string>{"100", "300", "400", "300", "100", "550", "250",
                                                  "425", "50.00", "50.00"}));
  EXPECT_EQ(graph->cursor().shape(), Qt::CrossCursor);
  Key(Qt::Key_Space);  // freezes the point
  EXPECT_EQ(Text(res::IDC_MESSAGE1), "Click to release point");
  EXPECT_TRUE(CrossAt(250, 175, kRed));
  Walk(1, 0);
  EXPECT_EQ(Current(), (std::vector<std::string>{"250", "425"})) << "frozen";
  Key(Qt::Key_Space);  // releases it
  EXPECT_EQ(Text(res::IDC_MESSAGE1), "Click to set point");
  Walk(-1, 0);
  EXPECT_EQ(Current(), (std::vector<std::string>{"250", "425"}));
  Key(Qt::Key_Backspace);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 3);
  EXPECT_FALSE(CrossAt(100, 50, kBlue));
  Key(Qt::Key_Backspace, 3);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1) << "back to the origin, and no further";
  EXPECT_EQ(answers.Count(), 0u);
}

TEST_F(PointerKeysTest, EachArrowMovesOneOrTenPixelsAsTheMousesOwnMove) {
  Open(picture);
  Calibrate();
  Activate(graph);
  struct Row {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int dx, dy;
  };
  const Row rows[] = {
      {Qt::Key_Left, Qt::NoModifier, -1, 0},      {Qt::Key_Right, Qt::NoModifier, 1, 0},
      {Qt::Key_Up, Qt::NoModifier, 0, -1},        {Qt::Key_Down, Qt::NoModifier, 0, 1},
      {Qt::Key_Left, Qt::ShiftModifier, -10, 0},  {Qt::Key_Down, Qt::ShiftModifier, 0, 10},
      {Qt::Key_Right, Qt::ControlModifier, 0, 0}, {Qt::Key_Up, Qt::AltModifier, 0, 0}};
  for (const Row& r : rows) {
    Move(300, 200);
    Key(r.key, 1, r.modifiers);
    // The current point's y is reflected about the origin's row, 300.
    EXPECT_EQ(Current(), (std::vector<std::string>{std::to_string(300 + r.dx),
                                                   std::to_string(600 - (200 + r.dy))}))
        << r.key << " " << r.modifiers;
  }
  // Out of the plot area and back, as the mouse: the margin stops the live read-out.
  Move(12, 200);
  Key(Qt::Key_Left, 2);
  EXPECT_EQ(dlg.m_dlgGraph.m_bCrossCursor, 0);
  EXPECT_EQ(Text(res::IDC_CURRENT_X), "11");
  Key(Qt::Key_Right);
  EXPECT_EQ(Text(res::IDC_CURRENT_X), "11");
  // The pointer stays on the client area: a click there still counts.
  Key(Qt::Key_Left, 3, Qt::ShiftModifier);
  Key(Qt::Key_Space);
  EXPECT_EQ(Text(res::IDC_MESSAGE1), "Click to release point");
  EXPECT_EQ(Text(res::IDC_CURRENT_X), "0");
}

TEST_F(PointerKeysTest, KeysDoNothingBeforeThePointerIsKnownAndRepeatsDoNotClick) {
  Activate(graph);
  {
    ModalAnswerer answers;
    Key(Qt::Key_Space);
    Key(Qt::Key_Right);
    EXPECT_EQ(answers.Count(), 0u) << "no pointer position yet";
    Move(300, 200);
    Key(Qt::Key_Space);  // a left click without a picture
    EXPECT_EQ(answers.Messages(), std::vector<std::string>{"No Graph|No graph loaded !"});
  }

  Open(picture);
  Move(100, 300);
  Key(Qt::Key_Space);
  ASSERT_EQ(dlg.m_calibration.m_nStep, 2);
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Backspace}) {
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(graph, &repeat);
    EXPECT_EQ(dlg.m_calibration.m_nStep, 2) << "an auto-repeat clicks nothing";
  }
}

TEST_F(PointerKeysTest, ThePointerFollowsWhereItCanAndItsEchoIsNotDeliveredTwice) {
  Open(picture);
  Calibrate();
  Activate(graph);
  Move(300, 200);
  Key(Qt::Key_Right);
  EXPECT_EQ(QCursor::pos(), graph->mapToGlobal(QPoint(301, 200)));
  // The window system reports the move it made only once events run; by then the pointer has
  // been somewhere else: that report must not take the measurement back.
  Key(Qt::Key_Right);
  QMouseEvent elsewhere(QEvent::MouseMove, QPointF(200, 200), graph->mapToGlobal(QPointF(200, 200)),
                        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(graph, &elsewhere);
  QApplication::processEvents();
  EXPECT_EQ(Text(res::IDC_CURRENT_X), "200");
  Move(305, 200);
  EXPECT_EQ(Text(res::IDC_CURRENT_X), "305") << "later moves arrive";

  // Where the pointer cannot be moved (Wayland), the window's own point moves all the same.
  dlg.m_dlgGraph.m_pfnCanMoveSystemPointer = [] { return false; };
  const QPoint before = QCursor::pos();
  Key(Qt::Key_Down, 1, Qt::ShiftModifier);
  EXPECT_EQ(QCursor::pos(), before);
  EXPECT_EQ(Current(), (std::vector<std::string>{"305", "390"}));
  Key(Qt::Key_Space);
  EXPECT_EQ(Text(res::IDC_MESSAGE1), "Click to release point");
  EXPECT_TRUE(CrossAt(305, 210, kRed));
}

}  // namespace
}  // namespace plotmeter::test
