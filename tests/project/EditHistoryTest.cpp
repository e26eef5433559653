// The edit history: steps in order, a change made between two steps kept with the next one, an
// edit after an undo dropping the redo, points steps among calibration steps.
#include <gtest/gtest.h>

#include "EditHistory.h"

namespace plotmeter {
namespace {

CalibrationEditState At(int step, double xMax = 100) {
  CalibrationEditState s;
  s.step = step;
  s.axes.xMax = xMax;
  return s;
}

TEST(EditHistoryTest, UndoAndRedoWalkTheStepsInOrder) {
  CEditHistory h;
  h.RecordCalibration(At(1), At(2));
  h.RecordCalibration(At(2), At(2));  // no change: no step
  h.RecordPoints(At(2));
  h.RecordCalibration(At(2), At(3));
  ASSERT_EQ(h.UndoCount(), 3u);
  std::optional<EditStep> s = h.Undo(At(3));
  ASSERT_TRUE(s && !s->bPoints);
  EXPECT_EQ(s->before, At(2));
  h.Shown(At(2));
  s = h.Undo(At(2));
  ASSERT_TRUE(s && s->bPoints);
  s = h.Undo(At(2));
  ASSERT_TRUE(s && !s->bPoints);
  EXPECT_EQ(s->before, At(1));
  h.Shown(At(1));
  EXPECT_FALSE(h.Undo(At(1)));
  s = h.Redo();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->after, At(2));
  h.Shown(At(2));
  EXPECT_TRUE(h.CanRedo());
  // A new edit drops what could be redone.
  h.RecordCalibration(At(2), At(2, 10));
  EXPECT_FALSE(h.CanRedo());
}

TEST(EditHistoryTest, AChangeMadeBetweenStepsGoesWithTheNextOne) {
  CEditHistory h;
  h.RecordCalibration(At(3), At(4));
  // The axes changed by another way (a pointer move read the edit), then a point was added.
  h.RecordPoints(At(4, 10));
  ASSERT_EQ(h.UndoCount(), 3u);
  EXPECT_TRUE(h.Undo(At(4, 10))->bPoints);
  EXPECT_EQ(h.Undo(At(4, 10))->before, At(4));
  // And one not yet kept when Undo comes is the one taken back.
  CEditHistory g;
  g.RecordCalibration(At(1), At(2));
  const std::optional<EditStep> s = g.Undo(At(2, 5));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->before, At(2));
  EXPECT_EQ(s->after, At(2, 5));
  g.Clear();
  EXPECT_FALSE(g.CanUndo() || g.CanRedo());
}

}  // namespace
}  // namespace plotmeter
