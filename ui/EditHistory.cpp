// The main window's undo and redo over the session's edits: the calibration's clicks and steps
// back, the axis values and kinds, and the points list's changes, in one history. A calibration
// edit keeps the calibration and axes before and after it; a points edit leaves its rows to the
// points list's own history, which replays it.
#include "DigitizerDlg.h"
#include "MenuBar.h"
#include "Resources.h"

namespace plotmeter {

bool CDigitizerDlg::CalibrationSnapshot::operator==(const CalibrationSnapshot& o) const {
  return step == o.step && origin == o.origin && xMax == o.xMax && yMax == o.yMax &&
         xMin == o.xMin && xMaxValue == o.xMaxValue && yMin == o.yMin && yMaxValue == o.yMaxValue &&
         logX == o.logX && logY == o.logY;
}

CDigitizerDlg::CalibrationSnapshot CDigitizerDlg::TakeSnapshot() const {
  return {m_nStep, m_ptOrigin, m_ptXMax, m_ptYMax, m_dXMin,
          m_dXMax, m_dYMin,    m_dYMax,  m_bLogX,  m_bLogY};
}

void CDigitizerDlg::ClearHistory() {
  m_undo.clear();
  m_redo.clear();
  m_bSnapshotValid = false;
}

void CDigitizerDlg::RecordCalibrationEdit(const CalibrationSnapshot& before) {
  const CalibrationSnapshot after = TakeSnapshot();
  const CalibrationSnapshot& from = m_bSnapshotValid ? m_lastSnapshot : before;
  if (after != from) {
    m_undo.push_back({false, from, after});
    m_redo.clear();
  }
  m_lastSnapshot = after;
  m_bSnapshotValid = true;
}

void CDigitizerDlg::RecordPointsEdit() {
  // A change of the axes not yet kept goes first: it came first.
  if (m_bSnapshotValid) RecordCalibrationEdit(m_lastSnapshot);
  m_undo.push_back({true, {}, {}});
  m_redo.clear();
}

void CDigitizerDlg::ShowCalibrationSteps() {
  const int step = m_nStep;
  m_nStep = 1;
  m_measuring = Measuring::Off;
  UpdatePrompts();
  if (step >= 2) {
    m_nStep = 2;
    UpdatePositionFields(true);
  }
  if (step >= 3) {
    m_nStep = 3;
    UpdatePositionFields(true);
  }
  if (step >= 4) ComputeAxisFrame();
  m_nStep = step;
  UpdatePrompts();
  m_dlgGraph.InvalidateGraph();
}

void CDigitizerDlg::ShowSnapshot(const CalibrationSnapshot& s) {
  const bool sameCalibration =
      s.step == m_nStep && s.origin == m_ptOrigin && s.xMax == m_ptXMax && s.yMax == m_ptYMax;
  m_dXMin = s.xMin;
  m_dXMax = s.xMaxValue;
  m_dYMin = s.yMin;
  m_dYMax = s.yMaxValue;
  m_bLogX = s.logX;
  m_bLogY = s.logY;
  CheckMenuItem(this, res::ID_GRAPH_LOG_X, m_bLogX ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(this, res::ID_GRAPH_LOG_Y, m_bLogY ? MF_CHECKED : MF_UNCHECKED);
  if (sameCalibration) {
    // The axes alone: the read-outs keep their point and follow the values.
    UpdateData(false);
    if (m_nStep == 4) MeasureCurrentPointAgain();
    m_dlgGraph.InvalidateGraph();
    return;
  }
  m_ptOrigin = s.origin;
  m_ptXMax = s.xMax;
  m_ptYMax = s.yMax;
  m_nStep = s.step;
  ShowCalibrationSteps();
}

bool CDigitizerDlg::OnEditUndo() {
  if (CCalibration::IsExchangeRunning()) return false;
  // What changed since the last edit kept is the edit to take back.
  if (m_bSnapshotValid) RecordCalibrationEdit(m_lastSnapshot);
  if (m_undo.empty()) return false;
  EditStep step = m_undo.back();
  m_undo.pop_back();
  if (step.bPoints)
    m_points.Undo();
  else
    ShowSnapshot(step.before);
  m_redo.push_back(step);
  m_lastSnapshot = TakeSnapshot();
  m_bSnapshotValid = true;
  m_dlgGraph.InvalidateGraph();
  return true;
}

bool CDigitizerDlg::OnEditRedo() {
  if (CCalibration::IsExchangeRunning() || m_redo.empty()) return false;
  EditStep step = m_redo.back();
  m_redo.pop_back();
  if (step.bPoints)
    m_points.Redo();
  else
    ShowSnapshot(step.after);
  m_undo.push_back(step);
  m_lastSnapshot = TakeSnapshot();
  m_bSnapshotValid = true;
  m_dlgGraph.InvalidateGraph();
  return true;
}

}  // namespace plotmeter
