#include "PageDlg.h"

#include "NumberText.h"
#include "Resources.h"

namespace plotmeter {

CPageDlg::CPageDlg(CWnd* pParent) : CDialog(res::PageDialog(), pParent) {
  // Like every modal dialog of the program it holds back its owner alone: the graph window
  // stays usable.
  BlockOwnerOnly();
}

std::optional<PageChoice> CPageDlg::ChoosePage(int nPageCount) {
  m_nPageCount = nPageCount;
  m_nPage = 1;
  if (DoModal() != IDOK) return std::nullopt;
  return PageChoice{m_nPage, m_nDotsPerInch};
}

void CPageDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, res::IDC_PAGE_SPIN, m_ctlPageSpin);
  DDX_Text(pDX, res::IDC_PAGE, m_nPage, 1, m_nPageCount);
  DDX_Text(pDX, res::IDC_DOTS_PER_INCH, m_nDotsPerInch, PageChoice::kMinDotsPerInch,
           PageChoice::kMaxDotsPerInch);
}

bool CPageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_ctlPageSpin.SetRange32(1, m_nPageCount);
  if (CWnd* count = GetDlgItem(res::IDC_PAGE_COUNT))
    count->SetWindowText("of " + FormatInt(m_nPageCount));
  return true;  // the focus goes to the first tab stop, the page
}

}  // namespace plotmeter
