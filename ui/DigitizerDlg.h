// The main window: opens picture files, holds the axis values and every read-out and prompt of
// the calibration, carries the menu bar, and owns the graph window and the current picture. The
// calibration's members and operations are its own through CCalibration, the picture, its file
// name and the commands that change it through CGraphDocument; values travel between the
// members and the controls only through the field exchange.
#pragma once

#include <string>
#include <vector>

#include "Calibration.h"
#include "GraphDlg.h"
#include "GraphDocument.h"
#include "MagnifierDlg.h"
#include "RotateDlg.h"
#include "Wnd.h"

namespace plotmeter {

// Where the graph window goes, in screen pixels: from the main window's right edge to the work
// area's right edge, from the main window's top down to the work area's bottom coordinate taken
// as a height (so it reaches below the work area by as much as the main window's top lies
// below the screen's top). Rectangles have exclusive right and bottom edges.
CRect PlaceGraphWindow(const CRect& mainWindow, const CRect& workArea);

// The caption of the box that says a file chosen to open gave no picture.
inline constexpr const char* kCaptionOpenGraph = "Open Graph";

class CDigitizerDlg : public CDialog, public CCalibration, public CGraphDocument {
 public:
  explicit CDigitizerDlg(CWnd* pParent = nullptr);
  ~CDigitizerDlg() override;

  // The exchange of the sixteen bound controls, in the calibration's order.
  bool UpdateData(bool bSaveAndValidate) override { return CDialog::UpdateData(bSaveAndValidate); }
  void DoDataExchange(CDataExchange* pDX) override;

  // Shows the members, creates the graph window beside this one and shows it; returns true so
  // that the focus goes to "&Open Graph".
  bool OnInitDialog() override;
  bool OnCommand(int nID, int nCode, bool bFromControl) override;
  // The About item of the system menu (id 0x0010, low four bits ignored) opens the About box;
  // every other system command takes its default course (close: the window ends).
  void OnSysCommand(UINT nID, long lParam) override;
  HICON OnQueryDragIcon() const { return m_hIcon; }

  // Command 1000: the Open dialog, offering bitmaps, every picture Plotmeter reads and every
  // file; a confirmed name is opened (see OpenGraphFile).
  void OnOpenGraph();
  // Opens `path` as a name confirmed in the Open dialog (see OpenGraph); when it gives no
  // picture, a box owned by this window, captioned kCaptionOpenGraph, then says which file and
  // why, with the calibration already back at step 1.
  void OpenGraphFile(const std::string& path);
  // Files dropped onto this window or the graph window: the first is opened (OpenGraphFile).
  void OnDropFiles(const std::vector<std::string>& paths) override;
  // Command 32771: the rotate dialog, once a picture has been opened.
  void OnGraphRotate();
  // Command 100 (Help > About).
  void OnAbout();
  // Command 32772 (Graph > Magnifier): shows the magnifier below this window, or hides it; the
  // item's check mark tells which.
  void OnGraphMagnifier();
  // Once the window system has told this window's frame: the graph window and the magnifier go
  // beside and below the frame itself.
  void OnFrameChanged() override;

  CRotateDlg m_dlgRotate;  // run by the Rotate command; keeps its angle and direction
  CGraphDlg m_dlgGraph;
  HICON m_hIcon;
  CMagnifierDlg m_dlgMagnifier{m_dlgGraph};  // created the first time it is shown

 protected:
  // Puts the graph window beside this window (PlaceGraphWindow).
  void PlaceGraph();

  // --- CGraphDocument
  void InvalidateGraph() override { m_dlgGraph.InvalidateRect(nullptr, true); }
};

}  // namespace plotmeter
