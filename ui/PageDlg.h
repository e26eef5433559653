// The page dialog: which page of a document file to open and at what resolution, asked before
// a PDF becomes the picture. Modal, owned by the main window, captioned "Open Graph". The
// resolution confirmed lives in the object, so the next document starts at it; the page starts
// at 1 each time.
#pragma once

#include <optional>

#include "CommonControls.h"
#include "Dialog.h"
#include "LoadQuestions.h"

namespace plotmeter {

class CPageDlg : public CDialog {
 public:
  explicit CPageDlg(CWnd* pParent = nullptr);

  // Runs the dialog for a document of nPageCount pages (at least 1): the page and resolution
  // confirmed with OK, or empty for Cancel (and for the close box and Esc).
  std::optional<PageChoice> ChoosePage(int nPageCount);

  CSpinButtonCtrl m_ctlPageSpin;                         // control 1041, the page's up-down arrows
  int m_nPage = 1;                                       // edit 1040, 1 to m_nPageCount
  int m_nDotsPerInch = PageChoice::kDefaultDotsPerInch;  // edit 1043
  int m_nPageCount = 1;                                  // shown as "of N" (static 1042)

  // The up-down control, the page and the resolution, each within its range; a refused text
  // ends the exchange with its notice.
  void DoDataExchange(CDataExchange* pDX) override;
  // Shows the fields and "of N" and sets the up-down range to 1..N; the focus goes to the page.
  bool OnInitDialog() override;
};

}  // namespace plotmeter
