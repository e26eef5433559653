/*
 * Checks how a point list keeps its rows in named data sets and how those sets come out as text.
 * The edit tests run a scripted change on a fresh CPointList, flatten its sets and rows into one
 * string with State, and compare that string after the edit, after undoing back to the start and
 * after redoing. The other tests cover refused edits, export counts per set, replacing the whole
 * content, and a set column that is written and read back. Picture and axes are chosen so that
 * expected numbers can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PointList.h"
#include "PointsText.h"

namespace plotmeter {
namespace {

// One to one: client x is picture x + 10.5 (PictureFrame.h), so each row tells its client x.
constexpr PictureFrame kFrame{300, 200, 320, 220, 10};

// X is the picture x, Y the height above picture row 100.
AxisMapping Mapping() {
  AxisMapping m;
  m.origin = {0, 100};
  // At this length one picture pixel is one axis unit. Client y 50, which Add uses, is picture y
  // 50 - 10 + 0.5 = 40.5, so the rows it adds have Y = 100 - 40.5 = 59.5.
  m.xAxisLength = m.yAxisLength = 100;
  return m;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
// without the row.
void Add(CPointList& list, int x) { ASSERT_TRUE(list.Add(kFrame, x, 50, Mapping())); }

std::string Unstarred(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '*'), s.end());
  return s;
}

// The list as text: its sets ("name" with the current one starred) and its rows ("x:set").
std::string State(const CPointList& list) {
  std::string s;
  for (std::size_t i = 0; i < list.SetCount(); ++i)
    s += list.Sets()[i].name + (i == list.CurrentSet() ? "* " : " ");
  s += '|';
  // PixelX() is a whole picture pixel, so adding the margin of 10 gives the client x back: client
  // 20 is picture 10.5, pixel 10, printed as 20.
  for (const PointRow& r : list.Rows())
    s += ' ' + std::to_string(r.PixelX() + 10) + ':' + std::to_string(r.set);
  return s;
}

TEST(DataSets, EachChangeUndoesAndRedoesWithTheRowsOfItsSet) {
  struct Case {
    const char* what;
    // A failed ASSERT inside an edit ends only the lambda; the state is still compared afterwards.
    std::function<void(CPointList&)> edit;
    std::string after;
  } cases[] = {
      {"a new list", [](CPointList&) {}, "Set 1* |"},
      {"rows go to the current set",
       [](CPointList& l) {
         Add(l, 20);
         l.AddSet({});
         Add(l, 30);
         l.SelectSet(0);
         Add(l, 40);
       },
       "Set 1* Set 2 | 20:0 30:1 40:0"},
      {"an extraction goes to the current set",
       [](CPointList& l) {
         l.AddSet({});
         // These are picture positions, not client ones: x 5 is pixel 5, which State prints as 15.
         l.AddPositions(kFrame, {{5, 5}, {6, 6}}, AxisMapping{});
       },
       "Set 1 Set 2* | 15:1 16:1"},
      {"a set in the middle removed with its rows; the later sets move up",
       [](CPointList& l) {
         Add(l, 20);
         l.AddSet({});
         Add(l, 30);
         l.AddSet({});
         Add(l, 40);
         // Makes the set to be removed the current one. Set 3 then moves from index 2 to 1 and
         // becomes current, and its row goes from 40:2 to 40:1.
         l.SelectSet(1);
         ASSERT_TRUE(l.RemoveSet(1));
       },
       "Set 1 Set 3* | 20:0 40:1"},
      {"the last set removed while current: the one before becomes current",
       [](CPointList& l) {
         l.AddSet({});
         Add(l, 30);
         ASSERT_TRUE(l.RemoveSet(1));
       },
       "Set 1* |"},
      {"a set other than the current removed: the current stays",
       [](CPointList& l) {
         l.AddSet({});
         l.AddSet({});
         // Set 3 is current at index 2 and lands on index 1, so the current index has to move down
         // with it.
         ASSERT_TRUE(l.RemoveSet(0));
       },
       "Set 2 Set 3* |"},
      {"renamed, then rows removed across sets",
       [](CPointList& l) {
         Add(l, 20);
         l.AddSet({"Fit", 0x123456, PointMarker::Circle});
         Add(l, 30);
         Add(l, 35);
         // EditSet takes a whole set, so a copy carries the colour and marker over unchanged.
         DataSet s = l.Sets()[0];
         s.name = "Data, \"raw\"";
         ASSERT_TRUE(l.EditSet(0, s));
         // The rows are 20:0, 30:1 and 35:1, so indexes 0 and 2 take one row from each set.
         ASSERT_EQ(l.Remove({0, 2}), 2u);
       },
       "Data, \"raw\" Fit* | 30:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPointList list;
    c.edit(list);
    ASSERT_EQ(State(list), c.after);
    std::size_t steps = 0;
    while (list.Undo()) ++steps;
    EXPECT_EQ(State(list), "Set 1* |") << "every change taken back";
    // Each undo must have a redo to match it, so the count from the loop above is used again here.
    for (std::size_t i = 0; i < steps; ++i) ASSERT_TRUE(list.Redo());
    // The current set is a choice, not a change: redone, the last set added is current.
    EXPECT_EQ(Unstarred(State(list)), Unstarred(c.after)) << "every change made again";
  }
}

TEST(DataSets, RefusedEditsAreNoChange) {
  CPointList list;
  EXPECT_FALSE(list.RemoveSet(0)) << "the only set stays";
  EXPECT_FALSE(list.EditSet(0, list.Sets()[0])) << "nothing differs";
  EXPECT_FALSE(list.EditSet(0, {"", 0x00A000, PointMarker::Cross})) << "no name";
  EXPECT_FALSE(list.EditSet(1, {"B", 0, PointMarker::Plus})) << "no such set";
  EXPECT_FALSE(list.SelectSet(1));
  // A refused call must not leave an undo step that would take back nothing.
  EXPECT_FALSE(list.CanUndo());
  // The defaults new sets take: names in turn, the palette's colours and the markers.
  EXPECT_EQ(list.Sets()[0], (DataSet{"Set 1", 0x00A000, PointMarker::Cross}));
  // An empty name is filled in here, though EditSet above refuses one.
  list.AddSet({});
  EXPECT_EQ(list.Sets()[1], (DataSet{"Set 2", kSetPalette[1], PointMarker::Plus}));
}

TEST(DataSets, UnsavedRowsAreCountedPerSetAndAProjectsSetsComeBack) {
  CPointList list;
  Add(list, 20);
  list.AddSet({});
  Add(list, 30);
  Add(list, 31);
  // Row 1 is the one at x 30, so one of the two rows of set 1 stays unexported.
  list.MarkExported({1});
  EXPECT_EQ(list.SetSize(1), 2u);
  EXPECT_EQ(list.UnexportedCount(0), 1u);
  EXPECT_EQ(list.UnexportedCount(1), 1u);
  std::vector<PointRow> rows = list.Rows();
  rows[0].set = 7;  // a set the project does not hold: the last one
  // Index 7 is past the two sets and becomes 1. The first set is current afterwards, and the
  // earlier changes can no longer be undone.
  list.Assign(rows, {{"A", 1, PointMarker::Square}, {"B", 2, PointMarker::Diamond}});
  EXPECT_EQ(State(list), "A* B | 20:1 30:1 31:1");
  EXPECT_FALSE(list.CanUndo());
  // The rows still carry the set indexes 7, 1 and 1; with no sets given they all become 0.
  list.Assign(rows);
  EXPECT_EQ(State(list), "Set 1* | 20:0 30:0 31:0") << "no sets: the first set alone";
  list.Clear();
  EXPECT_EQ(State(list), "Set 1* |");
}

TEST(DataSets, TextsCarryASetColumnOnlyWithMoreThanOneSet) {
  CPointList list;
  Add(list, 20);
  Add(list, 21);
  // One set: today's text byte for byte.
  EXPECT_TRUE(ExportSetNames(list, {}).empty());
  // An empty selection means every row, and an empty list of names leaves the set column out.
  EXPECT_EQ(PointsCsvText(ExportRows(list, {}), ExportSetNames(list, {})),
            "x,y,X,Y\r\n10,40,10.5,59.5\r\n11,40,11.5,59.5\r\n");
  EXPECT_EQ(PointsClipboardText(ExportRows(list, {1}), ExportSetNames(list, {1})),
            "x\ty\tX\tY\n11\t40\t11.5\t59.5\n");

  // The comma calls for quoting in the CSV and the tab in the clipboard text; the quotes inside
  // the name are doubled in both.
  DataSet odd{"Fit, \"b\"\tx", 0, PointMarker::Plus};
  list.AddSet(odd);
  Add(list, 30);
  const std::vector<std::string> names = ExportSetNames(list, {});
  EXPECT_EQ(names, (std::vector<std::string>{"Set 1", "Set 1", odd.name}));
  const std::string csv = PointsCsvText(ExportRows(list, {}), names);
  EXPECT_EQ(csv,
            "set,x,y,X,Y\r\nSet 1,10,40,10.5,59.5\r\nSet 1,11,40,11.5,59.5\r\n"
            "\"Fit, \"\"b\"\"\tx\",20,40,20.5,59.5\r\n");
  EXPECT_EQ(PointsClipboardText(ExportRows(list, {2, 0}), ExportSetNames(list, {2, 0})),
            "set\tx\ty\tX\tY\n\"Fit, \"\"b\"\"\tx\"\t20\t40\t20.5\t59.5\n"
            "Set 1\t10\t40\t10.5\t59.5\n");
  // The CSV reads back, names and all.
  std::vector<ExportRow> rows;
  std::vector<std::string> back;
  std::string error;
  ASSERT_TRUE(ReadPointsCsv(csv, rows, back, error)) << error;
  EXPECT_EQ(back, names);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].x, 20);
  // The header with a set column asks for five fields, and this record has four.
  EXPECT_FALSE(ReadPointsCsv("set,x,y,X,Y\r\n1,2,3,4\r\n", rows, back, error))
      << "a record short of its set";
  // The good read above left three names here, so the refusal has to clear them.
  EXPECT_TRUE(back.empty());
}

}  // namespace
}  // namespace plotmeter
