// The magnifier: a small tool window owned by the main window that shows the graph window's own
// pixels around the pointer, each client pixel as a square of 8 x 8 screen pixels (31 x 31 of
// them, see MagnifiedGrid.h), the pixel under the pointer outlined and its client position
// written below ("x 123  y 45"). It follows every pointer event of the graph window, in every
// step, and every change of its pixels, markers included; it is blank while the pointer is
// outside the graph window's plot area. Closing it takes the check mark off the owner's
// Graph > Magnifier item.
#pragma once

#include <QPointer>
#include <vector>

#include "Dialog.h"
#include "MagnifiedGrid.h"

namespace plotmeter {

class CGraphDlg;

// Where the magnifier's frame goes, in screen pixels, given its own rectangle (for its size):
// flush with the main window's left edge, just below its frame, where that covers neither the
// main window's frame nor the graph window's client area (nor the other tool windows' frames);
// otherwise the nearest place on the work area that covers the least of them (PlaceToolWindow).
// Rectangles have exclusive right and bottom edges.
CRect PlaceMagnifierWindow(const CRect& mainWindow, const CRect& graphClient,
                           const CRect& magnifier, const CRect& workArea,
                           const std::vector<CRect>& others = {});

class CMagnifierDlg : public CDialog {
 public:
  // Magnifies `graph`'s window, which must outlive this object.
  explicit CMagnifierDlg(CGraphDlg& graph, CWnd* pParent = nullptr);
  ~CMagnifierDlg() override;

  // Lays out the view and the position line in pixels and starts following the graph window.
  bool OnInitDialog() override;
  // The close box and Esc: hides the window and takes the check mark off the owner's item.
  void OnCancel() override;
  // Puts the window below its owner's frame (PlaceMagnifierWindow), with the owner's other tool
  // windows (CDigitizerDlg::PlaceToolWindows).
  void PlaceBelowOwner();
  // Once the window system has told this window's frame, it is placed again for its height.
  void OnFrameChanged() override;

  // What the view shows now: the graph window's pixels around the last pointer position it
  // received, or a blank view while the pointer is outside its plot area or away from it.
  MagnifiedGrid Grid() const;

 private:
  class Watch;
  // The graph window had a pointer event at client point (x, y) (bOver), or the pointer has
  // left it or it was hidden (!bOver); or its pixels or its size changed (Refresh).
  void OnGraphPointer(int x, int y, bool bOver);
  void Refresh();
  bool IsShowing() const;

  CGraphDlg& m_graph;
  QPointer<QWidget> m_pView;
  CPoint m_ptPointer;
  bool m_bOverGraph = false;
};

}  // namespace plotmeter
