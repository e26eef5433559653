// The points window: a tool window owned by the main window with the data sets above the table
// of the points list (number, picture pixel x and y, X and Y values) and a Copy button. The sets'
// bar: the current set (new rows go to it), Add and Delete, and the current set's name, colour
// (a fixed palette) and marker. It is a view: the list is the session's (through CPointsModel), its
// commands go to its owner (IPointsOwner, the main window), which sends them on to the session.
// With
// the table focused, Delete removes the selected rows, Ctrl+C copies them (all rows when none is
// selected), Ctrl+Z undoes the last change of the list and Ctrl+Shift+Z redoes it. Closing it takes
// the check mark off Graph > Points.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <vector>

#include "Dialog.h"
#include "SessionObserver.h"

namespace plotmeter {

class CPointsModel;
struct DataSet;

// What the points window asks of the main window that owns it: its commands, each carried out on
// the session as one step of its history (see CDigitizerDlg), its place among the tool windows,
// and what follows its closing.
class IPointsOwner {
 public:
  virtual ~IPointsOwner() = default;
  virtual void RemovePoints(const std::vector<std::size_t>& rows) = 0;
  virtual void CopyPoints() = 0;
  virtual void UndoPoints() = 0;
  virtual void RedoPoints() = 0;
  virtual void SelectDataSet(std::size_t i) = 0;
  virtual void AddDataSet() = 0;
  virtual bool EditDataSet(std::size_t i, const DataSet& set) = 0;
  virtual bool RemoveDataSet(std::size_t i) = 0;
  // The tool windows that show, and `opening`, placed below the owner.
  virtual void PlaceToolWindows(const CDialog* opening) = 0;
  // The window was closed: Graph > Points loses its check mark, the points their markers.
  virtual void OnPointsWindowClosed() = 0;
};

// Where the points window's frame goes, in screen pixels, given its own rectangle (for its size):
// flush with the main window's left edge, just below its frame, or else the nearest place that
// covers neither the main window's frame, nor the graph window's client area, nor the other tool
// windows' frames (`others`, the magnifier's), lower down to `minHeight` where that keeps it
// clear of them; otherwise the place on the work area that covers the least of them
// (PlaceToolWindow). Rectangles have exclusive right and bottom edges.
CRect PlacePointsWindow(const CRect& mainWindow, const CRect& graphClient, const CRect& points,
                        int minHeight, const CRect& workArea,
                        const std::vector<CRect>& others = {});

class CPointsDlg : public CDialog, private ISessionObserver {
 public:
  // Shows `model`, which must outlive this object; commands go to `owner`.
  CPointsDlg(IPointsOwner& owner, CPointsModel& model);
  ~CPointsDlg() override;

  bool OnInitDialog() override;
  bool OnCommand(int nID, int nCode, bool bFromControl) override;
  // The close box and Esc: hides the window and tells the owner (OnPointsWindowClosed).
  void OnCancel() override;
  // Puts the window below its owner's frame, clear of the magnifier (PlacePointsWindow), with
  // the owner's other tool windows (IPointsOwner::PlaceToolWindows).
  void PlaceBelowOwner();
  // The least frame height it is lowered to so as to open clear of the other windows: half its
  // table and the Copy button still show.
  int MinFrameHeight() const;
  void OnFrameChanged() override;

  // The rows selected in the table, ascending; none while the window does not exist. The
  // selection is the session's: the table tells it each new one, and shows each it is told of.
  std::vector<std::size_t> SelectedRows() const;
  QTableView* Table() const { return m_pTable; }
  // The sets' bar: the set chooser, Add, Delete, the name, the colour and the marker.
  QComboBox* SetChooser() const { return m_pSets; }
  QPushButton* AddSetButton() const { return m_pAddSet; }
  QPushButton* DeleteSetButton() const { return m_pDeleteSet; }
  QLineEdit* SetName() const { return m_pSetName; }
  QComboBox* SetColour() const { return m_pColour; }
  QComboBox* SetMarker() const { return m_pMarker; }

 private:
  class Keys;
  void OnSessionChanged(SessionChange change) override;
  void Layout();
  void CreateSetBar(QWidget* window);
  // The bar shows the list's sets and the current one's name, colour and marker.
  void ShowSets();
  // The current set with the bar's name, colour and marker, as one edit.
  void EditCurrentSet();

  IPointsOwner& m_owner;
  CPointsModel& m_model;
  QPointer<QTableView> m_pTable;
  QPointer<QWidget> m_pSetBar;
  QPointer<QComboBox> m_pSets, m_pColour, m_pMarker;
  QPointer<QPushButton> m_pAddSet, m_pDeleteSet;
  QPointer<QLineEdit> m_pSetName;
  bool m_bShowingSets = false;  // the bar being filled: its signals are no edits
  int m_nOpenedHeight = 0;      // the client height it opened with
};

}  // namespace plotmeter
