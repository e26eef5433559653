// Text exchange of doubles with edits, by the axis number rules of the calibration core.
#include "DataExchange.h"
#include "NumberText.h"
#include "Wnd.h"

namespace plotmeter {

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
