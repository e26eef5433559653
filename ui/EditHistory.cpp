// The main window's side of the session's undo and redo (CSession::Undo, Redo): the edits it
// records (the calibration's clicks and steps back, the axis values and kinds, the points list's
// changes) and the calibration's state that an undo or redo of such an edit gives back, shown
// again on the windows. A points step the session replays itself.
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

void CDigitizerDlg::ClearHistory() { m_session.ClearHistory(); }

void CDigitizerDlg::RecordCalibrationEdit(const CalibrationEditState& before) {
  m_session.RecordCalibrationEdit(before, TakeSnapshot());
}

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
  CCalibration::ChangeScope change(m_calibration);  // the session hears of the step reached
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
  CCalibration::ChangeScope change(m_calibration);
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
  std::optional<CalibrationEditState> show;
  if (!m_session.Undo(TakeSnapshot(), show)) return false;
  ShowEdit(show);
  return true;
}

bool CDigitizerDlg::OnEditRedo() {
  if (m_calibration.IsExchangeRunning()) return false;
  std::optional<CalibrationEditState> show;
  if (!m_session.Redo(show)) return false;
  ShowEdit(show);
  return true;
}

void CDigitizerDlg::ShowEdit(const std::optional<CalibrationEditState>& show) {
  if (show) ShowSnapshot(*show);
  m_session.EditShown(TakeSnapshot());
  m_dlgGraph.InvalidateGraph();
}

}  // namespace plotmeter
