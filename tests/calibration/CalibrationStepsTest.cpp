#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Calibration.h"
#include "GraphCore.h"
#include "GraphDocument.h"
#include "TextFieldExchange.h"

namespace plotmeter {
namespace {

// A graph window that records every request the core makes of it.
class FakeGraph : public CGraphCore {
 public:
  FakeGraph(CCalibration* owner, const CGraphDocument* document)
      : owner_(owner), document_(document) {}

  CCalibration* GetOwner() override { return owner_; }
  bool HasGraphFile() override { return document_ && document_->HasGraph(); }
  void DrawMarker(int x, int y, int nStyle) override {
    log.push_back("marker " + std::to_string(nStyle) + " " + std::to_string(x) + "," +
                  std::to_string(y));
  }
  void InvalidateGraph() override { log.push_back("repaint"); }
  void ShowCrossCursor() override { log.push_back("cross"); }
  void MessageBox(const std::string& text, const std::string& caption) override {
    log.push_back("box " + caption + ": " + text);
    ++boxes;
    if (onBox) onBox();
  }

  std::vector<std::string> TakeLog() {
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
  }

  std::vector<std::string> log;
  int boxes = 0;
  std::function<void()> onBox;

 private:
  CCalibration* owner_;
  const CGraphDocument* document_;
};

// Every file holds a 2 x 2 picture.
class FakeLoader final : public IPictureLoader {
 public:
  DecodedPicture Load(const std::string&, ILoadQuestions&) override {
    DecodedPicture picture;
    picture.pixels = PixelSurface::Allocate(2, 2);
    picture.bitsPerPixel = 24;
    return picture;
  }
};

// The main window's document, repainting the fake graph window.
class Document final : public CGraphDocument {
 public:
  Document(CCalibration& calibration, IPictureLoader& loader, FakeGraph& graph)
      : CGraphDocument(calibration, loader), graph_(graph) {}
  void InvalidateGraph() override { graph_.InvalidateGraph(); }

 private:
  FakeGraph& graph_;
};

using Log = std::vector<std::string>;

// The main window's calibration with the graph window beside it.
struct Machine {
  CTextCalibration cal;
  FakeLoader loader;
  FakeGraph graph{&cal, &document};
  Document document{cal, loader, graph};

  // The user confirms the Open dialog.
  void OpenPicture() { document.OpenGraph("/charts/chart.bmp"); }
  void Click(int x, int y) { graph.OnLButtonDown(x, y); }
  void MoveInside(int x, int y) { graph.OnMouseMove(x, y, true); }
  void MoveOutside(int x, int y) { graph.OnMouseMove(x, y, false); }
  void TypeAndLeave(int nID, const std::string& text) {
    cal.m_fields.SetText(nID, text);
    cal.OnKillFocusAxisValue();
  }
  const std::string& Shown(int nID) const { return cal.m_fields.Text(nID); }
  // The ten read-outs in the order of the read-out table.
  std::vector<std::string> ReadOuts() const {
    std::vector<std::string> texts;
    for (int id : {res::IDC_ORIGIN_X, res::IDC_ORIGIN_Y, res::IDC_XMAX_X, res::IDC_XMAX_Y,
                   res::IDC_YMAX_X, res::IDC_YMAX_Y, res::IDC_CURRENT_X, res::IDC_CURRENT_Y,
                   res::IDC_X_VALUE, res::IDC_Y_VALUE}) {
      texts.push_back(Shown(id));
    }
    return texts;
  }
};

enum class State { k0, k1, k2, k3, k4Live, k4Frozen, kNone };

// Drives a fresh machine to `state` the way a user would: open a picture, click the level
// calibration (100, 300), (400, 300), (100, 50), move over (250, 175) and freeze it there.
void Reach(Machine& m, State state) {
  if (state == State::k0) return;
  m.OpenPicture();
  const Point clicks[] = {{100, 300}, {400, 300}, {100, 50}};
  const int n = std::min(static_cast<int>(state) - 1, 3);
  for (int i = 0; i < n; ++i) m.Click(clicks[i].x, clicks[i].y);
  if (state == State::k4Live || state == State::k4Frozen) m.MoveInside(250, 175);
  if (state == State::k4Frozen) m.Click(250, 175);
}

const char* Line1(State s) {
  switch (s) {
    case State::k0:
      return "";
    case State::k1:
      return "Click on origin.";
    case State::k2:
      return "Click on X axis maximum.";
    case State::k3:
      return "Click on Y axis maximum.";
    case State::k4Live:
      return "Click to set point";
    case State::k4Frozen:
      return "Click to release point";
    case State::kNone:
      break;
  }
  return "";
}

int Step(State s) { return s == State::k4Frozen ? 4 : static_cast<int>(s); }

enum class Event {
  kLeft,
  kRight,
  kMoveInside,
  kMoveOutside,
  kResizeOpen,
  kResizeNone,
  kKillFocus,
  kRestart
};

const char* Name(Event e) {
  const char* names[] = {
      "left click",           "right click",        "pointer move inside",   "pointer move outside",
      "resize, picture open", "resize, no picture", "axis edit loses focus", "restart"};
  return names[static_cast<int>(e)];
}

void Apply(Machine& m, Event e) {
  switch (e) {
    case Event::kLeft:
      m.Click(300, 400);
      break;
    case Event::kRight:
      m.graph.OnRButtonDown();
      break;
    case Event::kMoveInside:
      m.MoveInside(300, 400);
      break;
    case Event::kMoveOutside:
      m.MoveOutside(300, 400);
      break;
    case Event::kResizeOpen:
    case Event::kResizeNone:
      m.graph.OnSize();
      break;
    case Event::kKillFocus:
      m.TypeAndLeave(res::IDC_XMAX, "200");
      break;
    case Event::kRestart:
      m.cal.Restart();
      break;
  }
}

// The state after an event, whether the event raised a notice of its own, and whether it
// measured a point (the values then show the point (300, 400) or, for the kill focus, the
// point held before with the new X maximum of 200).
struct Outcome {
  State state;
  bool notice = false;
  bool measured = false;
};
constexpr Outcome kCannot{State::kNone};

TEST(CalibrationSteps, CompleteTransitionTable) {
  using S = State;
  struct Row {
    Event event;
    Outcome from[6];  // step 0, 1, 2, 3, 4 live, 4 frozen
  } table[] = {
      {Event::kLeft,
       {{S::k0, true}, {S::k2}, {S::k3}, {S::k4Live}, {S::k4Frozen, false, true}, {S::k4Live}}},
      {Event::kRight, {{S::k0}, {S::k1}, {S::k1}, {S::k2}, {S::k3}, {S::k3}}},
      {Event::kMoveInside,
       {{S::k0}, {S::k1}, {S::k2}, {S::k3}, {S::k4Live, false, true}, {S::k4Frozen}}},
      {Event::kMoveOutside, {{S::k0}, {S::k1}, {S::k2}, {S::k3}, {S::k4Live}, {S::k4Frozen}}},
      {Event::kResizeOpen, {kCannot, {S::k1}, {S::k1}, {S::k1}, {S::k1}, {S::k1}}},
      {Event::kResizeNone, {{S::k0}, kCannot, kCannot, kCannot, kCannot, kCannot}},
      {Event::kKillFocus,
       {{S::k0}, {S::k1}, {S::k2}, {S::k3}, {S::k4Live, false, true}, {S::k4Frozen, false, true}}},
      {Event::kRestart, {{S::k1}, {S::k1}, {S::k1}, {S::k1}, {S::k1}, {S::k1}}},
  };
  for (const Row& row : table) {
    for (int from = 0; from < 6; ++from) {
      const Outcome& want = row.from[from];
      if (want.state == State::kNone) continue;
      SCOPED_TRACE(std::string(Name(row.event)) + " in state " + Line1(State(from)) + " (step " +
                   std::to_string(Step(State(from))) + ")");
      Machine m;
      Reach(m, State(from));
      ASSERT_EQ(m.cal.m_strMessage1, Line1(State(from)));
      const std::vector<std::string> before = m.ReadOuts();
      const int boxes = m.graph.boxes;

      Apply(m, row.event);

      EXPECT_EQ(m.cal.m_nStep, Step(want.state));
      EXPECT_EQ(m.cal.m_strMessage1, Line1(want.state));
      EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), Line1(want.state));
      EXPECT_EQ(m.graph.boxes - boxes, want.notice ? 1 : 0);
      EXPECT_TRUE(m.cal.m_fields.m_notices.empty());
      const std::vector<std::string> after = m.ReadOuts();
      if (want.measured && row.event == Event::kKillFocus) {
        EXPECT_EQ(after[6], before[6]);  // Current X and Y keep their texts
        EXPECT_EQ(after[7], before[7]);
        EXPECT_NE(after[8], before[8]);  // the X value follows the new X maximum
      } else if (want.measured) {
        EXPECT_EQ(after[6], "300");
        EXPECT_EQ(after[7], "200");
        EXPECT_EQ(after[8], "66.67");
        EXPECT_EQ(after[9], "-40.00");
      } else if (Step(want.state) == 4 && Step(State(from)) == 4) {
        EXPECT_EQ(after, before);  // nothing measured: the read-outs stand
      }
    }
  }
}

TEST(CalibrationSteps, CompletePassShowsPointsPromptsAndMarkers) {
  Machine m;
  EXPECT_EQ(m.cal.m_nStep, 0);
  m.OpenPicture();
  m.graph.TakeLog();
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click on origin.");
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE2), "");
  EXPECT_EQ(m.ReadOuts(), std::vector<std::string>(10, "-"));

  m.Click(100, 300);
  EXPECT_EQ(m.graph.TakeLog(), (Log{"marker 2 100,300"}));
  EXPECT_EQ(m.ReadOuts(),
            (std::vector<std::string>{"100", "300", "-", "-", "-", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click on X axis maximum.");
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE2), "Right click to reset origin.");

  m.Click(400, 300);
  EXPECT_EQ(m.graph.TakeLog(), (Log{"marker 2 400,300", "marker 2 100,300"}));
  EXPECT_EQ(m.ReadOuts(),
            (std::vector<std::string>{"100", "300", "400", "300", "-", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click on Y axis maximum.");
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE2), "Right click to reset X axis maximum.");

  m.Click(100, 50);
  EXPECT_EQ(m.graph.TakeLog(), (Log{"marker 2 100,50", "marker 2 400,300", "marker 2 100,300"}));
  EXPECT_EQ(m.ReadOuts(), (std::vector<std::string>{"100", "300", "400", "300", "100", "550", "-",
                                                    "-", "-", "-"}));
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click to set point");
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE2), "Right click to reset Y axis maximum.");
  EXPECT_EQ(m.Shown(res::IDC_YMAX_X), "100");  // the Y-maximum pair: x to 1011, y to 1010
  EXPECT_EQ(m.Shown(res::IDC_YMAX_Y), "550");

  m.MoveOutside(250, 175);
  EXPECT_EQ(m.Shown(res::IDC_CURRENT_X), "-");
  m.MoveInside(250, 175);
  EXPECT_EQ(m.graph.TakeLog(), (Log{"cross"}));
  EXPECT_EQ(m.ReadOuts(), (std::vector<std::string>{"100", "300", "400", "300", "100", "550", "250",
                                                    "425", "50.00", "50.00"}));
  EXPECT_EQ(m.graph.m_bCrossCursor, 1);
  EXPECT_EQ(m.Shown(res::IDC_XMAX), "100");
  EXPECT_EQ(m.Shown(res::IDC_XMIN), "0");
}

TEST(CalibrationSteps, BeforeAnyPicture) {
  Machine m;
  m.MoveInside(50, 50);
  EXPECT_EQ(m.graph.TakeLog(), (Log{"cross"}));
  EXPECT_EQ(m.graph.m_bCrossCursor, 1);
  m.graph.OnRButtonDown();
  EXPECT_TRUE(m.graph.log.empty());
  m.Click(50, 50);
  EXPECT_EQ(m.graph.TakeLog(), (Log{"box No Graph: No graph loaded !"}));
  m.graph.OnSize();
  EXPECT_EQ(m.graph.TakeLog(), (Log{"repaint"}));
  EXPECT_EQ(m.cal.m_nStep, 0);
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "");
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE2), "");
  EXPECT_EQ(m.ReadOuts(), std::vector<std::string>(10, ""));
}

TEST(CalibrationSteps, FreezeAndRelease) {
  Machine m;
  Reach(m, State::k4Live);
  m.MoveInside(300, 400);
  m.graph.TakeLog();

  m.Click(250, 175);
  EXPECT_EQ(m.graph.TakeLog(), (Log{"marker 1 250,175"}));
  EXPECT_EQ(m.graph.m_bCrossCursor, 0);
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click to release point");
  const std::vector<std::string> frozen = m.ReadOuts();
  EXPECT_EQ(frozen[8], "50.00");

  m.MoveInside(300, 400);
  m.MoveOutside(5, 5);
  EXPECT_EQ(m.ReadOuts(), frozen);
  EXPECT_TRUE(m.graph.TakeLog().empty());

  m.Click(300, 400);
  EXPECT_EQ(m.graph.TakeLog(), (Log{"cross", "repaint"}));
  EXPECT_EQ(m.graph.m_bCrossCursor, 1);
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click to set point");
  EXPECT_EQ(m.ReadOuts(), frozen);  // the values change at the next move only
  m.MoveInside(300, 400);
  EXPECT_EQ(m.Shown(res::IDC_X_VALUE), "66.67");
}

TEST(CalibrationSteps, RightClicksStepBack) {
  Machine m;
  Reach(m, State::k4Frozen);
  m.graph.TakeLog();
  m.graph.m_bCrossCursor = 0;

  m.graph.OnRButtonDown();
  EXPECT_EQ(m.graph.TakeLog(), (Log{"repaint", "marker 2 400,300", "marker 2 100,300"}));
  EXPECT_EQ(m.cal.m_nStep, 3);
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click on Y axis maximum.");
  EXPECT_EQ(m.ReadOuts(),
            (std::vector<std::string>{"100", "300", "400", "300", "-", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(m.graph.m_bCrossCursor, 0);  // a right click leaves the flag alone

  m.Click(150, 60);  // a new Y maximum: measuring begins live
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click to set point");
  EXPECT_EQ(m.Shown(res::IDC_YMAX_X), "150");
  EXPECT_EQ(m.Shown(res::IDC_YMAX_Y), "540");

  m.graph.OnRButtonDown();
  m.graph.OnRButtonDown();
  EXPECT_EQ(m.graph.TakeLog().back(), "marker 2 100,300");
  EXPECT_EQ(m.cal.m_nStep, 2);
  EXPECT_EQ(m.ReadOuts(),
            (std::vector<std::string>{"100", "300", "-", "-", "-", "-", "-", "-", "-", "-"}));
  m.graph.OnRButtonDown();
  EXPECT_EQ(m.graph.TakeLog(), (Log{"repaint"}));
  EXPECT_EQ(m.cal.m_nStep, 1);
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click on origin.");
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE2), "");
  EXPECT_EQ(m.ReadOuts(), std::vector<std::string>(10, "-"));

  const int writes = m.cal.m_fields.m_nWrites;
  m.graph.OnRButtonDown();  // step 1: nothing at all
  EXPECT_EQ(m.cal.m_fields.m_nWrites, writes);
  EXPECT_TRUE(m.graph.log.empty());

  m.Click(3, 4);  // in the margin: the origin is set there all the same
  EXPECT_EQ(m.cal.m_ptOrigin, (Point{3, 4}));
  EXPECT_EQ(m.graph.TakeLog(), (Log{"marker 2 3,4"}));
}

TEST(CalibrationSteps, ResizeRestartsAndNotifiesOnceAtTheNextMove) {
  Machine m;
  Reach(m, State::k1);
  m.graph.TakeLog();
  m.graph.OnSize();  // step 1: only a repaint
  m.MoveInside(50, 50);
  EXPECT_EQ(m.graph.TakeLog(), (Log{"repaint", "cross"}));
  EXPECT_EQ(m.graph.m_bResized, 0);

  m.Click(100, 300);
  m.Click(400, 300);
  m.graph.TakeLog();
  m.graph.OnSize();
  m.graph.OnSize();  // dragging the frame: the step is already 1
  EXPECT_EQ(m.graph.TakeLog(), (Log{"repaint", "repaint"}));
  EXPECT_EQ(m.cal.m_nStep, 1);
  EXPECT_EQ(m.graph.m_bResized, 1);
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click on origin.");
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE2), "");
  EXPECT_EQ(m.ReadOuts(), std::vector<std::string>(10, "-"));

  // The flag is cleared only after the box is dismissed.
  m.graph.onBox = [&] { EXPECT_EQ(m.graph.m_bResized, 1); };
  m.MoveOutside(2, 2);
  EXPECT_EQ(m.graph.TakeLog(),
            (Log{"box Graph Resized: Graph has been resized!. Please re-enter coordinates."}));
  EXPECT_EQ(m.graph.m_bResized, 0);
  m.MoveInside(50, 50);
  m.MoveOutside(2, 2);
  EXPECT_EQ(m.graph.boxes, 1);

  // A restart by a new picture leaves a due notice for the next move.
  m.Click(100, 300);
  m.graph.OnSize();
  m.OpenPicture();
  m.MoveInside(50, 50);
  EXPECT_EQ(m.graph.boxes, 2);
}

TEST(CalibrationSteps, AxisEditLosingTheFocus) {
  Machine m;
  Reach(m, State::k4Frozen);  // frozen at (250, 175): X 50.00, Y 50.00
  m.TypeAndLeave(res::IDC_XMAX, "200");
  m.TypeAndLeave(res::IDC_YMIN, "-100");
  EXPECT_EQ(m.Shown(res::IDC_CURRENT_X), "250");
  EXPECT_EQ(m.Shown(res::IDC_CURRENT_Y), "425");
  EXPECT_EQ(m.Shown(res::IDC_X_VALUE), "100.00");
  EXPECT_EQ(m.Shown(res::IDC_Y_VALUE), "0.00");
  EXPECT_EQ(m.Shown(res::IDC_XMAX), "200");

  const std::vector<std::string> shown = m.ReadOuts();
  for (int i = 0; i < 3; ++i) m.cal.OnKillFocusAxisValue();
  EXPECT_EQ(m.ReadOuts(), shown);

  // Live: a value typed into an edit that keeps the focus counts from the next move.
  m.Click(1, 1);
  m.cal.m_fields.SetText(res::IDC_XMAX, "400");
  EXPECT_EQ(m.Shown(res::IDC_X_VALUE), "100.00");
  m.MoveInside(250, 175);
  EXPECT_EQ(m.Shown(res::IDC_X_VALUE), "200.00");
}

// Line 1 shows the sub-state; what its control holds does not decide it.
TEST(CalibrationSteps, TheMeasuringSubStateDoesNotFollowTheTextOfLine1) {
  for (const State state : {State::k4Live, State::k4Frozen}) {
    SCOPED_TRACE(Line1(state));
    Machine m;
    Reach(m, state);
    m.cal.m_fields.SetText(res::IDC_MESSAGE1, "Click to set point ");
    m.cal.UpdateData(true);  // reads the static back, as every exchange from the screen does
    m.MoveInside(300, 400);
    EXPECT_EQ(m.Shown(res::IDC_CURRENT_X), state == State::k4Live ? "300" : "250");
    m.Click(300, 400);
    EXPECT_EQ(m.Shown(res::IDC_MESSAGE1),
              Line1(state == State::k4Live ? State::k4Frozen : State::k4Live));
  }
}

// Before the pointer has measured a point in step 4 there is nothing to measure again: the
// Current and value read-outs keep "-", also after a point measured on an earlier pass. The
// exchanges and their notices are those of a measuring step.
TEST(CalibrationSteps, AxisEditsBeforeAnyMeasurementLeaveTheReadOutsUnset) {
  Machine m;
  Reach(m, State::k4Live);
  m.graph.OnRButtonDown();
  m.Click(100, 50);  // step 4 again, the point of the first pass no longer shown
  const std::vector<std::string> unset(4, kTextUnset);
  const auto measuredReadOuts = [&] {
    const std::vector<std::string> all = m.ReadOuts();
    return std::vector<std::string>(all.begin() + 6, all.end());
  };
  m.TypeAndLeave(res::IDC_XMAX, "200");
  EXPECT_EQ(measuredReadOuts(), unset);
  m.TypeAndLeave(res::IDC_YMIN, "1");
  EXPECT_TRUE(m.cal.SetLogarithmicAxis(false, true));
  EXPECT_EQ(measuredReadOuts(), unset);
  m.TypeAndLeave(res::IDC_XMAX, "12abc");
  EXPECT_EQ(m.cal.m_fields.m_notices.size(), 2u) << "once for each exchange";
  EXPECT_EQ(m.Shown(res::IDC_XMAX), "200");
  EXPECT_EQ(measuredReadOuts(), unset);

  m.MoveInside(250, 175);
  EXPECT_EQ(measuredReadOuts(), (std::vector<std::string>{"250", "425", "100.00", "10"}));
  m.TypeAndLeave(res::IDC_XMAX, "400");
  EXPECT_EQ(measuredReadOuts(), (std::vector<std::string>{"250", "425", "200.00", "10"}));
}

TEST(CalibrationSteps, RefusedAxisTextNotifiesOnceBeforeMeasuringTwiceWhileMeasuring) {
  struct Case {
    State state;
    int notices;
    const char* textAfter;  // what the edit shows after the handler
  } cases[] = {
      {State::k0, 1, "12abc"}, {State::k1, 1, "12abc"},   {State::k2, 1, "12abc"},
      {State::k3, 1, "12abc"}, {State::k4Live, 2, "100"}, {State::k4Frozen, 2, "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Line1(c.state));
    Machine m;
    Reach(m, c.state);
    m.TypeAndLeave(res::IDC_XMAX, "12abc");
    ASSERT_EQ(static_cast<int>(m.cal.m_fields.m_notices.size()), c.notices);
    for (const TextFieldExchange::Notice& n : m.cal.m_fields.m_notices) {
      EXPECT_EQ(n.text, "Please enter a number.");
      EXPECT_EQ(n.nFocusID, res::IDC_XMAX);
    }
    EXPECT_EQ(m.cal.m_dXMax, 100.0);
    EXPECT_EQ(m.Shown(res::IDC_XMAX), c.textAfter);
    m.cal.UpdatePrompts();  // any later write puts the last accepted value back
    EXPECT_EQ(m.Shown(res::IDC_XMAX), "100");
  }
}

TEST(CalibrationSteps, EventsDuringTheNumberNoticeAreHeldBack) {
  Machine m;
  Reach(m, State::k4Live);
  m.graph.TakeLog();
  m.cal.m_fields.SetText(res::IDC_YMAX, "abc");

  // While the notice is up the pointer keeps moving, clicks and an edit loses the focus.
  int reads = 0;
  m.cal.m_fields.m_onNotice = [&] {
    reads = m.cal.m_fields.m_nReads;
    m.MoveInside(300, 400);
    m.MoveOutside(1, 1);
    m.Click(300, 400);
    m.graph.OnRButtonDown();
    m.cal.OnKillFocusAxisValue();
    m.cal.MeasurePoint(300, 400);
    EXPECT_EQ(m.cal.m_fields.m_nReads, reads);  // nothing exchanged again
  };
  m.MoveInside(260, 175);
  EXPECT_EQ(m.cal.m_fields.m_notices.size(), 1u);
  EXPECT_EQ(m.graph.log, (Log{"cross"}));  // the move that raised the notice, and no other
  EXPECT_EQ(m.cal.m_nStep, 4);
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click to set point");
  EXPECT_EQ(m.Shown(res::IDC_CURRENT_X), "260");  // the move that raised the notice measures
  EXPECT_EQ(m.Shown(res::IDC_YMAX), "100");
  EXPECT_FALSE(m.cal.IsExchangeRunning());
}

TEST(CalibrationSteps, ResizeDuringTheNumberNoticeDropsThatMeasurement) {
  Machine m;
  Reach(m, State::k4Live);
  m.cal.m_fields.SetText(res::IDC_XMIN, "");
  m.cal.m_fields.m_onNotice = [&] { m.graph.OnSize(); };
  m.MoveInside(250, 175);
  EXPECT_EQ(m.cal.m_nStep, 1);
  EXPECT_EQ(m.Shown(res::IDC_MESSAGE1), "Click on origin.");
  // The restart's "-" stand; the notice of the resize followed in the same move.
  EXPECT_EQ(m.ReadOuts(), std::vector<std::string>(10, "-"));
  EXPECT_EQ(m.graph.boxes, 1);
  EXPECT_EQ(m.graph.m_bResized, 0);
}

// The observer hears of each change of the step, the points, the axis values and kinds and the
// picture frame once, after the exchange that shows or reads it, and of nothing else: not of a
// pointer move that measures on the same calibration, nor of an edit left as it was.
TEST(CalibrationSteps, TheObserverIsToldOfEachChangeOnceTheExchangeIsOver) {
  struct Observer final : ICalibrationObserver {
    const CCalibration* cal = nullptr;
    Log told;
    void OnCalibrationChanged() override {
      EXPECT_FALSE(cal->IsExchangeRunning());
      told.push_back("step " + std::to_string(cal->m_nStep) + " x " +
                     FormatAxisValue(cal->m_dXMin, false) + ".." +
                     FormatAxisValue(cal->m_dXMax, cal->m_bLogX) + (cal->m_bLogY ? " logY" : ""));
    }
  } observer;
  Machine m;
  observer.cal = &m.cal;
  m.cal.SetObserver(&observer);
  // The steps walked again as one change, as an undo shows them.
  const auto walkAgain = [&] {
    CCalibration::ChangeScope scope(m.cal);
    m.cal.m_nStep = 1;
    m.cal.UpdatePrompts();
    m.cal.m_nStep = 4;
    m.cal.UpdatePrompts();
  };
  const struct {
    const char* what;
    std::function<void()> act;
    Log told;
  } events[] = {
      {"a picture opened", [&] { m.OpenPicture(); }, {"step 1 x 0.00..100.00"}},
      {"the origin", [&] { m.Click(100, 300); }, {"step 2 x 0.00..100.00"}},
      {"a right click", [&] { m.graph.OnRButtonDown(); }, {"step 1 x 0.00..100.00"}},
      {"the calibration clicked",
       [&] {
         m.Click(100, 300);
         m.Click(400, 300);
         m.Click(100, 50);
       },
       {"step 2 x 0.00..100.00", "step 3 x 0.00..100.00", "step 4 x 0.00..100.00"}},
      {"pointer moves measuring", [&] { m.MoveInside(250, 175), m.MoveInside(260, 180); }, {}},
      {"an axis text read by a move",
       [&] {
         m.cal.m_fields.SetText(res::IDC_XMAX, "200");
         m.MoveInside(250, 175);
       },
       {"step 4 x 0.00..200.00"}},
      {"the edit leaving the focus as it was", [&] { m.cal.OnKillFocusAxisValue(); }, {}},
      {"a refused text after an accepted one",
       [&] {
         m.cal.m_fields.SetText(res::IDC_XMAX, "300");
         m.TypeAndLeave(res::IDC_XMIN, "abc");
       },
       {"step 4 x 0.00..300.00"}},
      {"the text put right",
       [&] { m.TypeAndLeave(res::IDC_XMIN, "10"); },
       {"step 4 x 10.00..300.00"}},
      {"an axis made logarithmic",
       [&] { m.cal.SetLogarithmicAxis(false, true); },
       {"step 4 x 10.00..300.00 logY"}},
      {"the picture frame changed",
       [&] {
         m.cal.m_pictureFrame.clientWidth = 640;
         m.cal.UpdateData(false);
       },
       {"step 4 x 10.00..300.00 logY"}},
      {"the steps walked again", walkAgain, {}},
      {"a resize", [&] { m.graph.OnSize(); }, {"step 1 x 10.00..300.00 logY"}},
  };
  for (const auto& e : events) {
    observer.told.clear();
    e.act();
    EXPECT_EQ(observer.told, e.told) << e.what;
  }
  m.cal.SetObserver(nullptr);
  observer.told.clear();
  m.Click(100, 300);
  EXPECT_TRUE(observer.told.empty()) << "no observer";
}

TEST(GraphCore, WithoutAnOwnerOnlyTheResizeRepaints) {
  FakeGraph graph(nullptr, nullptr);
  graph.OnLButtonDown(50, 50);
  graph.OnRButtonDown();
  graph.OnMouseMove(50, 50, true);
  graph.OnMouseMove(5, 5, false);
  graph.DrawCalibrationMarkers();
  EXPECT_TRUE(graph.log.empty());
  graph.OnSize();
  EXPECT_EQ(graph.log, (Log{"repaint"}));
}

TEST(GraphCore, PlotAreaIsStrictlyInsideTheMargin) {
  FakeGraph graph(nullptr, nullptr);
  struct Case {
    int x, y, w, h;
    bool inside;
  } cases[] = {
      {11, 11, 100, 80, true},
      {89, 69, 100, 80, true},
      {10, 40, 100, 80, false},
      {40, 10, 100, 80, false},
      {90, 40, 100, 80, false},
      {40, 70, 100, 80, false},
      {-5, 40, 100, 80, false},
      {11, 11, 22, 22, true},
      {11, 11, 21, 21, false},
      {10, 10, 20, 20, false},
      {0, 0, 0, 0, false},
      {11, 11, -100, 100, false},
      {INT_MAX, 40, INT_MAX, 80, false},
      {40, INT_MIN, 100, INT_MIN, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(graph.IsInPlotArea(c.x, c.y, c.w, c.h), c.inside)
        << c.x << "," << c.y << " in " << c.w << "x" << c.h;
  }
  // No overflow with absurd margins either.
  graph.m_nMargin = INT_MIN;
  EXPECT_TRUE(graph.IsInPlotArea(0, 0, 10, 10));
  graph.m_nMargin = INT_MAX;
  EXPECT_FALSE(graph.IsInPlotArea(0, 0, INT_MAX, INT_MAX));
}

}  // namespace
}  // namespace plotmeter
