// What shows the session (a window, or a test) implements to be told of its changes: the session
// calls each observer after every command that changed it, with what the command changed.
// Standard library only.
#pragma once

namespace plotmeter {

// Points: the rows or the data sets changed as a whole (a removal, an undo or redo, a set edited
// or removed, a new list); PointsAdded: rows appended at the end, the others as they were;
// PointValues: every row measured again, where it lies unchanged; SetAdded: a data set appended
// and made current, no row changed; CurrentSet: another set made current; Selection: other rows
// selected (a change of the list as a whole selects none, and tells only that change).
enum class SessionChange {
  Picture,
  Calibration,
  Axes,
  Points,
  PointsAdded,
  PointValues,
  SetAdded,
  CurrentSet,
  Selection,
  Saved,
  All
};

class ISessionObserver {
 public:
  virtual ~ISessionObserver() = default;
  virtual void OnSessionChanged(SessionChange change) = 0;
};

}  // namespace plotmeter
