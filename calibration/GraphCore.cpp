/*
 * Drives the calibration's step counter from mouse and size events. Clicks move the owner's
 * m_nStep forward or back, a resize sends it to 1, and DrawCalibrationMarkers reads the same
 * counter to decide which stored points to draw. So a handler must change the step before it asks
 * for markers or prompts. The mouse handlers do nothing while a field exchange runs, because a
 * modal notice may be on show then.
 */
#include "GraphCore.h"

#include <cstdint>

namespace plotmeter {

void CGraphCore::OnLButtonDown(int x, int y) {
  CCalibration* owner = GetOwner();
  if (owner == nullptr || owner->IsExchangeRunning()) return;
  switch (owner->m_nStep) {
    case 0:
      MessageBox(kTextNoGraph, kCaptionNoGraph);
      owner->UpdatePrompts();
      break;
    case 1:
      // The point is stored and the step advanced before drawing, since the marker routine shows
      // the origin only from step 2 on.
      owner->SetOrigin(x, y);
      owner->m_nStep = 2;
      DrawCalibrationMarkers();
      owner->UpdatePrompts();
      break;
    case 2:
      owner->SetXMaxPoint(x, y);
      owner->m_nStep = 3;
      DrawCalibrationMarkers();
      owner->UpdatePrompts();
      break;
    case 3:
      owner->SetYMaxPoint(x, y);
      // The axis frame is computed once the third point is stored and before step 4 makes
      // measuring possible.
      owner->ComputeAxisFrame();
      owner->m_nStep = 4;
      DrawCalibrationMarkers();
      owner->UpdatePrompts();
      break;
    case 4:
      if (owner->IsLive()) {
        DrawMarker(x, y, kMarkerSelected);
        owner->MeasurePoint(x, y);
        m_bCrossCursor = 0;
      } else {
        SetCrossCursor();
        InvalidateGraph();
      }
      owner->UpdatePrompts();
      break;
    default:
      break;
  }
}

void CGraphCore::OnRButtonDown() {
  CCalibration* owner = GetOwner();
  if (owner == nullptr || owner->IsExchangeRunning()) return;
  // The lower bound keeps the decrement from reaching 0, the step that answers clicks with the
  // no-graph notice; from 4 it lands on 3, where the Y maximum marker is no longer drawn.
  if (owner->m_nStep < 2 || owner->m_nStep > 4) return;
  --owner->m_nStep;
  owner->UpdatePositionFields(false);
  owner->UpdatePrompts();
  InvalidateGraph();
  DrawCalibrationMarkers();
}

void CGraphCore::OnMouseMove(int x, int y, bool bInPlotArea) {
  CCalibration* owner = GetOwner();
  if (owner == nullptr || owner->IsExchangeRunning()) return;
  if (bInPlotArea) {
    const bool live = owner->IsLive();
    if ((owner->m_nStep >= 0 && owner->m_nStep <= 3) || live) SetCrossCursor();
    if (live) owner->MeasurePoint(x, y);
  } else {
    m_bCrossCursor = 0;
  }
  // Tested outside the plot area too, so the first accepted move raises the notice.
  if (HasGraphFile() && m_bResized == 1) {
    MessageBox(kTextResized, kCaptionResized);
    m_bResized = 0;
    owner->UpdatePositionFields(false);
  }
}

void CGraphCore::OnSize() {
  CCalibration* owner = GetOwner();
  // At step 1 no point has been set, so a resize loses nothing and needs no notice.
  if (owner != nullptr && HasGraphFile() && owner->m_nStep != 1) {
    owner->m_nStep = 1;
    m_bResized = 1;
    owner->UpdatePrompts();
  }
  InvalidateGraph();
}

void CGraphCore::DrawCalibrationMarkers() {
  CCalibration* owner = GetOwner();
  if (owner == nullptr) return;
  const int step = owner->m_nStep;
  if (step == 4) {
    const Point p = owner->GetYMaxPoint();
    DrawMarker(p.x, p.y, kMarkerCalibration);
  }
  if (step == 3 || step == 4) {
    const Point p = owner->GetXMaxPoint();
    DrawMarker(p.x, p.y, kMarkerCalibration);
  }
  // Drawn last, so the origin's marker lies on top where markers overlap.
  if (step >= 2 && step <= 4) {
    const Point p = owner->GetOriginPoint();
    DrawMarker(p.x, p.y, kMarkerCalibration);
  }
}

void CGraphCore::SetCrossCursor() {
  ShowCrossCursor();
  m_bCrossCursor = 1;
}

bool CGraphCore::IsInPlotArea(int x, int y, int clientWidth, int clientHeight) const {
  // Wide arithmetic: the bounds may lie outside int for extreme sizes or margins.
  const std::int64_t m = m_nMargin;
  // With a margin of 10 and a width of 200, x runs from 11 to 189; a width of 20 would need 10 < x
  // < 10, so nothing is inside.
  return m < x && x < clientWidth - m && m < y && y < clientHeight - m;
}

}  // namespace plotmeter
