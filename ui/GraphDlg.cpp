#include "GraphDlg.h"

#include "DigitizerDlg.h"
#include "Resources.h"

namespace plotmeter {

CGraphDlg::CGraphDlg(CWnd* pParent) : CDialog(res::GraphDialog(), pParent) {
  UseScreenSurface();
  SetAccessibleDescription(
      "The chart picture. Click its origin, then the end of the X axis, then the end of the Y "
      "axis; the main window then reads out the chart coordinates under the pointer. A right "
      "click steps back one point.");
}

CDigitizerDlg* CGraphDlg::Owner() const { return dynamic_cast<CDigitizerDlg*>(GetParent()); }

CCalibration* CGraphDlg::GetOwner() { return Owner(); }

void CGraphDlg::DrawGraph(CDC* pDC, CDigitizerDlg* pOwner) {
  BITMAP bm;
  if (!pOwner->m_bmpGraph.GetObject(&bm))
    return;  // a file name but no picture: the background stays
  CDC memDC;
  memDC.CreateCompatibleDC(pDC);
  memDC.SelectObject(&pOwner->m_bmpGraph);
  CRect rect;
  GetClientRect(&rect);
  rect.NormalizeRect();
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  pDC->StretchBlt(10, 10, w - 2 * m_nMargin, h - 2 * m_nMargin, &memDC, 0, 0, bm.bmWidth,
                  bm.bmHeight, SRCCOPY);
}

void CGraphDlg::DrawMarker(int x, int y, int nStyle) {
  CClientDC dc(this);
  CPen pen(PS_SOLID, 1, nStyle == kMarkerSelected ? 0x000000FF : 0x00FF0000);
  CPen* old = dc.SelectObject(&pen);
  dc.MoveTo(x - 8, y - 8);
  dc.LineTo(x + 8, y + 8);
  dc.MoveTo(x + 8, y - 8);
  dc.LineTo(x - 8, y + 8);
  dc.SelectObject(old);
  pen.DeleteObject();
}

void CGraphDlg::ShowCrossCursor() { SetCursor(LoadStandardCursor(IDC_CROSS)); }

void CGraphDlg::MessageBox(const std::string& text, const std::string& caption) {
  CWnd::MessageBox(text, caption, MB_OK);
}

void CGraphDlg::OnPaint() {
  CPaintDC dc(this);
  CDigitizerDlg* owner = Owner();
  if (owner && !owner->m_strFileName.empty()) {
    DrawGraph(&dc, owner);
    DrawCalibrationMarkers();
  }
}

void CGraphDlg::OnLButtonDown(UINT, CPoint point) {
  CGraphCore::OnLButtonDown(point.x, point.y);
  Default();
}

void CGraphDlg::OnRButtonDown(UINT, CPoint) {
  CGraphCore::OnRButtonDown();
  Default();
}

void CGraphDlg::OnMouseMove(UINT, CPoint point) {
  CRect rect;
  GetClientRect(&rect);
  rect.NormalizeRect();
  CGraphCore::OnMouseMove(point.x, point.y,
                          IsInPlotArea(point.x, point.y, rect.right, rect.bottom));
  Default();
}

void CGraphDlg::OnSize(UINT, int, int) {
  Default();
  CGraphCore::OnSize();
}

bool CGraphDlg::OnSetCursor() {
  if (m_bCrossCursor != 0) return true;
  return Default();
}

}  // namespace plotmeter
