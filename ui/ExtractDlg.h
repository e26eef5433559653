// The extraction window (Graph > Extract Points...): a tool window owned by the main window that
// takes points off the chart by the colour of a curve or of its markers (extraction/Extract.h).
// The colour is typed or picked by a click on the chart ("Pick", then a click in the graph
// window), with a tolerance in RGB or Lab; the algorithm (a line along the X axis, averaging
// windows, markers) with its step or sizes; the region searched, the calibrated plot frame unless
// a rectangle is dragged in the graph window ("Drag Region") or a polygon is drawn there by
// clicks on its corners ("Polygon"). While "Show matching pixels" is on, the graph window shows
// the pixels that match in the region. Extract, in the measuring step, appends the points to the
// current data set (named in the window) as one change, which one undo takes back.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <cstdint>
#include <optional>
#include <vector>

#include "Calibration.h"
#include "Dc.h"
#include "Dialog.h"
#include "Extract.h"
#include "GraphDocument.h"
#include "Session.h"
#include "ToolPlacement.h"

namespace plotmeter {

class CGraphDlg;

// What the extraction window asks of the main window that owns it: what to keep clear of when it
// is placed, and the points found, appended to the session as the main window's command (see
// CDigitizerDlg::AddExtractedPoints).
class IExtractOwner {
 public:
  virtual ~IExtractOwner() = default;
  // The surroundings of `tool`: its `others` are the tool windows that show, `tool` left out.
  virtual ToolSurroundings ToolSurroundingsOf(const CDialog& tool) const = 0;
  virtual std::size_t AddExtractedPoints(const std::vector<PicturePosition>& positions) = 0;
};

class CExtractDlg : public CDialog, private ISessionObserver {
 public:
  enum Algorithm { kLine, kAveraging, kMarkers };

  // Searches the picture `picture` shows with `calibration`'s frame and mapping, names the
  // current data set of `session`'s points (following its changes), draws on `graph` and takes
  // its clicks, and sends the points found to `owner`; all outlive the window.
  CExtractDlg(IExtractOwner& owner, CGraphDlg& graph, CSession& session,
              const CCalibration& calibration, const IShownPicture& picture);
  ~CExtractDlg() override;

  bool OnInitDialog() override;
  // The close box and Esc: hides the window and the overlay, and ends a pick, a drag or a
  // polygon. While a polygon is drawn, Esc drops its last corner instead (GraphEvents).
  void OnCancel() override;
  // Puts the window below its owner, clear of its owner, the graph window's client area and the
  // other tool windows where there is room (PlaceToolWindow).
  void PlaceBelowOwner();

  // Draws the matching pixels and the dragged region onto the graph window's repaint; nothing
  // while the window is hidden.
  void DrawOverlay(CDC& dc);

  // Runs the extraction with the window's settings and appends the points (see the head of the
  // file). Returns how many were appended; the status line tells the user what happened.
  std::size_t Extract();

  // The settings, as the controls hold them.
  std::optional<COLORREF> Colour() const;
  void SetColour(COLORREF colour);
  // The region searched, in picture pixels: the dragged rectangle or drawn polygon, or the
  // calibrated plot frame
  // (the parallelogram of the origin, X maximum and Y maximum points); none before a
  // calibration.
  std::vector<PicturePosition> RegionCorners() const;
  // Forgets a dragged rectangle or drawn polygon: the plot frame again.
  void ResetRegion();
  // The corners of the polygon being drawn, in picture pixels; empty when none is drawn.
  const std::vector<PicturePosition>& DrawnCorners() const { return m_drawn; }
  // Shows the name of the data set the points go into: the points list's current one.
  void ShowDataSet();

  QLineEdit* ColourEdit() const { return m_pColour; }
  QPushButton* PickButton() const { return m_pPick; }
  QPushButton* RegionButton() const { return m_pRegion; }
  QPushButton* PolygonButton() const { return m_pPolygon; }
  QPushButton* FrameButton() const { return m_pFrame; }
  QDoubleSpinBox* ToleranceBox() const { return m_pTolerance; }
  QComboBox* SpaceBox() const { return m_pSpace; }
  QComboBox* AlgorithmBox() const { return m_pAlgorithm; }
  QDoubleSpinBox* StepBox() const { return m_pStep; }
  QComboBox* StepUnitBox() const { return m_pStepUnit; }
  QDoubleSpinBox* WindowBox() const { return m_pWindow; }
  QSpinBox* MinSizeBox() const { return m_pMinSize; }
  QSpinBox* MaxSizeBox() const { return m_pMaxSize; }
  QCheckBox* OverlayBox() const { return m_pOverlay; }
  QPushButton* ExtractButton() const { return m_pExtract; }
  QLabel* StatusLabel() const { return m_pStatus; }
  QLabel* DataSetLabel() const { return m_pSet; }

 private:
  class GraphEvents;
  // The graph window's mouse while picking or dragging; true when the event was taken.
  bool OnGraphMouse(int type, int x, int y);
  // The graph window's mouse and the keys while a polygon is drawn; true when the event was
  // taken. `button` is 1 for the left button, 2 for the right one; `key` a Qt key.
  bool OnPolygonMouse(int type, int button, int x, int y);
  bool OnPolygonKey(int key);
  // Ends the polygon being drawn: the region when it has 3 corners or more.
  void ClosePolygon();
  void SettingsChanged();
  void UpdateControls();

  void OnSessionChanged(SessionChange change) override;

  IExtractOwner& m_owner;
  CGraphDlg& m_graph;
  CSession& m_session;
  const CCalibration& m_calibration;
  const IShownPicture& m_picture;
  QPointer<QLineEdit> m_pColour;
  QPointer<QPushButton> m_pPick, m_pRegion, m_pPolygon, m_pFrame, m_pExtract;
  QPointer<QDoubleSpinBox> m_pTolerance, m_pStep, m_pWindow;
  QPointer<QComboBox> m_pSpace, m_pAlgorithm, m_pStepUnit;
  QPointer<QSpinBox> m_pMinSize, m_pMaxSize;
  QPointer<QCheckBox> m_pOverlay;
  QPointer<QLabel> m_pStatus, m_pSet;
  QPointer<QObject> m_pGraphEvents;

  // A dragged rectangle or drawn polygon, picture pixels, for the picture it was drawn on.
  std::vector<PicturePosition> m_region;
  PictureHandle m_regionPicture = kNoPicture;
  // The drag under way: its corners in client pixels.
  bool m_bDragging = false;
  CPoint m_dragFrom, m_dragTo;
  // The polygon under way: its corners in picture pixels, for the picture they were clicked on,
  // and the pointer's last client position for the edge that follows it.
  std::vector<PicturePosition> m_drawn;
  PictureHandle m_drawnPicture = kNoPicture;
  std::optional<CPoint> m_pointer;

  // The overlay as last worked out, and what it was worked out for.
  struct OverlayKey {
    PictureHandle picture = kNoPicture;
    PictureFrame frame;
    COLORREF colour = 0;
    double tolerance = -1;
    int space = -1;
    std::vector<PicturePosition> region;
    bool operator==(const OverlayKey& o) const;
  };
  OverlayKey m_overlayKey;
  std::vector<std::uint8_t> m_overlay;
  bool m_bOverlayValid = false;
};

}  // namespace plotmeter
