// Dialogs from templates: the widgets built, keyboard and frame commands, handler order and
// default processing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "Dialog.h"
#include "GuiTest.h"

namespace plotmeter {
namespace {

// Builds dialogs from templates held in memory, drives them with synthetic keys, clicks, closes
// and resizes, and compares what their handlers logged with an exact list. Recorder and Pointer
// append a string per handler call, so a test checks the order of calls as well as their
// arguments. A test that shows a window activates it first and clears the log where start-up
// entries would get in the way. The fixture then requires that no top-level window is left
// visible.
const DialogTemplate& TestTemplate() {
  static const DialogTemplate tpl{
      900,
      0,
      0,
      120,
      80,
      WS_POPUP | WS_CAPTION | WS_THICKFRAME | DS_SETFONT,
      0,
      "Test box",
      "MS Sans Serif",
      8,
      nullptr,
      {
          {ControlKind::LText, -1, "Label", 4, 4, 40, 8, WS_CHILD | WS_VISIBLE, nullptr, ""},
          {ControlKind::EditText, 11, "", 4, 14, 40, 14,
           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, nullptr, ""},
          {ControlKind::GroupBox, -1, "Frame", 50, 2, 66, 40, WS_CHILD | WS_VISIBLE, nullptr, ""},
          {ControlKind::PushButton, 12, "&Second", 56, 12, 50, 14,
           WS_CHILD | WS_VISIBLE | WS_TABSTOP, nullptr, ""},
          {ControlKind::EditText, 13, "", 4, 32, 40, 14,
           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, nullptr, ""},
          {ControlKind::DefPushButton, 14, "&Go", 4, 56, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
           nullptr, ""},
          {ControlKind::LText, 15, "Read-out", 60, 56, 50, 8, WS_CHILD | WS_VISIBLE, nullptr, ""},
      }};
  return tpl;
}

// The entry with empty text and id 0 becomes a separator, so "E&xit" is the third action of its
// menu. The object is static because a template refers to its menu by pointer.
const MenuTemplate& TestMenu() {
  static const MenuTemplate menu{901, {{"&File", {{"&Open", 21}, {"", 0}, {"E&xit", 22}}}}};
  return menu;
}

// Records what reaches its handlers, in order.
class Recorder : public CDialog {
 public:
  explicit Recorder(const DialogTemplate& tpl = TestTemplate(), CWnd* parent = nullptr)
      : CDialog(tpl, parent) {}
  std::vector<std::string> log;

  // Logs before passing the command on, since the base handling may itself lead to further
  // commands. Passing it on is needed too: command 2 hides the dialog there.
  bool OnCommand(int nID, int nCode, bool bFromControl) override {
    log.push_back("command " + std::to_string(nID) + (bFromControl ? " control" : "") +
                  (nCode == EN_KILLFOCUS ? " killfocus" : ""));
    return CDialog::OnCommand(nID, nCode, bFromControl);
  }
  void OnSysCommand(UINT nID, long lParam) override {
    log.push_back("syscommand " + std::to_string(nID));
    // The default handling of SC_CLOSE sends command 2, which comes back through OnCommand. With
    // the entry written first, the log reads "syscommand" and then "command 2".
    CDialog::OnSysCommand(nID, lParam);
  }
};

QWidget* Shown(CDialog& dlg) {
  QWidget* w = dlg.GetSafeHwnd();
  w->show();
  w->activateWindow();
  // Keys reach a focused control as real input does once the window is active, hence the wait.
  // EXPECT is used because a fatal assertion needs a function returning void.
  EXPECT_TRUE(test::WaitUntilActive(w));
  return w;
}

class DialogTest : public ::testing::Test {
 protected:
  // Runs after the test body has returned and its local dialogs are gone, so a window still
  // visible here has outlived its dialog.
  void TearDown() override { EXPECT_EQ(test::VisibleTopLevelCount(), 0); }
};

TEST_F(DialogTest, BuildsTheControlsOfTheTemplateInDialogUnits) {
  Recorder dlg;
  ASSERT_TRUE(dlg.Create(nullptr));
  QWidget* w = dlg.GetSafeHwnd();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Test box");
  const BaseUnits u = DialogUnitsFor(TestTemplate(), w->font());
  // The expected size comes from the font in use, not from fixed pixels. With base units of 6 by
  // 13 it would be 120 * 6 / 4 = 180 wide and 80 * 13 / 8 = 130 high.
  EXPECT_EQ(w->size(), QSize(MulDiv(120, u.cx, 4), MulDiv(80, u.cy, 8)));

  auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(11)->GetSafeHwnd());
  ASSERT_NE(edit, nullptr);
  const CRect r = MapDialogRect(4, 14, 40, 14, u);
  EXPECT_EQ(edit->geometry(), QRect(r.left, r.top, r.Width(), r.Height()));
  auto* go = qobject_cast<QPushButton*>(dlg.GetDlgItem(14)->GetSafeHwnd());
  ASSERT_NE(go, nullptr);
  EXPECT_TRUE(go->isDefault());
  EXPECT_EQ(go->text(), "&Go");
  EXPECT_EQ(dlg.GetDefID(), 14);
  EXPECT_EQ(dlg.GetDlgItem(15)->GetWindowText(), "Read-out");
  EXPECT_EQ(dlg.GetDlgItem(99), nullptr);

  // Tab order is template order over the tab stops; frames lie behind the controls.
  std::vector<QWidget*> chain;
  QWidget* first = dlg.GetDlgItem(11)->GetSafeHwnd();
  // The focus chain is a ring that also holds widgets without a tab stop, such as labels. These
  // are skipped, and the break ends the walk after one lap; the limit of 8 leaves room for
  // unexpected tab stops to show up.
  for (QWidget* c = first; chain.size() < 8; c = c->nextInFocusChain()) {
    if (c->focusPolicy() & Qt::TabFocus) chain.push_back(c);
    if (c->nextInFocusChain() == first) break;
  }
  const std::vector<QWidget*> want = {first, dlg.GetDlgItem(12)->GetSafeHwnd(),
                                      dlg.GetDlgItem(13)->GetSafeHwnd(), go};
  EXPECT_EQ(chain, want);
  QWidget* frame = nullptr;
  // The group box has id -1, which does not single it out, so it is found by the rectangle its
  // template entry maps to.
  for (QWidget* c : w->findChildren<QWidget*>())
    if (c->geometry() == [&] {
          const CRect g = MapDialogRect(50, 2, 66, 40, u);
          return QRect(g.left, g.top, g.Width(), g.Height());
        }())
      frame = c;
  ASSERT_NE(frame, nullptr);
  // Qt stacks siblings in child order, the first lowest. Button 12 lies inside the frame's
  // rectangle and would be covered by a frame stacked above it.
  EXPECT_EQ(w->children().indexOf(frame), 0) << "the group box should be lowest";
  EXPECT_EQ(frame->focusPolicy(), Qt::NoFocus);

  // Not WS_VISIBLE: the window waits to be shown.
  EXPECT_FALSE(w->isVisible());
}

TEST_F(DialogTest, EnterEscapeAndTheFrameSendTheirCommands) {
  Recorder dlg;
  ASSERT_TRUE(dlg.Create(nullptr));
  QWidget* w = Shown(dlg);
  QWidget* edit = dlg.GetDlgItem(13)->GetSafeHwnd();
  // Edit 11, the first tab stop, had the focus, so this logs its kill-focus before Enter brings
  // command 14. Moving on to button 12 does the same for edit 13, while leaving a button logs
  // nothing.
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);  // an edit: the default button's command
  QWidget* second = dlg.GetDlgItem(12)->GetSafeHwnd();
  second->setFocus();
  QTest::keyClick(second, Qt::Key_Return);  // a focused button: that button
  QTest::keyClick(w->windowHandle(), Qt::Key_S,
                  Qt::AltModifier);  // its mnemonic, which clicks a moment later
  // The first four entries are there at once; the wait is for the fifth, the delayed click of the
  // mnemonic.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.log.size() == 5; }, test::kWindowSystemWait));
  const std::vector<std::string> want = {"command 11 control killfocus", "command 14",
                                         "command 13 control killfocus", "command 12 control",
                                         "command 12 control"};
  EXPECT_EQ(dlg.log, want);

  dlg.log.clear();
  // The focus comes from button 12, so no kill-focus is logged and the Escape command is the first
  // entry after the clear.
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible()) << "Escape cancels, which hides a modeless dialog";
  EXPECT_TRUE(dlg.IsWindow()) << "hidden, not destroyed";
  w->show();
  w->close();
  EXPECT_FALSE(w->isVisible());
  // Hiding the window took the focus from the edit, which notified nothing: the window was ending.
  const std::vector<std::string> want2 = {"command 2", "syscommand " + std::to_string(SC_CLOSE),
                                          "command 2"};
  EXPECT_EQ(dlg.log, want2);
}

TEST_F(DialogTest, DoModalReturnsTheEndResultAndDestroysTheWindow) {
  Recorder dlg;
  QPointer<QWidget> window;
  // Queued before DoModal blocks, so it runs inside the modal loop. The checks on the live window
  // must happen there, because the window no longer exists when DoModal returns.
  QTimer::singleShot(0, [&] {
    window = dlg.GetSafeHwnd();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), window.data());
    EXPECT_EQ(window->focusWidget(), dlg.GetDlgItem(11)->GetSafeHwnd()) << "the first tab stop";
    dlg.EndDialog(1234);
  });
  EXPECT_EQ(dlg.DoModal(), 1234);
  // QPointer turns null when its widget is deleted, which tells destroyed from merely hidden
  // without touching a dead window.
  EXPECT_TRUE(window.isNull());
  EXPECT_FALSE(dlg.IsWindow());
  EXPECT_EQ(dlg.GetDlgItem(11), nullptr);
}

TEST_F(DialogTest, MenuItemsSendCommandsThatAreNotControlNotifications) {
  // A copy, so that adding the menu leaves the shared static template unchanged for the other
  // tests.
  DialogTemplate tpl = TestTemplate();
  tpl.menu = &TestMenu();
  Recorder dlg(tpl);
  ASSERT_TRUE(dlg.Create(nullptr));
  QWidget* w = dlg.GetSafeHwnd();
  auto* bar = w->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  const BaseUnits u = DialogUnitsFor(tpl, w->font());
  // The menu bar comes on top of the template's client area.
  EXPECT_EQ(w->height(), MulDiv(80, u.cy, 8) + bar->height());
  CRect client;
  dlg.GetClientRect(&client);
  // The client area starts below the menu bar and keeps the template's size. Handlers that use
  // client coordinates need no allowance for the bar.
  EXPECT_EQ(client, CRect(0, 0, MulDiv(120, u.cx, 4), MulDiv(80, u.cy, 8)));
  const QList<QAction*> items = bar->actions().front()->menu()->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[1]->isSeparator());
  // Triggers "E&xit" directly, which works without showing the window. The entry lacks " control"
  // because bFromControl is false for a menu command.
  items[2]->trigger();
  EXPECT_EQ(dlg.log, std::vector<std::string>{"command 22"});
}

// Handlers run in the order of the window's messages; Default() is the toolkit's handling.
const DialogTemplate& EmptyTemplate() {
  // Has no controls, so that pointer events land on the dialog itself and not on a child.
  static const DialogTemplate tpl{
      902, 0,       0, 100, 80, WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, "Empty", "MS Sans Serif",
      8,   nullptr, {}};
  return tpl;
}

// OnSetCursor decides before each move whether the cursor stays: true keeps it, while Default()
// puts back the class cursor. OnMouseMove comes afterwards, so a cross set there lasts until the
// next OnSetCursor.
class Pointer : public CDialog {
 public:
  Pointer() : CDialog(EmptyTemplate()) { UseScreenSurface(); }
  std::vector<std::string> log;
  bool keepCursor = false;
  void OnLButtonDown(UINT, CPoint p) override {
    log.push_back("L " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  void OnRButtonDown(UINT, CPoint) override { log.push_back("R"); }
  void OnMouseMove(UINT, CPoint p) override {
    log.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
    if (p.x > 50) SetCursor(LoadStandardCursor(IDC_CROSS));
  }
  bool OnSetCursor() override {
    log.push_back("setcursor");
    return keepCursor ? true : Default();
  }
  void OnSize(UINT, int cx, int cy) override {
    Default();
    log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
  }
};

TEST_F(DialogTest, PointerMessagesReachTheirHandlersInOrder) {
  Pointer dlg;
  ASSERT_TRUE(dlg.Create(nullptr));
  QWidget* w = Shown(dlg);
  // Drops what showing and activating the window logged, so the list below starts with the first
  // click.
  dlg.log.clear();
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 30));
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(21, 31));  // a double click is two presses
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(21, 31));
  QTest::mouseClick(w, Qt::RightButton, {}, QPoint(5, 5));
  // At x = 60 OnSetCursor applies the arrow, then OnMouseMove sets the cross because 60 > 50. The
  // next two moves, to x = 30 and 31, set no cursor in OnMouseMove, so the shape there depends on
  // OnSetCursor alone.
  test::MovePointer(w, QPoint(60, 40));
  EXPECT_EQ(w->cursor().shape(), Qt::CrossCursor);
  dlg.keepCursor = true;
  test::MovePointer(w, QPoint(30, 41));
  EXPECT_EQ(w->cursor().shape(), Qt::CrossCursor) << "kept while OnSetCursor says so";
  dlg.keepCursor = false;
  test::MovePointer(w, QPoint(31, 42));
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor) << "the default sets the class cursor";
  w->resize(300, 200);
  const std::vector<std::string> want = {"L 20,30",   "L 21,31",    "L 21,31",     "R",
                                         "setcursor", "move 60,40", "setcursor",   "move 30,41",
                                         "setcursor", "move 31,42", "size 300x200"};
  EXPECT_EQ(dlg.log, want);
  w->hide();
}

TEST_F(DialogTest, AnOwnedWindowGoesWithItsOwnersWindow) {
  Recorder owner;
  ASSERT_TRUE(owner.Create(nullptr));
  Recorder owned(TestTemplate());
  ASSERT_TRUE(owned.Create(&owner));
  EXPECT_EQ(owned.GetParent(), &owner);
  // The owned window is a Qt child of its owner and still a top-level window, as the next check
  // shows. The parent link is what carries the deletion over.
  EXPECT_EQ(owned.GetSafeHwnd()->parentWidget(), owner.GetSafeHwnd());
  EXPECT_TRUE(owned.GetSafeHwnd()->isWindow());
  // Deletes the widget, not the CDialog. Qt deletes the owned window with it, and both dialog
  // objects, still alive on the stack, must then report that they have no window.
  delete owner.GetSafeHwnd();
  EXPECT_FALSE(owner.IsWindow());
  EXPECT_FALSE(owned.IsWindow());
  EXPECT_EQ(owned.GetDlgItem(11), nullptr);
}

}  // namespace
}  // namespace plotmeter
