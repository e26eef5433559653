// The field exchange: UpdateData runs the dialog's DoDataExchange over a CDataExchange, whose
// DDX_Text calls move texts and numbers between controls and members.
#include "AxisExchange.h"
#include "Dialog.h"
#include "NumberText.h"

namespace plotmeter {

bool CDialog::UpdateData(bool bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  // Set before DoDataExchange and held until this function returns: while it lives,
  // DispatchControlNotify drops the controls' notifications, so the focus changes made by Fail
  // don't reach OnCommand in mid-exchange.
  ExchangeGuard::Scope scope(m_exchange);
  DoDataExchange(&dx);
  return !dx.Failed();
}

void CDataExchange::Fail(int nIDC) {
  // Set even when the control doesn't exist. The DDX_Text calls test it first, so the first
  // refused field keeps the focus and later ones raise no second notice.
  m_bFailed = true;
  if (CWnd* control = m_pDlgWnd->GetDlgItem(nIDC)) {
    control->SetFocus();
    control->SetSel(0, -1);
  }
}

bool DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
  if (pDX->Failed()) return false;
  CWnd* control = pDX->m_pDlgWnd->GetDlgItem(nIDC);
  // A missing control isn't a failure: the member stays as it was and the exchange goes on to the
  // next field.
  if (!control) return true;
  if (pDX->m_bSaveAndValidate)
    value = control->GetWindowText();
  else
    control->SetWindowText(value);
  return true;
}
namespace {

// An edit of the dialog, as the exchange of an axis value sees it.
class DialogEdit final : public IAxisEdit {
 public:
  DialogEdit(CDataExchange* pDX, int nIDC, CWnd& control)
      : m_pDX(pDX), m_nIDC(nIDC), m_control(control) {}
  std::string GetText() const override { return m_control.GetWindowText(); }
  void SetText(const std::string& text) override { m_control.SetWindowText(text); }
  void Refuse(const std::string& text, const std::string& caption) override {
    m_pDX->m_pDlgWnd->MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
    // Comes after the notice, so that the focus it sets isn't lost to the message box.
    m_pDX->Fail(m_nIDC);
  }

 private:
  CDataExchange* m_pDX;
  int m_nIDC;
  CWnd& m_control;
};

}  // namespace

bool DDX_Text(CDataExchange* pDX, int nIDC, double& value, AxisRule rule) {
  if (pDX->Failed()) return false;
  CWnd* control = pDX->m_pDlgWnd->GetDlgItem(nIDC);
  if (!control) return true;
  DialogEdit edit(pDX, nIDC, *control);
  return ExchangeAxisNumber(edit, pDX->m_bSaveAndValidate, value, AfxGetAppName(), rule);
}

bool DDX_Text(CDataExchange* pDX, int nIDC, int& value, int nMin, int nMax) {
  if (pDX->Failed()) return false;
  CWnd* control = pDX->m_pDlgWnd->GetDlgItem(nIDC);
  if (!control) return true;
  if (!pDX->m_bSaveAndValidate) {
    // The range isn't checked in this direction: a member outside it is shown as it is and refused
    // only on the way back.
    control->SetWindowText(FormatInt(value));
    return true;
  }
  int read = 0;
  // Both bounds are allowed: with 1 to 10, "10" is stored and "11" refused. Reading into a local
  // keeps a refused number out of `value`.
  if (ReadWholeNumber(control->GetWindowText(), read) && read >= nMin && read <= nMax) {
    value = read;
    return true;
  }
  pDX->m_pDlgWnd->MessageBox(
      "Please enter a whole number from " + FormatInt(nMin) + " to " + FormatInt(nMax) + ".",
      AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail(nIDC);
  return false;
}

}  // namespace plotmeter
