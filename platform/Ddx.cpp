// The field exchange: UpdateData runs the dialog's DoDataExchange over a CDataExchange, whose
// DDX_Text calls move texts and numbers between controls and members.
#include "DataExchange.h"
#include "NumberText.h"
#include "Wnd.h"

namespace plotmeter {

bool CDialog::UpdateData(bool bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  ++m_nExchangeDepth;
  DoDataExchange(&dx);
  --m_nExchangeDepth;
  return !dx.Failed();
}

void CDataExchange::Fail(int nIDC) {
  m_bFailed = true;
  if (CWnd* control = m_pDlgWnd->GetDlgItem(nIDC)) {
    control->SetFocus();
    control->SetSel(0, -1);
  }
}

bool DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
  if (pDX->Failed()) return false;
  CWnd* control = pDX->m_pDlgWnd->GetDlgItem(nIDC);
  if (!control) return true;
  if (pDX->m_bSaveAndValidate)
    value = control->GetWindowText();
  else
    control->SetWindowText(value);
  return true;
}
bool DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  if (pDX->Failed()) return false;
  CWnd* control = pDX->m_pDlgWnd->GetDlgItem(nIDC);
  if (!control) return true;
  if (!pDX->m_bSaveAndValidate) {
    control->SetWindowText(WriteAxisNumber(value));
    return true;
  }
  double read = value;
  if (ReadAxisNumber(control->GetWindowText(), read)) {
    value = read;
    return true;
  }
  pDX->m_pDlgWnd->MessageBox(kTextEnterNumber, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail(nIDC);
  return false;
}

}  // namespace plotmeter
