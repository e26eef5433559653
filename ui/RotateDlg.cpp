#include "RotateDlg.h"

#include "Bitmap.h"
#include "DigitizerDlg.h"
#include "Resources.h"
#include "RotateSurface.h"

namespace plotmeter {

namespace {
constexpr COLORREF kFillWhite = 0xFFFFFF;
}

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
  const double r = m_dAngle * kRadiansPerDegree;
  double dRadians;
  if (m_nDirection == 0)
    dRadians = -r;
  else if (m_nDirection == 1)
    dRadians = r;
  else
    return;
  // After a failed load or a failed restore there is a file name but no picture to turn.
  if (!GetBitmapPixels(pMain->m_hGraphBitmap)) {
    MessageBox(kTextNoGraphLoaded, kCaptionNoGraphLoaded, MB_OK);
    return;
  }
  RotateStatus status = RotateStatus::Ok;
  HBITMAP hRotated =
      pMain->m_dlgGraph.RotateBitmap(pMain->m_hGraphBitmap, dRadians, kFillWhite, &status);
  if (!hRotated) {
    // Installing nothing would throw the current picture away: keep it, and the calibration.
    switch (status) {
      case RotateStatus::NullSource:
        MessageBox(kTextNoGraphLoaded, kCaptionNoGraphLoaded, MB_OK);
        break;
      case RotateStatus::BadAngle:
        MessageBox(kTextAngleRange, kCaptionAngleRange, MB_OK);
        break;
      case RotateStatus::Ok:
      case RotateStatus::TargetTooLarge:
        MessageBox(kTextRotatedTooLarge, kCaptionRotate, MB_OK);
        break;
    }
    return;
  }
  pMain->InstallGraphBitmap(hRotated);
}

void CRotateDlg::OnRestoreGraph() {
  CDigitizerDlg* pMain = MainWindow();
  if (!pMain) return;
  pMain->m_hGraphBitmap =
      LoadImage(pMain->m_strFileName, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
  pMain->InstallGraphBitmap(pMain->m_hGraphBitmap);
}

}  // namespace plotmeter
