// The session's points: each command tells its observers what it changed (rows appended, rows
// measured again, a set added or made current, the list as a whole) and tells no one when it
// changed nothing; a project's points come in as saved and on its axes' kinds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Session.h"

namespace plotmeter {
namespace {

const char* Name(SessionChange change) {
  switch (change) {
    case SessionChange::Picture:
      return "picture";
    case SessionChange::Calibration:
      return "calibration";
    case SessionChange::Axes:
      return "axes";
    case SessionChange::Points:
      return "points";
    case SessionChange::PointsAdded:
      return "added";
    case SessionChange::PointValues:
      return "values";
    case SessionChange::SetAdded:
      return "set added";
    case SessionChange::CurrentSet:
      return "current set";
    case SessionChange::Selection:
      return "selection";
    case SessionChange::Saved:
      return "saved";
    case SessionChange::All:
      return "all";
  }
  return "?";
}

struct Recorder final : ISessionObserver {
  void OnSessionChanged(SessionChange change) override { told.push_back(Name(change)); }
  std::vector<std::string> told;
};

TEST(SessionPoints, EachCommandTellsWhatItChangedAndNothingWhenItChangedNothing) {
  CSession session;
  Recorder recorder;
  session.AddObserver(recorder);
  const PictureFrame frame{300, 200, 320, 220, 10};
  AxisMapping mapping;
  mapping.xAxisLength = mapping.yAxisLength = 100.0;
  AxisMapping log = mapping;
  log.logY = true;
  log.yMin = 1.0;
  const struct {
    const char* what;
    std::function<void()> command;
    std::vector<std::string> told;
  } steps[] = {
      {"a point without a picture", [&] { session.AddPoint({}, 5, 5, mapping); }, {}},
      {"a point", [&] { session.AddPoint(frame, 50, 60, mapping); }, {"added"}},
      {"no positions", [&] { session.AddPositions(frame, {}, mapping); }, {}},
      {"two positions measured on a logarithmic Y axis",
       [&] {
         session.AddPositions(frame, {{1, 2}, {3, 4}}, log);
       },
       {"added"}},
      {"rows selected, out of order, repeated and past the end",
       [&] {
         session.Select({2, 0, 2, 9});
       },
       {"selection"}},
      {"the same rows selected",
       [&] {
         session.Select({0, 2});
       },
       {}},
      {"the calibration followed", [&] { session.FollowPoints(mapping); }, {"values"}},
      {"followed again, unchanged", [&] { session.FollowPoints(mapping); }, {}},
      {"no row removed", [&] { session.RemovePoints({7}); }, {}},
      {"a row added to the selected ones",
       [&] {
         session.AddPoint(frame, 70, 80, mapping);
         EXPECT_EQ(session.Selection(), (std::vector<std::size_t>{0, 2}));
       },
       {"added"}},
      {"a row removed, none selected",
       [&] {
         session.RemovePoints({0});
         EXPECT_TRUE(session.Selection().empty());
       },
       {"points"}},
      {"undone", [&] { session.UndoPoints(); }, {"points"}},
      {"redone", [&] { session.RedoPoints(); }, {"points"}},
      {"a set added", [&] { session.AddSet(); }, {"set added"}},
      {"the current set chosen again", [&] { session.SelectSet(1); }, {}},
      {"no such set", [&] { session.SelectSet(5); }, {}},
      {"the first set chosen", [&] { session.SelectSet(0); }, {"current set"}},
      {"a set edited as it is", [&] { session.EditSet(0, session.Points().Sets()[0]); }, {}},
      {"a set renamed",
       [&] {
         DataSet set = session.Points().Sets()[1];
         set.name = "Fit";
         session.EditSet(1, set);
       },
       {"points"}},
      {"a set removed", [&] { session.RemoveSet(1); }, {"points"}},
      {"the only set kept", [&] { session.RemoveSet(0); }, {}},
      {"saved", [&] { session.MarkSaved("/p.plotmeter"); }, {"saved"}},
      {"a new picture's empty list", [&] { session.ClearPoints(); }, {"points"}},
  };
  for (const auto& s : steps) {
    recorder.told.clear();
    s.command();
    EXPECT_EQ(recorder.told, s.told) << s.what;
  }
  EXPECT_TRUE(session.Points().IsEmpty());
  EXPECT_FALSE(session.Points().CanUndo());
  session.RemoveObserver(recorder);
}

TEST(SessionPoints, RowsAreTheSessionsAtEveryMomentAndAProjectBringsThemSaved) {
  CSession session;
  const PictureFrame frame{300, 200, 320, 220, 10};
  AxisMapping mapping;
  mapping.xAxisLength = mapping.yAxisLength = 100.0;
  mapping.logX = true;
  mapping.xMin = 1.0;
  ASSERT_TRUE(session.AddPoint(frame, 50, 60, mapping));
  EXPECT_TRUE(session.PointsLogX()) << "the values' texts follow the axes they were measured on";
  EXPECT_EQ(session.Points().UnexportedCount(), 1u);
  EXPECT_TRUE(session.State().points.empty()) << "the rows are Points(), not a copy";
  SessionState snapshot = session.Snapshot();
  ASSERT_EQ(snapshot.points.size(), 1u);
  EXPECT_EQ(snapshot.points[0].clientX, 50);
  ASSERT_EQ(snapshot.sets.size(), 1u);

  // A project: its rows and sets, counted as saved, their values' axes the project's.
  snapshot.points.push_back(snapshot.points[0]);
  snapshot.points[1].set = 1;
  snapshot.sets.push_back(DefaultDataSet(1));
  snapshot.axes.logX = false;
  snapshot.axes.logY = true;
  Recorder recorder;
  session.AddObserver(recorder);
  session.Replace(snapshot, "/p.plotmeter");
  EXPECT_EQ(recorder.told, std::vector<std::string>{"all"});
  EXPECT_EQ(session.Points().Size(), 2u);
  EXPECT_EQ(session.Points().SetSize(1), 1u);
  EXPECT_EQ(session.Points().UnexportedCount(), 0u);
  EXPECT_FALSE(session.Points().CanUndo()) << "a project starts the list's history";
  EXPECT_FALSE(session.PointsLogX());
  EXPECT_TRUE(session.PointsLogY());
  EXPECT_TRUE(session.State().points.empty());
  EXPECT_EQ(session.ProjectPath(), "/p.plotmeter");
  session.RemoveObserver(recorder);
}

// Undo and redo are the session's commands over one history: a points step is replayed by the
// session (its observers told), a calibration step gives back the state the windows show; an
// axis change not recorded yet is taken back first, and a new history has nothing to undo.
TEST(SessionHistory, UndoAndRedoReplayPointsAndGiveBackTheCalibration) {
  CSession session;
  Recorder recorder;
  session.AddObserver(recorder);
  const PictureFrame frame{300, 200, 320, 220, 10};
  AxisMapping mapping;
  mapping.xAxisLength = mapping.yAxisLength = 100.0;
  CalibrationEditState clicked, measuring, typed;
  clicked.step = 2;
  measuring.step = 4;
  typed = measuring;
  typed.axes.xMax = 50.0;

  session.RecordCalibrationEdit({}, clicked);
  session.RecordCalibrationEdit(clicked, measuring);
  session.SetEditState(measuring);
  ASSERT_TRUE(session.AddPoint(frame, 50, 60, mapping));  // recorded by the session
  std::optional<CalibrationEditState> show;
  recorder.told.clear();
  // Undone with the X maximum typed meanwhile: the typing goes back first, the points untouched.
  ASSERT_TRUE(session.Undo(typed, show));
  EXPECT_EQ(show, std::optional<CalibrationEditState>(measuring));
  EXPECT_TRUE(recorder.told.empty());
  session.EditShown(measuring);
  ASSERT_TRUE(session.Undo(measuring, show));
  EXPECT_FALSE(show) << "a points step";
  EXPECT_TRUE(session.Points().IsEmpty());
  EXPECT_EQ(recorder.told, (std::vector<std::string>{"points"}));
  session.EditShown(measuring);
  ASSERT_TRUE(session.Undo(measuring, show));
  EXPECT_EQ(show, std::optional<CalibrationEditState>(clicked));
  session.EditShown(clicked);
  ASSERT_TRUE(session.Redo(show));
  EXPECT_EQ(show, std::optional<CalibrationEditState>(measuring));
  session.EditShown(measuring);
  ASSERT_TRUE(session.Redo(show));
  EXPECT_FALSE(show);
  EXPECT_EQ(session.Points().Size(), 1u);
  ASSERT_TRUE(session.Redo(show));
  EXPECT_EQ(show, std::optional<CalibrationEditState>(typed));
  EXPECT_FALSE(session.Redo(show));

  session.ClearHistory();
  EXPECT_FALSE(session.Undo(measuring, show));
  EXPECT_FALSE(session.History().CanRedo());
  session.RemoveObserver(recorder);
}

// Each command that changes the points list or its data sets is one step of the history, made
// by the session itself; a command that changes nothing, a selection and a set chosen are none.
// An axis edit the windows showed meanwhile (SetEditState) is kept first, as its own step.
TEST(SessionHistory, EachPointsCommandIsOneStepOfTheHistory) {
  CSession session;
  const PictureFrame frame{300, 200, 320, 220, 10};
  AxisMapping mapping;
  mapping.xAxisLength = mapping.yAxisLength = 100.0;
  CalibrationEditState measuring, typed;
  measuring.step = 4;
  typed = measuring;
  typed.axes.xMax = 50.0;
  session.RecordCalibrationEdit({}, measuring);
  session.SetEditState(measuring);
  const struct {
    const char* what;
    std::function<void()> command;
    std::size_t steps;
  } commands[] = {
      {"a point", [&] { session.AddPoint(frame, 50, 60, mapping); }, 1},
      {"a point without a picture", [&] { session.AddPoint({}, 5, 5, mapping); }, 0},
      {"positions",
       [&] {
         session.AddPositions(frame, {{1, 2}, {3, 4}}, mapping);
       },
       1},
      {"no positions", [&] { session.AddPositions(frame, {}, mapping); }, 0},
      {"rows selected", [&] { session.Select({0}); }, 0},
      {"two rows removed",
       [&] {
         session.RemovePoints({0, 1});
       },
       1},
      {"no row removed", [&] { session.RemovePoints({7}); }, 0},
      {"a set added", [&] { session.AddSet(); }, 1},
      {"a set chosen", [&] { session.SelectSet(0); }, 0},
      {"a set renamed",
       [&] {
         DataSet set = session.Points().Sets()[1];
         set.name = "Fit";
         session.EditSet(1, set);
       },
       1},
      {"a set edited as it is", [&] { session.EditSet(1, session.Points().Sets()[1]); }, 0},
      {"a set removed", [&] { session.RemoveSet(1); }, 1},
      {"the only set kept", [&] { session.RemoveSet(0); }, 0},
      {"a point after an axis edit",
       [&] {
         session.SetEditState(typed);
         session.AddPoint(frame, 70, 80, mapping);
       },
       2},
  };
  for (const auto& c : commands) {
    const std::size_t before = session.History().UndoCount();
    c.command();
    EXPECT_EQ(session.History().UndoCount() - before, c.steps) << c.what;
  }
  // The last point goes back first, then the axis edit.
  std::optional<CalibrationEditState> show;
  ASSERT_TRUE(session.Undo(typed, show));
  EXPECT_FALSE(show);
  ASSERT_TRUE(session.Undo(typed, show));
  EXPECT_EQ(show, std::optional<CalibrationEditState>(measuring));
}

}  // namespace
}  // namespace plotmeter
