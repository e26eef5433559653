// The points window: a tool window owned by the main window with the table of the points list
// (number, picture pixel x and y, X and Y values) and a Copy button. It is a view: the list and
// its commands are the main window's. With the table focused, Delete removes the selected rows,
// Ctrl+C copies them (all rows when none is selected), Ctrl+Z undoes the last change of the list
// and Ctrl+Shift+Z redoes it. Closing it takes the check mark off Graph > Points.
#pragma once

#include <QPointer>
#include <QTableView>
#include <vector>

#include "Dialog.h"

namespace plotmeter {

class CDigitizerDlg;
class CPointsModel;

// Where the points window goes, in screen pixels, given its own rectangle (for its size) and the
// magnifier's width: just below the main window's frame, to the right of where the magnifier
// goes, moved up and left as far as it must to end on the work area, but never above or left of
// its top-left corner. Rectangles have exclusive right and bottom edges.
CRect PlacePointsWindow(const CRect& mainWindow, int magnifierWidth, const CRect& points,
                        const CRect& workArea);

class CPointsDlg : public CDialog {
 public:
  // Shows `model`, which must outlive this object; commands go to `owner`.
  CPointsDlg(CDigitizerDlg& owner, CPointsModel& model);
  ~CPointsDlg() override;

  bool OnInitDialog() override;
  bool OnCommand(int nID, int nCode, bool bFromControl) override;
  // The close box and Esc: hides the window and takes the check mark off the owner's item.
  void OnCancel() override;
  // Puts the window below its owner's frame, beside the magnifier (PlacePointsWindow).
  void PlaceBelowOwner();
  void OnFrameChanged() override;

  // The rows selected in the table, ascending; none while the window does not exist.
  std::vector<std::size_t> SelectedRows() const;
  // Whether row `i` is selected (for its thicker cross).
  std::vector<bool> SelectionMask() const;
  QTableView* Table() const { return m_pTable; }

 private:
  class Keys;
  void Layout();

  CDigitizerDlg& m_owner;
  CPointsModel& m_model;
  QPointer<QTableView> m_pTable;
};

}  // namespace plotmeter
