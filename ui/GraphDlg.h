// The graph window: a resizable window owned by the main window that shows the current picture
// stretched inside a margin, draws the calibration markers, holds the cross cursor over the plot
// area, and turns clicks, pointer moves and resizes into the calibration's events. It keeps no
// picture or calibration of its own: it reaches both through its owner, the main window.
//
// Coordinates are client pixels of this window, y downward, as the pointer events deliver them.
#pragma once

#include "Dc.h"
#include "GraphCore.h"
#include "Wnd.h"

namespace plotmeter {

class CDigitizerDlg;

class CGraphDlg : public CDialog, public CGraphCore {
 public:
  explicit CGraphDlg(CWnd* pParent = nullptr);

  // Stretches the owner's picture over the client area less the margin, in black-on-white
  // mode; draws nothing when the owner holds no picture or there is no room.
  void DrawGraph(CDC* pDC, CDigitizerDlg* pOwner);

  // --- CGraphCore
  CCalibration* GetOwner() override;
  bool HasGraphFile() override;
  // A cross of two one-pixel lines through (x, y), 16 pixels each, drawn at once through a
  // client DC: style 1 red (the frozen point), style 2 blue (the calibration points).
  void DrawMarker(int x, int y, int nStyle) override;
  void InvalidateGraph() override { InvalidateRect(nullptr, true); }
  void ShowCrossCursor() override;
  void MessageBox(const std::string& text, const std::string& caption) override;

  // --- Handlers
  void OnPaint() override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnSize(UINT nType, int cx, int cy) override;
  bool OnSetCursor() override;

 private:
  CDigitizerDlg* Owner() const;
};

}  // namespace plotmeter
