#include "RotateDlg.h"

#include "DigitizerDlg.h"
#include "ProgressBarReceiver.h"
#include "Resources.h"

namespace plotmeter {

CRotateDlg::CRotateDlg(CWnd* pParent)
    : CDialog(res::RotateDialog(), pParent), m_dAngle(0.0), m_nDirection(0) {
  // Modal to the main window only: the graph window, which the main window owns too, stays usable.
  BlockOwnerOnly();
}

CDigitizerDlg* CRotateDlg::MainWindow() const { return dynamic_cast<CDigitizerDlg*>(GetParent()); }

void CRotateDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, res::IDC_PROGRESS, m_ctlProgress);
  DDX_Control(pDX, res::IDC_ANGLE_SPIN, m_ctlSpin);
  DDX_Text(pDX, res::IDC_ANGLE, m_dAngle);
  DDX_Radio(pDX, res::IDC_CLOCKWISE, m_nDirection);
}

bool CRotateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_ctlSpin.SetRange(0, 360);
  return true;
}

bool CRotateDlg::OnCommand(int nID, int nCode, bool bFromControl) {
  if (nCode == BN_CLICKED && nID == res::IDC_ROTATE) {
    OnRotatePicture();
    return true;
  }
  if (nCode == BN_CLICKED && nID == res::IDC_RESTORE_GRAPH) {
    OnRestoreGraph();
    return true;
  }
  return CDialog::OnCommand(nID, nCode, bFromControl);
}

void CRotateDlg::OnRotatePicture() {
  CDigitizerDlg* pMain = MainWindow();
  if (!pMain) return;
  if (!UpdateData(true)) return;  // the exchange has shown its notice
  // Written so that a NaN fails the first comparison.
  if (!(m_dAngle >= 0.0) || m_dAngle > 360.0) {
    MessageBox(kTextAngleRange, kCaptionAngleRange, MB_OK);
    m_dAngle = 0.0;
    if (CWnd* angle = GetDlgItem(res::IDC_ANGLE)) angle->SetFocus();
    UpdateData(false);
    return;
  }
  RotateDirection direction;
  if (m_nDirection == 0)
    direction = RotateDirection::Clockwise;
  else if (m_nDirection == 1)
    direction = RotateDirection::Anticlockwise;
  else
    return;
  if (!pMain->ConfirmDiscardPoints(this)) return;
  RotateStatus status;
  {
    CWaitCursor wait;
    CProgressBarReceiver bar(m_ctlProgress);
    status = pMain->RotatePicture(m_dAngle * kRadiansPerDegree, direction, bar);
  }
  // A rotation that did not run has kept the picture and the calibration.
  switch (status) {
    case RotateStatus::Ok:
      break;
    case RotateStatus::NullSource:
      // After a failed load or a failed restore there is a file name but no picture to turn.
      MessageBox(kTextNoGraphLoaded, kCaptionNoGraphLoaded, MB_OK);
      break;
    case RotateStatus::BadAngle:
      MessageBox(kTextAngleRange, kCaptionAngleRange, MB_OK);
      break;
    case RotateStatus::TargetTooLarge:
      MessageBox(kTextRotatedTooLarge, kCaptionRotate, MB_OK);
      break;
  }
}

void CRotateDlg::OnRestoreGraph() {
  CDigitizerDlg* pMain = MainWindow();
  if (!pMain || !pMain->ConfirmDiscardPoints(this)) return;
  CLoadQuestionBoxes questions(*pMain, *this, pMain->m_document.GetFileName(),
                               kCaptionRestoreGraph);
  pMain->m_document.RestoreGraph(questions);
  pMain->TellLoadFailure(this, kCaptionRestoreGraph);
}

}  // namespace plotmeter
