// The main window's undo and redo over the session's edits (CEditHistory): the calibration's
// clicks and steps back, the axis values and kinds, and the points list's changes, in one
// history. A calibration step is shown again from its state before or after; a points step is
// replayed by the points list's own history.
#include "DigitizerDlg.h"
#include "MenuBar.h"
#include "Resources.h"

namespace plotmeter {

CalibrationEditState CDigitizerDlg::TakeSnapshot() const {
  return {m_nStep, m_ptOrigin, m_ptXMax, m_ptYMax,
          AxesState{m_dXMin, m_dXMax, m_dYMin, m_dYMax, m_bLogX, m_bLogY}};
}

void CDigitizerDlg::ClearHistory() { m_history.Clear(); }

void CDigitizerDlg::RecordCalibrationEdit(const CalibrationEditState& before) {
  m_history.RecordCalibration(before, TakeSnapshot());
  SyncSession();
}

void CDigitizerDlg::RecordPointsEdit() { m_history.RecordPoints(TakeSnapshot()); }

void CDigitizerDlg::SetAxes(const AxesState& axes) {
  m_dXMin = axes.xMin;
  m_dXMax = axes.xMax;
  m_dYMin = axes.yMin;
  m_dYMax = axes.yMax;
  m_bLogX = axes.logX;
  m_bLogY = axes.logY;
  CheckMenuItem(this, res::ID_GRAPH_LOG_X, m_bLogX ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(this, res::ID_GRAPH_LOG_Y, m_bLogY ? MF_CHECKED : MF_UNCHECKED);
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

void CDigitizerDlg::ShowSnapshot(const CalibrationEditState& s) {
  const bool sameCalibration =
      s.step == m_nStep && s.origin == m_ptOrigin && s.xMax == m_ptXMax && s.yMax == m_ptYMax;
  SetAxes(s.axes);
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
  const std::optional<EditStep> step = m_history.Undo(TakeSnapshot());
  if (!step) return false;
  if (step->bPoints)
    m_session.UndoPoints();
  else
    ShowSnapshot(step->before);
  m_history.Shown(TakeSnapshot());
  SyncSession();
  m_dlgGraph.InvalidateGraph();
  return true;
}

bool CDigitizerDlg::OnEditRedo() {
  if (CCalibration::IsExchangeRunning()) return false;
  const std::optional<EditStep> step = m_history.Redo();
  if (!step) return false;
  if (step->bPoints)
    m_session.RedoPoints();
  else
    ShowSnapshot(step->after);
  m_history.Shown(TakeSnapshot());
  SyncSession();
  m_dlgGraph.InvalidateGraph();
  return true;
}

}  // namespace plotmeter
