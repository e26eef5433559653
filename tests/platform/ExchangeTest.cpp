// Field exchange over real widgets: strings both ways, a refused field stopping the exchange with
// the focus and selection back in its edit, control notifications locked out meanwhile, and the
// kill-focus notification of edits for every way the focus can leave.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "Dialog.h"
#include "GuiTest.h"

namespace plotmeter {
namespace {

const DialogTemplate& Form() {
  static const DialogTemplate tpl{
      960,
      0,
      0,
      160,
      80,
      WS_POPUP | WS_CAPTION | DS_SETFONT,
      0,
      "Form",
      "MS Sans Serif",
      8,
      nullptr,
      {
          {ControlKind::EditText, 31, "", 4, 4, 40, 14,
           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, nullptr, ""},
          {ControlKind::EditText, 32, "", 4, 24, 40, 14,
           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, nullptr, ""},
          {ControlKind::PushButton, 33, "&Leave", 60, 4, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
           nullptr, ""},
          {ControlKind::LText, 34, "", 60, 24, 60, 8, WS_CHILD | WS_VISIBLE, nullptr, ""},
      }};
  return tpl;
}

// Two string fields; a text "bad" is refused with a notice, as a number field refuses a
// non-number. Every kill-focus runs an exchange, as the axis edits do.
class FormDlg : public CDialog {
 public:
  FormDlg() : CDialog(Form()) {}
  std::string first = "one", second = "two", label = "label";
  std::vector<std::string> log;

  void DoDataExchange(CDataExchange* pDX) override {
    Field(pDX, 31, first);
    Field(pDX, 32, second);
    DDX_Text(pDX, 34, label);
  }
  bool OnCommand(int nID, int nCode, bool bFromControl) override {
    if (nCode == EN_KILLFOCUS) {
      log.push_back("killfocus " + std::to_string(nID));
      log.push_back(UpdateData(true) ? "exchanged" : "refused");
      return true;
    }
    if (nID == 33) {
      log.push_back("leave");
      return true;
    }
    return CDialog::OnCommand(nID, nCode, bFromControl);
  }

 private:
  void Field(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->Failed()) return;
    if (pDX->m_bSaveAndValidate && GetDlgItem(id)->GetWindowText() == "bad") {
      MessageBox("Refused.", "Form", MB_OK | MB_ICONEXCLAMATION);
      pDX->Fail(id);
      return;
    }
    DDX_Text(pDX, id, value);
  }
};

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dlg.Create(nullptr));
    w = dlg.GetSafeHwnd();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(test::WaitUntilActive(w));
  }
  void TearDown() override {
    dlg.ShowWindow(SW_HIDE);
    EXPECT_EQ(test::VisibleTopLevelCount(), 0);
  }
  QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id)->GetSafeHwnd()); }

  FormDlg dlg;
  QWidget* w = nullptr;
};

TEST_F(ExchangeTest, StringsTravelBothWaysUnchanged) {
  EXPECT_EQ(Edit(31)->text(), "one") << "OnInitDialog shows the members";
  EXPECT_EQ(dlg.GetDlgItem(34)->GetWindowText(), "label");
  Edit(31)->setText("  spaced & <b>marked</b> ");
  ASSERT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.first, "  spaced & <b>marked</b> ");
  dlg.label = "<i>x</i> & y";
  dlg.UpdateData(false);
  EXPECT_EQ(dlg.GetDlgItem(34)->GetWindowText(), "<i>x</i> & y");
  EXPECT_FALSE(dlg.IsExchangeRunning());
}

TEST_F(ExchangeTest, ARefusedFieldStopsTheExchangeWithFocusAndSelectionInIt) {
  Edit(31)->setText("new");
  Edit(32)->setText("bad");
  Edit(31)->setFocus();
  dlg.log.clear();
  test::ModalAnswerer answers;
  EXPECT_FALSE(dlg.UpdateData(true));
  EXPECT_EQ(answers.Messages(), std::vector<std::string>{"Form|Refused."});
  EXPECT_EQ(answers.Seen().at(0).icon, QMessageBox::Warning);
  EXPECT_EQ(dlg.first, "new") << "fields before the refused one took their values";
  EXPECT_EQ(dlg.second, "two") << "the refused one kept its value";
  EXPECT_EQ(dlg.label, "label");
  EXPECT_EQ(w->focusWidget(), Edit(32));
  EXPECT_EQ(Edit(32)->selectedText(), "bad");
  // Once the box has gone the window is active again, with the keyboard in the refused edit.
  ASSERT_TRUE(test::WaitUntilActive(w));
  EXPECT_EQ(QApplication::focusWidget(), Edit(32));
  EXPECT_TRUE(dlg.log.empty()) << "the focus changes of the exchange notified nothing";
  // Hiding the window takes the focus from the edit, which would refuse the text once more.
  Edit(32)->setText("good");
}

TEST_F(ExchangeTest, EveryWayOfLeavingAnEditNotifiesOnce) {
  Edit(31)->setFocus();
  dlg.log.clear();
  QTest::keyClick(Edit(31), Qt::Key_Tab);  // by the keyboard
  ASSERT_EQ(QApplication::focusWidget(), Edit(32));
  QTest::mouseClick(Edit(31), Qt::LeftButton);  // by the mouse, to another edit
  // To another window: the edit keeps the dialog's focus, but the keyboard goes elsewhere.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(test::WaitUntilActive(&other));
  other.hide();
  const std::vector<std::string> want = {"killfocus 31", "exchanged",    "killfocus 32",
                                         "exchanged",    "killfocus 31", "exchanged"};
  EXPECT_EQ(dlg.log, want);
}

TEST_F(ExchangeTest, AClickWhoseFocusChangeRaisedANoticeIsDropped) {
  Edit(31)->setText("bad");
  Edit(31)->setFocus();
  dlg.log.clear();
  test::ModalAnswerer answers;
  QTest::mouseClick(dlg.GetDlgItem(33)->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_EQ(answers.Count(), 1u);
  const std::vector<std::string> want = {"killfocus 31", "refused"};
  EXPECT_EQ(dlg.log, want) << "the button's click did not happen";
  EXPECT_EQ(w->focusWidget(), Edit(31));
  w->activateWindow();  // what the window system does once the box has gone
  ASSERT_TRUE(test::WaitUntilActive(w));

  // With a good text the click goes through, and so does the next one.
  Edit(31)->setText("good");
  QTest::mouseClick(dlg.GetDlgItem(33)->GetSafeHwnd(), Qt::LeftButton);
  QTest::mouseClick(dlg.GetDlgItem(33)->GetSafeHwnd(), Qt::LeftButton);
  const std::vector<std::string> want2 = {"killfocus 31", "refused", "killfocus 31",
                                          "exchanged",    "leave",   "leave"};
  EXPECT_EQ(dlg.log, want2);
  EXPECT_EQ(answers.Count(), 1u);
}

}  // namespace
}  // namespace plotmeter
