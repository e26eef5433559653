#include "DigitizerDlg.h"

#include "AboutDlg.h"
#include "DataExchange.h"
#include "FileDialog.h"
#include "LoadFailure.h"
#include "MenuBar.h"
#include "Resources.h"

namespace plotmeter {

namespace {

// The calibration's exchange order carried out with the dialog's exchange calls.
class DialogFieldExchange : public IDataExchange {
 public:
  explicit DialogFieldExchange(CDataExchange* pDX) : m_pDX(pDX) {}
  bool Double(int nID, double& value, AxisRule rule) override {
    return DDX_Text(m_pDX, nID, value, rule);
  }
  void Text(int nID, std::string& value) override { DDX_Text(m_pDX, nID, value); }

 private:
  CDataExchange* m_pDX;
};

}  // namespace

CRect PlaceGraphWindow(const CRect& mainWindow, const CRect& workArea) {
  return CRect(mainWindow.right, mainWindow.top, workArea.right, mainWindow.top + workArea.bottom);
}

CDigitizerDlg::CDigitizerDlg(CWnd* pParent)
    : CDialog(res::MainDialog(), pParent),
      CGraphDocument(*this, PictureFileLoader()),
      m_hIcon(res::MainIcon()) {}

CDigitizerDlg::~CDigitizerDlg() = default;

void CDigitizerDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DialogFieldExchange dx(pDX);
  ExchangeFields(dx);
}

bool CDigitizerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The toolkit gives no access to the window manager's menu of the window, so the About item
  // of the system menu (string IDS_ABOUTBOX) has nowhere to go; Help > About opens the box.
  SetIcon(m_hIcon, true);
  SetIcon(m_hIcon, false);

  m_dAxisAngle = 0.0;
  m_nStep = 0;

  m_dlgGraph.Create(this);
  PlaceGraph();
  m_dlgGraph.ShowWindow(SW_SHOW);
  DragAcceptFiles();
  m_dlgGraph.DragAcceptFiles();
  return true;
}

void CDigitizerDlg::PlaceGraph() {
  CRect rcMain;
  GetWindowRect(&rcMain);
  m_dlgGraph.MoveWindow(PlaceGraphWindow(rcMain, GetWorkArea()), false);
}

void CDigitizerDlg::OnFrameChanged() {
  if (m_dlgGraph.IsWindow()) PlaceGraph();
  if (m_dlgMagnifier.IsWindowVisible()) m_dlgMagnifier.PlaceBelowOwner();
}

bool CDigitizerDlg::OnCommand(int nID, int nCode, bool bFromControl) {
  switch (nID) {
    case res::IDC_OPEN_GRAPH:
      if (nCode != BN_CLICKED) return false;
      OnOpenGraph();
      return true;
    case res::IDC_EXIT:
      if (nCode != BN_CLICKED) return false;
      OnOK();
      return true;
    case res::IDC_XMAX:
    case res::IDC_XMIN:
    case res::IDC_YMAX:
    case res::IDC_YMIN:
      if (nCode != EN_KILLFOCUS) return false;
      OnKillFocusAxisValue();
      return true;
    case res::ID_GRAPH_ROTATE:
      OnGraphRotate();
      return true;
    case res::ID_APP_ABOUT:
      OnAbout();
      return true;
    case res::ID_GRAPH_MAGNIFIER:
      OnGraphMagnifier();
      return true;
    default:
      return CDialog::OnCommand(nID, nCode, bFromControl);
  }
}

void CDigitizerDlg::OnSysCommand(UINT nID, long lParam) {
  if ((nID & 0xFFF0) == res::IDM_ABOUTBOX)
    OnAbout();
  else
    CDialog::OnSysCommand(nID, lParam);
}

void CDigitizerDlg::OnAbout() {
  CAboutDlg dlgAbout;
  dlgAbout.DoModal();
}

void CDigitizerDlg::OnGraphMagnifier() {
  const bool bShow = !m_dlgMagnifier.IsWindowVisible();
  if (bShow) {
    if (!m_dlgMagnifier.IsWindow()) m_dlgMagnifier.Create(this);
    m_dlgMagnifier.PlaceBelowOwner();
  }
  m_dlgMagnifier.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  CheckMenuItem(this, res::ID_GRAPH_MAGNIFIER, bShow ? MF_CHECKED : MF_UNCHECKED);
}

void CDigitizerDlg::OnOpenGraph() {
  CFileDialog dlg(true, ".bmp", m_strFileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "Bitmap Files (*.bmp)|*.bmp|"
                  "Pictures (*.bmp *.png *.jpg *.jpeg)|*.bmp;*.png;*.jpg;*.jpeg|"
                  "All Files (*)|*||");
  if (dlg.DoModal() != IDOK) return;
  OpenGraphFile(dlg.GetPathName());
}

void CDigitizerDlg::OpenGraphFile(const std::string& path) {
  OpenGraph(path);
  // Told after the restart, so that the prompts behind the box already ask for the origin.
  if (GetLastLoadError() != PictureError::None)
    MessageBox(CannotOpenMessage(m_strFileName, GetLastLoadError()), kCaptionOpenGraph, MB_OK);
}

void CDigitizerDlg::OnDropFiles(const std::vector<std::string>& paths) {
  if (!paths.empty()) OpenGraphFile(paths.front());
}

void CDigitizerDlg::OnGraphRotate() {
  if (!m_strFileName.empty())
    m_dlgRotate.DoModal();
  else
    MessageBox(kTextNoGraphLoaded, kCaptionNoGraphLoaded, MB_OK);
}

}  // namespace plotmeter
