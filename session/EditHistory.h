// The history of a session's edits, for undo and redo: each step is either a change of the
// calibration or the axes, kept as the state before and after it, or a change of the points
// list, whose rows the list's own history keeps (CPointList::Undo, Redo). A change made by
// another way since the last step (an axis text read by a pointer move) is taken into the next
// step recorded, so that nothing slips between two steps. Standard library only.
#pragma once

#include <optional>
#include <vector>

#include "AxesState.h"
#include "Point.h"

namespace plotmeter {

// The calibration and axes as an edit changes them: the step, its three points as the
// calibration stores them, the axis values and kinds.
struct CalibrationEditState {
  int step = 0;
  Point origin, xMax, yMax;
  AxesState axes;
  bool operator==(const CalibrationEditState& o) const;
  bool operator!=(const CalibrationEditState& o) const { return !(*this == o); }
};

struct EditStep {
  bool bPoints = false;  // a change of the points list
  CalibrationEditState before, after;
};

class CEditHistory {
 public:
  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  std::size_t UndoCount() const { return m_undo.size(); }

  // A new history: nothing to undo or redo, no state known.
  void Clear();
  // `now` after an edit that started from `before`: one step when it differs from the state the
  // history last knew (or, when it knows none, from `before`). Drops what could be redone.
  void RecordCalibration(const CalibrationEditState& before, const CalibrationEditState& now);
  // A change of the points list, after what changed meanwhile (`now` against the state last
  // known). Drops what could be redone.
  void RecordPoints(const CalibrationEditState& now);
  // The step to take back (first recording what changed since, from `now`), or none; the caller
  // shows its `before` (or undoes the list's change) and then tells Shown.
  std::optional<EditStep> Undo(const CalibrationEditState& now);
  // The step to make again, or none; the caller shows its `after` (or redoes the list's change)
  // and then tells Shown.
  std::optional<EditStep> Redo();
  // The state the windows show after an undo or redo.
  void Shown(const CalibrationEditState& now);

 private:
  std::vector<EditStep> m_undo, m_redo;
  std::optional<CalibrationEditState> m_last;  // the state as the history last left it
};

}  // namespace plotmeter
