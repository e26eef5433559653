// The main window's undo and redo over the session's edits (CEditHistory): the calibration's
// clicks and steps back, the axis values and kinds, and the points list's changes, in one
// history. A calibration step is shown again from its state before or after; a points step is
// replayed by the points list's own history.
#include "DigitizerDlg.h"

#include <QAction>

#include "Resources.h"

namespace plotmeter {

CalibrationEditState CDigitizerDlg::TakeSnapshot() const {
  return {m_calibration.m_nStep, m_calibration.m_ptOrigin, m_calibration.m_ptXMax,
          m_calibration.m_ptYMax,
          AxesState{m_calibration.m_dXMin, m_calibration.m_dXMax, m_calibration.m_dYMin,
                    m_calibration.m_dYMax, m_calibration.m_bLogX, m_calibration.m_bLogY}};
}

void CDigitizerDlg::ClearHistory() { m_history.Clear(); }

void CDigitizerDlg::RecordCalibrationEdit(const CalibrationEditState& before) {
  m_history.RecordCalibration(before, TakeSnapshot());
  SyncSession();
}

void CDigitizerDlg::RecordPointsEdit() { m_history.RecordPoints(TakeSnapshot()); }

void CDigitizerDlg::SetAxes(const AxesState& axes) {
  m_calibration.m_dXMin = axes.xMin;
  m_calibration.m_dXMax = axes.xMax;
  m_calibration.m_dYMin = axes.yMin;
  m_calibration.m_dYMax = axes.yMax;
  m_calibration.m_bLogX = axes.logX;
  m_calibration.m_bLogY = axes.logY;
  if (QAction* item = MenuItem(res::ID_GRAPH_LOG_X)) item->setChecked(m_calibration.m_bLogX);
  if (QAction* item = MenuItem(res::ID_GRAPH_LOG_Y)) item->setChecked(m_calibration.m_bLogY);
}

void CDigitizerDlg::ShowCalibrationSteps() {
  const int step = m_calibration.m_nStep;
  m_calibration.m_nStep = 1;
  m_calibration.m_measuring = Measuring::Off;
  m_calibration.UpdatePrompts();
  if (step >= 2) {
    m_calibration.m_nStep = 2;
    m_calibration.UpdatePositionFields(true);
  }
  if (step >= 3) {
    m_calibration.m_nStep = 3;
    m_calibration.UpdatePositionFields(true);
  }
  if (step >= 4) m_calibration.ComputeAxisFrame();
  m_calibration.m_nStep = step;
  m_calibration.UpdatePrompts();
  m_dlgGraph.InvalidateGraph();
}

void CDigitizerDlg::ShowSnapshot(const CalibrationEditState& s) {
  const bool sameCalibration = s.step == m_calibration.m_nStep &&
                               s.origin == m_calibration.m_ptOrigin &&
                               s.xMax == m_calibration.m_ptXMax && s.yMax == m_calibration.m_ptYMax;
  SetAxes(s.axes);
  if (sameCalibration) {
    // The axes alone: the read-outs keep their point and follow the values.
    UpdateData(false);
    if (m_calibration.m_nStep == 4) m_calibration.MeasureCurrentPointAgain();
    m_dlgGraph.InvalidateGraph();
    return;
  }
  m_calibration.m_ptOrigin = s.origin;
  m_calibration.m_ptXMax = s.xMax;
  m_calibration.m_ptYMax = s.yMax;
  m_calibration.m_nStep = s.step;
  ShowCalibrationSteps();
}

bool CDigitizerDlg::OnEditUndo() {
  if (m_calibration.IsExchangeRunning()) return false;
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
  if (m_calibration.IsExchangeRunning()) return false;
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
