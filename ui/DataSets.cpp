// The points window's data set commands: each changes the points list as one step of its own
// history, which the session records in its history, so that Edit > Undo takes it back.
#include "DigitizerDlg.h"

namespace plotmeter {

std::string DiscardSetQuestion(std::size_t count, const std::string& set) {
  return "Discard " + std::to_string(count) + (count == 1 ? " point" : " points") + " of \"" + set +
         "\"?";
}

void CDigitizerDlg::SelectDataSet(std::size_t i) { m_session.SelectSet(i); }

void CDigitizerDlg::AddDataSet() { m_session.AddSet(); }

bool CDigitizerDlg::EditDataSet(std::size_t i, const DataSet& set) {
  return m_session.EditSet(i, set);
}

bool CDigitizerDlg::RemoveDataSet(std::size_t i) {
  const CPointList& list = m_session.Points();
  if (i >= list.SetCount() || list.SetCount() < 2) return false;
  if (list.UnexportedCount(i) > 0) {
    CWnd* owner = m_dlgPoints.IsWindow() ? static_cast<CWnd*>(&m_dlgPoints) : this;
    if (owner->MessageBox(DiscardSetQuestion(list.SetSize(i), list.Sets()[i].name), AfxGetAppName(),
                          MB_YESNO) != IDYES)
      return false;
  }
  return m_session.RemoveSet(i);
}

}  // namespace plotmeter
