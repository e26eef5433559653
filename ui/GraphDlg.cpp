/*
 * Shows the chart picture and turns mouse and keys on it into calibration clicks, measuring and
 * new points. A calibration click runs through CGraphCore between a snapshot and a recorded edit,
 * which puts it into the owner's history. In the measuring step a click may also add a row; the
 * session reports it to OnSessionChanged, which draws one marker or asks for a full repaint. Arrow
 * keys, Space and Backspace are sent as pointer moves and button clicks and so share the mouse's
 * path.
 */
#include "GraphDlg.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "DigitizerDlg.h"
#include "Input.h"
#include "Resources.h"

namespace plotmeter {

CGraphDlg::CGraphDlg(CWnd* pParent, const IMemoryFigures& memory)
    : CDialog(res::GraphDialog(), pParent) {
  UseScreenSurface(memory);
  SetAccessibleDescription(
      "The chart picture. Click its origin, then the end of the X axis, then the end of the Y "
      "axis; the main window then reads out the chart coordinates under the pointer. A right "
      "click steps back one point.");
}

CGraphDlg::~CGraphDlg() {
  if (m_pSession) m_pSession->RemoveObserver(*this);
}

// Leaves the former session first, so one session at most is observed, even when the same one is
// given twice. The row count is taken now as the baseline for the first change. The session must
// live until it is replaced or this window is gone.
void CGraphDlg::ShowPoints(CSession& session) {
  if (m_pSession) m_pSession->RemoveObserver(*this);
  m_pSession = &session;
  m_nRows = session.Points().Size();
  session.AddObserver(*this);
}

void CGraphDlg::OnSessionChanged(SessionChange change) {
  const std::size_t before = m_nRows;
  // Brought up to date even when there is no window, or the next comparison would start from a
  // stale count.
  m_nRows = m_pSession->Points().Size();
  if (!IsWindow()) return;
  switch (change) {
    case SessionChange::PointsAdded:
      if (m_nRows == before + 1) {
        // A row taken by a click: its cross at once, beside the frozen point's red one.
        const PictureFrame frame =
            m_pCalibration ? m_pCalibration->GetPictureFrame() : PictureFrame{};
        if (!ArePointsShown() || !frame.HasPicture()) return;
        double x = 0, y = 0;
        // The old count is the new row's index: going from 3 rows to 4, it is row 3. No set is
        // passed on, so the marker is the current set's.
        m_pSession->Points().Row(before).ClientPoint(frame, x, y);
        DrawPointMarker(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), false);
      } else {
        // Several rows at once, as from an extraction, are drawn by the repaint.
        InvalidateGraph();
      }
      return;
    case SessionChange::Points:
    case SessionChange::Selection:
    case SessionChange::All:
      InvalidateGraph();
      return;
    default:
      return;
  }
}

// Null when the parent is absent or of another class; the callers test for that and then do
// without the owner.
CDigitizerDlg* CGraphDlg::Owner() const { return dynamic_cast<CDigitizerDlg*>(GetParent()); }

CCalibration* CGraphDlg::GetOwner() { return m_pCalibration; }

bool CGraphDlg::ArePointsShown() const { return m_pOverlay && m_pOverlay->ArePointsShown(); }

bool CGraphDlg::HasGraphFile() { return m_pPicture && m_pPicture->HasGraph(); }

bool CGraphDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  AddCommandKey(QKeySequence::Open, res::IDC_OPEN_GRAPH);
  AddCommandKey(QKeySequence::Paste, res::ID_FILE_PASTE_GRAPH);
  AddCommandKey(QKeySequence::Save, res::ID_FILE_SAVE_POINTS);
  AddCommandKey(QKeySequence::SaveAs, res::ID_FILE_SAVE_PROJECT);
  AddCommandKey(QKeySequence::Undo, res::ID_EDIT_UNDO);
  AddCommandKey(QKeySequence::Redo, res::ID_EDIT_REDO);
  AddCommandKey(QKeySequence::Quit, res::IDC_EXIT);
  return true;
}

// The keys set up in OnInitDialog arrive here as command numbers and are carried out by the owner.
// Without an owner, or for other numbers, the base class decides.
bool CGraphDlg::OnCommand(int nID, int nCode, bool bFromControl) {
  CDigitizerDlg* owner = Owner();
  if (!owner) return CDialog::OnCommand(nID, nCode, bFromControl);
  switch (nID) {
    case res::ID_FILE_PASTE_GRAPH:
      owner->OnPasteGraph(this);
      return true;
    case res::IDC_OPEN_GRAPH:
      owner->OnOpenGraph();
      return true;
    case res::ID_FILE_SAVE_POINTS:
      owner->OnSavePoints();
      return true;
    case res::ID_FILE_SAVE_PROJECT:
      owner->OnSaveProject(this);
      return true;
    case res::ID_EDIT_UNDO:
      owner->OnEditUndo();
      return true;
    case res::ID_EDIT_REDO:
      owner->OnEditRedo();
      return true;
    case res::IDC_EXIT:
      owner->OnOK();
      return true;
    default:
      return CDialog::OnCommand(nID, nCode, bFromControl);
  }
}

void CGraphDlg::DrawGraph(CDC* pDC, const IShownPicture& picture) {
  CBitmap bmpGraph(picture.GetPicture(), picture.GetPictureHandle(),
                   picture.GetPictureBitsPerPixel());
  BITMAP bm;
  if (!bmpGraph.GetObject(&bm)) return;  // a file name but no picture: the background stays
  CDC memDC;
  // memDC is declared after bmpGraph and so is destroyed before it, which means the bitmap is not
  // deleted while still selected.
  memDC.CreateCompatibleDC(pDC);
  memDC.SelectObject(&bmpGraph);
  CRect rect;
  GetClientRect(&rect);
  rect.NormalizeRect();
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Stretches the whole picture into the client area less the margin on each side, without keeping
  // its proportions: a 640 by 480 area with a margin of 5 leaves 630 by 470.
  pDC->StretchBlt(m_nMargin, m_nMargin, w - 2 * m_nMargin, h - 2 * m_nMargin, &memDC, 0, 0,
                  bm.bmWidth, bm.bmHeight, SRCCOPY);
}

// Draws straight onto the window, outside a repaint, so the marker shows at once. COLORREF has red
// in its lowest byte: the selected marker is red, the others blue.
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

// Without a set it uses the session's current one, or a default DataSet when there is no session.
// `current` lives to the end of the method because `set` may point to it.
void CGraphDlg::DrawPointMarker(int x, int y, bool bSelected, const DataSet* set) {
  DataSet current;
  if (!set) {
    if (m_pSession) current = m_pSession->Points().Sets()[m_pSession->Points().CurrentSet()];
    set = &current;
  }
  // The set keeps red in the high byte, so red and blue change places: 0x1F77B4 becomes
  // 0x00B4771F.
  const std::uint32_t rgb = set->colour;
  // COLORREF is 0x00BBGGRR.
  const COLORREF colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  CClientDC dc(this);
  CPen pen(PS_SOLID, 1, colour);
  CPen* old = dc.SelectObject(&pen);
  // A wide pen is three one-pixel strokes side by side. Each shape is a path of points; a line
  // ends one pixel short of its last point, so each path's last point is one beyond.
  auto path = [&dc, x, y](int d, std::initializer_list<std::pair<int, int>> points) {
    bool first = true;
    for (const auto& [px, py] : points) {
      if (first)
        dc.MoveTo(x + px + d, y + py);
      else
        dc.LineTo(x + px + d, y + py);
      first = false;
    }
  };
  // A selected marker is drawn at offsets -1, 0 and 1, an unselected one at 0 only.
  const int from = bSelected ? -1 : 0, to = bSelected ? 1 : 0;
  for (int d = from; d <= to; ++d) {
    switch (set->marker) {
      case PointMarker::Cross:
        path(d, {{-4, -4}, {5, 5}});
        path(d, {{4, -4}, {-5, 5}});
        break;
      case PointMarker::Plus:
        path(d, {{-4, 0}, {5, 0}});
        path(d, {{0, -4}, {0, 5}});
        break;
      case PointMarker::Square:
        path(d, {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}, {-4, -5}});
        break;
      case PointMarker::Circle:
        // Ends on its own first point, as the diamond and the triangle do: the last line leaves
        // that pixel out, but the first line has already drawn it.
        path(d, {{-2, -4}, {2, -4}, {4, -2}, {4, 2}, {2, 4}, {-2, 4}, {-4, 2}, {-4, -2}, {-2, -4}});
        break;
      case PointMarker::Diamond:
        path(d, {{0, -4}, {4, 0}, {0, 4}, {-4, 0}, {0, -4}});
        break;
      case PointMarker::Triangle:
        path(d, {{0, -4}, {4, 4}, {-4, 4}, {0, -4}});
        break;
    }
  }
  dc.SelectObject(old);
  pen.DeleteObject();
}

void CGraphDlg::DrawPointMarkers() {
  if (!m_pSession || !ArePointsShown() || m_pSession->Points().IsEmpty()) return;
  const PictureFrame frame = m_pCalibration ? m_pCalibration->GetPictureFrame() : PictureFrame{};
  if (!frame.HasPicture()) return;
  const CPointList& list = m_pSession->Points();
  std::vector<bool> selected(list.Size(), false);
  // Relies on the selection's indices lying below the row count; the vector then answers for each
  // row without a search.
  for (std::size_t i : m_pSession->Selection()) selected[i] = true;
  const std::vector<PointRow>& rows = list.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    double x = 0, y = 0;
    rows[i].ClientPoint(frame, x, y);
    // Written as a negated test so that a NaN, for which every comparison is false, is skipped
    // too. It also keeps the rounded values within an int.
    if (!(std::abs(x) < 1e6 && std::abs(y) < 1e6)) continue;  // far off the window
    // A set number past the end falls back to the last set: 5 with three sets gives 2. The list
    // must hold at least one set, or the subtraction would wrap round.
    const std::size_t set = std::min(rows[i].set, list.SetCount() - 1);
    DrawPointMarker(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                    i < selected.size() && selected[i], &list.Sets()[set]);
  }
}

void CGraphDlg::ShowCrossCursor() { SetCursor(LoadStandardCursor(IDC_CROSS)); }

void CGraphDlg::MessageBox(const std::string& text, const std::string& caption) {
  CWnd::MessageBox(text, caption, MB_OK);
}

void CGraphDlg::OnFrameChanged() {
  CDialog::OnFrameChanged();
  if (CDigitizerDlg* owner = Owner()) owner->OnFrameChanged();
}

void CGraphDlg::OnDropFiles(const std::vector<std::string>& paths) {
  if (CDigitizerDlg* owner = Owner()) owner->OnDropFiles(paths);
}

void CGraphDlg::OnPaint() {
  CPaintDC dc(this);
  if (HasGraphFile()) {
    // The order is the stacking: each step draws over the one before, with the overlay on top.
    DrawGraph(&dc, *m_pPicture);
    DrawCalibrationMarkers();
    DrawPointMarkers();
    if (m_pOverlay) m_pOverlay->DrawOverlay(dc);
  }
}

void CGraphDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  CDigitizerDlg* owner = Owner();
  CCalibration* calibration = m_pCalibration;
  // A click of the calibration is an edit of the session's history.
  if (owner && calibration && calibration->m_nStep >= 1 && calibration->m_nStep <= 3) {
    // Taken before the core handles the click, because RecordCalibrationEdit needs the state from
    // before it.
    const CalibrationEditState before = owner->TakeSnapshot();
    CGraphCore::OnLButtonDown(point.x, point.y);
    owner->RecordCalibrationEdit(before);
    Default();
    return;
  }
  if (owner && calibration && !calibration->IsExchangeRunning() && calibration->m_nStep == 4 &&
      ArePointsShown()) {
    // Ctrl adds the point and leaves the measuring as it was; a click that freezes a point adds
    // it too.
    if ((nFlags & MK_CONTROL) != 0) {
      owner->AddPoint(point.x, point.y);
      Default();
      return;
    }
    // Must be read before the core sees the click, which may change it. Only a click that goes
    // from live to frozen adds a point; one on an already frozen point does not.
    const bool freezes = calibration->IsLive();
    CGraphCore::OnLButtonDown(point.x, point.y);
    if (freezes && calibration->m_nStep == 4 && calibration->m_measuring == Measuring::Frozen)
      owner->AddPoint(point.x, point.y);
    Default();
    return;
  }
  // The plain path: no owner or calibration, a step outside 1 to 4, or, in the measuring step, a
  // running exchange or hidden points.
  CGraphCore::OnLButtonDown(point.x, point.y);
  Default();
}

void CGraphDlg::OnRButtonDown(UINT, CPoint) {
  CDigitizerDlg* owner = Owner();
  if (!owner) {
    CGraphCore::OnRButtonDown();
    Default();
    return;
  }
  const CalibrationEditState before = owner->TakeSnapshot();
  CGraphCore::OnRButtonDown();
  owner->RecordCalibrationEdit(before);
  Default();
}

// Remembers the position for the arrow keys, which do nothing until the pointer has moved over the
// window once.
void CGraphDlg::OnMouseMove(UINT, CPoint point) {
  m_ptKeyPointer = point;
  m_bKeyPointer = true;
  CRect rect;
  GetClientRect(&rect);
  rect.NormalizeRect();
  CGraphCore::OnMouseMove(point.x, point.y,
                          IsInPlotArea(point.x, point.y, rect.right, rect.bottom));
  Default();
}

void CGraphDlg::OnSize(UINT, int, int) {
  Default();
  CDigitizerDlg* owner = Owner();
  // Read before the core's OnSize, which may restart the calibration; the comparison below needs
  // the earlier step.
  const int step = m_pCalibration ? m_pCalibration->m_nStep : 0;
  CGraphCore::OnSize();
  // The calibration restarted: its client pixels no longer stand where they stood.
  if (owner && m_pCalibration && m_pCalibration->m_nStep != step) owner->ClearHistory();
  if (owner) owner->SyncSession();  // the client area the calibration is clicked in
}

bool CGraphDlg::OnSetCursor() {
  // Answering true keeps the default handling from putting another cursor in place of the cross.
  if (m_bCrossCursor != 0) return true;
  return Default();
}

// With Ctrl or Alt held the key goes to the base class, which leaves shortcuts alone. GetKeyState
// is negative while a key is down.
void CGraphDlg::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (!m_bKeyPointer || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
    return CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
  const int step = GetKeyState(VK_SHIFT) < 0 ? 10 : 1;
  const bool repeat = (nFlags & KF_REPEAT) != 0;
  switch (nChar) {
    case VK_LEFT:
      return MoveKeyPointer(-step, 0);
    case VK_RIGHT:
      return MoveKeyPointer(step, 0);
    case VK_UP:
      return MoveKeyPointer(0, -step);
    case VK_DOWN:
      return MoveKeyPointer(0, step);
    case VK_SPACE:
    case VK_BACK:
      // Space stands for the left button and Backspace for the right. Repeats of a held key are
      // dropped, so one press gives one click.
      if (!repeat) SendButtonClick(this, m_ptKeyPointer, nChar == VK_BACK);
      return;
    case VK_INSERT: {
      CDigitizerDlg* owner = Owner();
      if (repeat || !owner || (m_pCalibration && m_pCalibration->IsExchangeRunning()) ||
          !owner->AddPoint(m_ptKeyPointer.x, m_ptKeyPointer.y))
        return CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
      return;
    }
    default:
      return CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
  }
}

// Does not set m_ptKeyPointer itself; OnMouseMove does when the move arrives. In a client area 640
// wide, Shift and Right from x = 635 asks for 645 and gets 639. The inner max keeps the upper
// bound at 0 or more, as std::clamp requires, when the area is empty.
void CGraphDlg::MoveKeyPointer(int dx, int dy) {
  CRect rect;
  GetClientRect(&rect);
  // The pointer stays over the client area, where the window still receives its moves.
  const CPoint to(std::clamp(m_ptKeyPointer.x + dx, 0, std::max(rect.Width() - 1, 0)),
                  std::clamp(m_ptKeyPointer.y + dy, 0, std::max(rect.Height() - 1, 0)));
  SendPointerMove(this, to, m_pfnCanMoveSystemPointer);
}

}  // namespace plotmeter
