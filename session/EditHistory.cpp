/*
 * Keeps edit steps on two stacks and moves a step from one to the other on undo and redo. A
 * remembered last state lets a change made between calls become a step of its own. After an undo
 * or redo the caller must report the state it shows, or the next call can record that move as a
 * new edit.
 */
#include "EditHistory.h"

namespace plotmeter {

bool CalibrationEditState::operator==(const CalibrationEditState& o) const {
  return step == o.step && origin == o.origin && xMax == o.xMax && yMax == o.yMax &&
         axes.xMin == o.axes.xMin && axes.xMax == o.axes.xMax && axes.yMin == o.axes.yMin &&
         axes.yMax == o.axes.yMax && axes.logX == o.axes.logX && axes.logY == o.axes.logY;
}

void CEditHistory::Clear() {
  m_undo.clear();
  m_redo.clear();
  m_last.reset();
}

void CEditHistory::RecordCalibration(const CalibrationEditState& before,
                                     const CalibrationEditState& now) {
  // The remembered state wins over before: with A remembered, before B and now C, the step runs
  // from A to C.
  const CalibrationEditState from = m_last ? *m_last : before;
  if (now != from) {
    m_undo.push_back({false, from, now});
    m_redo.clear();
  }
  m_last = now;
}

void CEditHistory::RecordPoints(const CalibrationEditState& now) {
  // A change of the axes not yet kept goes first: it came first.
  if (m_last) RecordCalibration(*m_last, now);
  m_undo.push_back({true, {}, {}});
  m_redo.clear();
}

std::optional<EditStep> CEditHistory::Undo(const CalibrationEditState& now) {
  // What changed since the last step kept is the edit to take back.
  if (m_last) RecordCalibration(*m_last, now);
  if (m_undo.empty()) return std::nullopt;
  EditStep step = m_undo.back();
  m_undo.pop_back();
  m_redo.push_back(step);
  return step;
}

std::optional<EditStep> CEditHistory::Redo() {
  if (m_redo.empty()) return std::nullopt;
  EditStep step = m_redo.back();
  m_redo.pop_back();
  m_undo.push_back(step);
  return step;
}

void CEditHistory::Shown(const CalibrationEditState& now) { m_last = now; }

}  // namespace plotmeter
