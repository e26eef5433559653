// The graph window: a resizable window owned by the main window that shows the current picture
// stretched inside a margin, draws the calibration markers, holds the cross cursor over the plot
// area, and turns clicks, pointer moves and resizes into the calibration's events. It keeps no
// picture, calibration or points of its own: it draws the picture the document shows it
// (ShowPicture) and the session's points (ShowPoints), which it follows as an observer, and
// drives the calibration it is given (ShowCalibration); its edits and commands go to its owner,
// the main window.
//
// Coordinates are client pixels of this window, y downward, as the pointer events deliver them.
#pragma once

#include <string>
#include <vector>

#include "Dc.h"
#include "Dialog.h"
#include "GraphCore.h"
#include "GraphDocument.h"
#include "Input.h"
#include "PointList.h"

namespace plotmeter {

class CDigitizerDlg;

// What the graph window's owner shows on it beside the picture and the calibration's markers:
// whether the points are marked (while the points window shows), and what is drawn over all
// (the extraction window's matches and region).
class IGraphOverlay {
 public:
  virtual ~IGraphOverlay() = default;
  virtual bool ArePointsShown() const = 0;
  virtual void DrawOverlay(CDC& dc) = 0;
};

class CGraphDlg : public CDialog, public CGraphCore, private ISessionObserver {
 public:
  // `memory` has the figures that its screen surface is checked against; it outlives the window.
  explicit CGraphDlg(CWnd* pParent = nullptr, const IMemoryFigures& memory = SystemMemoryFigures());
  ~CGraphDlg() override;

  // The picture to draw from now on; it outlives the window. None until then.
  void ShowPicture(const IShownPicture& picture) { m_pPicture = &picture; }
  // The points to mark from now on: those of `session`, which outlives the window, its selected
  // rows thicker. A row added alone is marked at once; other changes of the rows, the sets or
  // the selection repaint.
  void ShowPoints(CSession& session);
  // The calibration its clicks, pointer moves and resizes drive, and whose markers it draws; it
  // outlives the window. None until then.
  void ShowCalibration(CCalibration& calibration) { m_pCalibration = &calibration; }
  // What decides whether the points are marked and draws over them, from now on; it outlives
  // the window. Until then no point is marked and nothing drawn over them.
  void ShowOverlay(IGraphOverlay& overlay) { m_pOverlay = &overlay; }
  // Stretches `picture` over the client area less the margin, in black-on-white mode; draws
  // nothing when it holds no pixels or there is no room.
  void DrawGraph(CDC* pDC, const IShownPicture& picture);

  // --- CGraphCore
  CCalibration* GetOwner() override;
  bool HasGraphFile() override;
  // A cross of two one-pixel lines through (x, y), 16 pixels each, drawn at once through a
  // client DC: style 1 red (the frozen point), style 2 blue (the calibration points).
  void DrawMarker(int x, int y, int nStyle) override;
  void InvalidateGraph() override { InvalidateRect(nullptr, true); }
  void ShowCrossCursor() override;
  void MessageBox(const std::string& text, const std::string& caption) override;

  // The marker of a row of the points list at client point (x, y), drawn at once in its data
  // set's colour and shape (`set`, or the current set when null): 9 pixels across, one pixel
  // wide, three for a selected row. The first set's is the green cross.
  void DrawPointMarker(int x, int y, bool bSelected, const DataSet* set = nullptr);
  // The markers of every row, while the points are shown (IGraphOverlay::ArePointsShown).
  void DrawPointMarkers();

  // The main window's command keys work here too, where the user works most: Ctrl+O (the
  // desktop's Open key) is Open Graph, Ctrl+S Save Points, Ctrl+Q Exit, each as from the main
  // window; Ctrl+V is Paste Graph, its boxes owned by this window.
  bool OnInitDialog() override;
  bool OnCommand(int nID, int nCode, bool bFromControl) override;

  // Enter and Esc (IDOK, IDCANCEL) do nothing: the window has no other way to be shown again.
  void OnOK() override {}
  void OnCancel() override {}

  // --- Handlers
  // Once the window system has told this window's frame, the owner places its windows again on
  // it (CDigitizerDlg::OnFrameChanged).
  void OnFrameChanged() override;
  // Files dropped here open in the owner, as if dropped onto the main window.
  void OnDropFiles(const std::vector<std::string>& paths) override;
  void OnPaint() override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnSize(UINT nType, int cx, int cy) override;
  bool OnSetCursor() override;
  // Pointer keys, once the window has seen the pointer: an arrow key moves it by one client
  // pixel (ten with Shift), kept on the client area, as the mouse's own move (see
  // SendPointerMove); Space is a left click there and Backspace a right click (their
  // auto-repeats click nothing); Insert adds the point there to the points list, as Ctrl with a
  // left click does. Other keys, and any with Ctrl or Alt, take the default course.
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

  // Whether the pointer keys move the system pointer too: where the window system lets the
  // program (CanMoveSystemPointer); tests give Wayland's answer on other window systems.
  bool (*m_pfnCanMoveSystemPointer)() = &CanMoveSystemPointer;

 private:
  CDigitizerDlg* Owner() const;
  bool ArePointsShown() const;
  void MoveKeyPointer(int dx, int dy);
  void OnSessionChanged(SessionChange change) override;

  const IShownPicture* m_pPicture = nullptr;
  CSession* m_pSession = nullptr;
  CCalibration* m_pCalibration = nullptr;
  IGraphOverlay* m_pOverlay = nullptr;
  std::size_t m_nRows = 0;     // the session's rows when it last told a change
  CPoint m_ptKeyPointer;       // the last pointer position this window received
  bool m_bKeyPointer = false;  // whether it has received one
};

}  // namespace plotmeter
