// The common controls from templates: radio groups and their exchange, control objects bound
// anew at each opening, and the progress bar's range and positions.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QRadioButton>
#include <QTest>

#include "CommonControls.h"
#include "GuiTest.h"

namespace plotmeter {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The radio buttons 41, 42 and 44 form one group with indices 0, 1 and 2: the push button 43
// between them carries no WS_GROUP and takes no index. The static text ends that group, and 45
// opens a second one with its own WS_GROUP.
const DialogTemplate& Controls() {
  static const DialogTemplate tpl{
      970,
      0,
      0,
      160,
      120,
      WS_POPUP | WS_CAPTION | DS_SETFONT,
      0,
      "Controls",
      "MS Sans Serif",
      8,
      nullptr,
      {
          {ControlKind::AutoRadioButton, 41, "&One", 4, 4, 60, 10,
           kChild | WS_GROUP | BS_AUTORADIOBUTTON, nullptr, ""},
          {ControlKind::AutoRadioButton, 42, "&Two", 4, 16, 60, 10, kChild | BS_AUTORADIOBUTTON,
           nullptr, ""},
          {ControlKind::PushButton, 43, "Push", 4, 28, 60, 14, kChild | WS_TABSTOP, nullptr, ""},
          {ControlKind::AutoRadioButton, 44, "T&hree", 4, 44, 60, 10, kChild | BS_AUTORADIOBUTTON,
           nullptr, ""},
          {ControlKind::LText, -1, "Next group", 4, 56, 60, 8, kChild | WS_GROUP, nullptr, ""},
          {ControlKind::AutoRadioButton, 45, "&Four", 4, 66, 60, 10,
           kChild | WS_GROUP | BS_AUTORADIOBUTTON, nullptr, ""},
          {ControlKind::Progress, 46, "", 4, 80, 80, 10, WS_CHILD | WS_BORDER | PBS_SMOOTH, nullptr,
           ""},
      }};
  return tpl;
}

class ControlsDlg : public CDialog {
 public:
  ControlsDlg() : CDialog(Controls()) {}
  int first = 0, second = -1;
  CProgressCtrl progress;
  // Serves both directions, and pDX tells which. DDX_Radio is given the id of a group's first
  // button and exchanges a zero-based index, -1 for none checked. The initial values 0 and -1
  // therefore leave 41 checked and 45 clear once the dialog is created.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, 46, progress);
    DDX_Radio(pDX, 41, first);
    DDX_Radio(pDX, 45, second);
  }
};

class CommonControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dlg.Create(nullptr)); }
  // Hides the dialog before counting, since a test may have shown it; a window left visible would
  // fail here.
  void TearDown() override {
    dlg.ShowWindow(SW_HIDE);
    EXPECT_EQ(test::VisibleTopLevelCount(), 0);
  }
  QRadioButton* Radio(int id) {
    return qobject_cast<QRadioButton*>(dlg.GetDlgItem(id)->GetSafeHwnd());
  }
  ControlsDlg dlg;
};

TEST_F(CommonControlsTest, ARadioGroupRunsToTheNextGroupStyleAndExchangesItsIndex) {
  // The push button inside the first group does not end it; the static text with WS_GROUP does.
  EXPECT_TRUE(Radio(41)->isChecked());
  EXPECT_FALSE(Radio(45)->isChecked()) << "-1: none checked";
  struct Row {
    int written, checked, read;
  };
  // Index 2 checks 44, not the push button 43. Index 7 lies beyond the three buttons, so none is
  // checked and it reads back as -1; the 0 under `checked` matches no id in the loop.
  for (const Row& r : {Row{2, 44, 2}, Row{1, 42, 1}, Row{-1, 0, -1}, Row{7, 0, -1}}) {
    SCOPED_TRACE(r.written);
    dlg.first = r.written;
    dlg.UpdateData(false);
    for (int id : {41, 42, 44}) EXPECT_EQ(Radio(id)->isChecked(), id == r.checked) << id;
    // No row reads back 99, so an exchange that left the member untouched would fail.
    dlg.first = 99;
    dlg.UpdateData(true);
    EXPECT_EQ(dlg.first, r.read);
  }
  // A click checks its button and unchecks the others of its group only.
  QWidget* w = dlg.GetSafeHwnd();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w, test::kWindowSystemWait));
  // Clicks near the left edge, because a QRadioButton reacts only over its indicator and label,
  // which may not reach the widget's centre. 45 goes first, so that the later clicks in the other
  // group could disturb it.
  QTest::mouseClick(Radio(45), Qt::LeftButton, {}, QPoint(4, Radio(45)->height() / 2));
  QTest::mouseClick(Radio(42), Qt::LeftButton, {}, QPoint(4, Radio(42)->height() / 2));
  QTest::mouseClick(Radio(44), Qt::LeftButton, {}, QPoint(4, Radio(44)->height() / 2));
  dlg.UpdateData(true);
  EXPECT_EQ(dlg.first, 2);
  EXPECT_EQ(dlg.second, 0);
  EXPECT_FALSE(Radio(42)->isChecked());
}

TEST_F(CommonControlsTest, AControlObjectIsBoundToTheWindowOfEachOpening) {
  QWidget* first = dlg.GetDlgItem(46)->GetSafeHwnd();
  EXPECT_EQ(dlg.progress.GetSafeHwnd(), first);
  EXPECT_EQ(dlg.progress.GetParent(), &dlg);
  EXPECT_FALSE(dlg.progress.IsWindowVisible()) << "no WS_VISIBLE: hidden";
  // Destroying the dialog's widget takes its children along, while dlg.progress lives on as a
  // member and must report no window until the next Create binds it again.
  delete dlg.GetSafeHwnd();
  EXPECT_FALSE(dlg.progress.IsWindow());
  ASSERT_TRUE(dlg.Create(nullptr));
  EXPECT_EQ(dlg.progress.GetSafeHwnd(), dlg.GetDlgItem(46)->GetSafeHwnd());
  EXPECT_TRUE(dlg.progress.IsWindow());
}

TEST_F(CommonControlsTest, TheProgressBarClampsItsPositionIntoItsRange) {
  CProgressCtrl& bar = dlg.progress;
  auto* qbar = qobject_cast<QProgressBar*>(bar.GetSafeHwnd());
  ASSERT_NE(qbar, nullptr);
  bar.SetRange32(10, 20);
  EXPECT_EQ(bar.GetPos(), 10);
  EXPECT_EQ(bar.SetPos(100), 10) << "returns the previous position";
  EXPECT_EQ(bar.GetPos(), 20);
  bar.SetPos(-5);
  EXPECT_EQ(bar.GetPos(), 10);
  // A large range: more rows than 16 bits count.
  bar.SetRange32(0, 100000);
  // Cut to 16 bits, 99999 would come back as 34463.
  bar.SetPos(99999);
  int lo = -1, hi = -1;
  bar.GetRange(lo, hi);
  EXPECT_EQ(hi, 100000);
  EXPECT_EQ(bar.GetPos(), 99999);
  // An empty range shows an empty bar, not the toolkit's busy indicator.
  bar.SetRange32(0, 0);
  EXPECT_EQ(bar.GetPos(), 0);
  // QProgressBar turns busy when minimum and maximum are both 0, so its own range must stay
  // non-empty while GetPos still reports 0.
  EXPECT_NE(qbar->minimum(), qbar->maximum());
  EXPECT_EQ(qbar->value(), qbar->minimum());
}

}  // namespace
}  // namespace plotmeter
