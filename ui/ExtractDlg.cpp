/*
 * Takes points off a chart picture by colour. The controls hold the settings, the graph window
 * supplies clicks and repaints, and Extract turns both into a region, a colour matcher and one of
 * three searches, whose points go to the owner. An event filter offers the graph window's mouse
 * events first to the polygon, then to the pick or the drag. A drawn region is kept in picture
 * pixels with the handle of its picture and counts only while that picture is shown. A changed
 * setting merely asks for a repaint, and DrawOverlay then decides whether the matches must be
 * worked out again.
 */
#include "ExtractDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>

#include "GraphDlg.h"
#include "Resources.h"
#include "ThreadPool.h"
#include "ToolPlacement.h"

namespace plotmeter {

namespace {

constexpr COLORREF kOverlayColour = 0x00FF00FF;  // magenta: no chart's usual colour
// A darker magenta, to tell the outline from the matching pixels inside it. Red and blue are equal
// in both colours, so COLORREF's byte order makes no difference here.
constexpr COLORREF kRegionColour = 0x00C000C0;
// A click this near (client pixels, either way) the first corner of a polygon closes it.
constexpr int kCloseReach = 4;

}  // namespace

// The graph window's mouse and keys, before the graph window's own handling, while a pick, a
// drag or a polygon is under way; and the extraction window's own Enter and Esc while a polygon
// is drawn.
class CExtractDlg::GraphEvents : public QObject {
 public:
  // The same filter sits on the graph window and on the dialog; `graph` is kept to tell which of
  // them an event was meant for.
  GraphEvents(CExtractDlg& dlg, QObject* graph, QObject* parent)
      : QObject(parent), m_dlg(dlg), m_pGraph(graph) {}

  // Returning true stops the event before the watched window sees it. Keys count from either
  // window, mouse events from the graph window only.
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type type = e->type();
    if (type == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(e);
      // Qt marks the numeric keypad's Enter with KeypadModifier, so that one is masked out. Keys
      // with Ctrl, Shift or Alt are left to the window.
      if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
      return m_dlg.OnPolygonKey(key->key());
    }
    if (watched != m_pGraph) return false;
    // A right click drops a corner while drawing, so the context menu it would also raise is held
    // back.
    if (type == QEvent::ContextMenu) return m_dlg.m_pPolygon && m_dlg.m_pPolygon->isChecked();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
      return false;
    auto* mouse = static_cast<QMouseEvent*>(e);
    const QPoint p = mouse->position().toPoint();
    const int button = mouse->button() == Qt::LeftButton    ? 1
                       : mouse->button() == Qt::RightButton ? 2
                                                            : 0;
    if (m_dlg.OnPolygonMouse(static_cast<int>(type), button, p.x(), p.y())) return true;
    if (type == QEvent::MouseButtonDblClick) return false;
    // A move carries no button of its own in Qt, so `button` is 0 for it and the left button test
    // must not apply.
    if (type != QEvent::MouseMove && button != 1) return false;
    return m_dlg.OnGraphMouse(static_cast<int>(type), p.x(), p.y());
  }

 private:
  CExtractDlg& m_dlg;
  QObject* m_pGraph;
};

// Compares doubles exactly, so the smallest change of tolerance, frame or corner counts as a new
// key. The sizes are compared before the loop, which keeps its index inside both regions.
bool CExtractDlg::OverlayKey::operator==(const OverlayKey& o) const {
  if (picture != o.picture || frame != o.frame || colour != o.colour || tolerance != o.tolerance ||
      space != o.space || region.size() != o.region.size())
    return false;
  for (std::size_t i = 0; i < region.size(); ++i)
    if (region[i].x != o.region[i].x || region[i].y != o.region[i].y) return false;
  return true;
}

// Starts observing before any control exists: a session change that arrives before OnInitDialog
// reaches ShowDataSet, which returns while m_pSet is null.
CExtractDlg::CExtractDlg(IExtractOwner& owner, CGraphDlg& graph, CSession& session,
                         const CCalibration& calibration, const IShownPicture& picture)
    : CDialog(res::ExtractDialog()),
      m_owner(owner),
      m_graph(graph),
      m_session(session),
      m_calibration(calibration),
      m_picture(picture) {
  SetAccessibleDescription(
      "Takes points off the chart by the colour of a curve or of its markers, within the plot "
      "frame, a dragged rectangle or a drawn polygon, and appends them to the current data set.");
  m_session.AddObserver(*this);
}

CExtractDlg::~CExtractDlg() {
  // Comes before the window and the members go, so that the session is not left calling an object
  // that is being destroyed.
  m_session.RemoveObserver(*this);
  DestroyWindow();
}

void CExtractDlg::OnSessionChanged(SessionChange change) {
  // A set chosen, added, renamed or deleted, an undo, a new list: the set is named again.
  if (change == SessionChange::CurrentSet || change == SessionChange::SetAdded ||
      change == SessionChange::Points || change == SessionChange::All)
    ShowDataSet();
}

// Builds the controls with their starting values, and only then connects their signals, so that
// filling them in asks for no repaints. The event filter and the first UpdateControls follow once
// every control exists.
bool CExtractDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  QWidget* window = GetSafeHwnd();
  // Lets the window appear without taking the activation from the window the user is working in.
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  auto* content = new QWidget(window);
  // Made without a parent: column->addLayout below hands the form and its controls to `content`,
  // which then owns them.
  auto* form = new QFormLayout;
  // A row's caption whose mnemonic goes to the first control of the row.
  const auto Label = [](const char* text, QWidget* buddy) {
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setBuddy(buddy);
    return label;
  };
  const auto named = [](QWidget* w, const char* object, const char* accessible) {
    w->setObjectName(QString::fromLatin1(object));
    w->setAccessibleName(QString::fromLatin1(accessible));
    return w;
  };

  m_pColour = new QLineEdit(QStringLiteral("#1F77B4"));
  named(m_pColour, "colour", "Colour");
  m_pColour->setToolTip(QStringLiteral("#RRGGBB, or R, G, B from 0 to 255"));
  m_pPick = new QPushButton(QStringLiteral("&Pick"));
  named(m_pPick, "pick", "Pick");
  m_pPick->setCheckable(true);
  m_pPick->setToolTip(QStringLiteral("Then click the curve in the graph window"));
  auto* colourRow = new QHBoxLayout;
  colourRow->addWidget(m_pColour);
  colourRow->addWidget(m_pPick);
  form->addRow(Label("&Colour", m_pColour), colourRow);

  m_pTolerance = new QDoubleSpinBox;
  named(m_pTolerance, "tolerance", "Tolerance");
  m_pTolerance->setRange(0, 442);
  m_pTolerance->setDecimals(1);
  m_pTolerance->setValue(100);
  m_pSpace = new QComboBox;
  named(m_pSpace, "space", "Colour space");
  // The order matters: DrawOverlay and Extract take index 1 for Lab and any other index for RGB.
  m_pSpace->addItems({QStringLiteral("RGB"), QStringLiteral("Lab")});
  auto* toleranceRow = new QHBoxLayout;
  toleranceRow->addWidget(m_pTolerance);
  toleranceRow->addWidget(m_pSpace);
  form->addRow(Label("&Tolerance", m_pTolerance), toleranceRow);

  m_pAlgorithm = new QComboBox;
  named(m_pAlgorithm, "algorithm", "Algorithm");
  // The entries stand in the order of the enum Algorithm, since the current index is compared with
  // its values directly.
  m_pAlgorithm->addItems({QStringLiteral("Line along X"), QStringLiteral("Averaging window"),
                          QStringLiteral("Markers")});
  form->addRow(QStringLiteral("&Algorithm"), m_pAlgorithm);

  m_pStep = new QDoubleSpinBox;
  named(m_pStep, "step", "Step");
  // Steps in X units may be small (an axis from 0 to 0.01); one below kMinStepPixels in pixels
  // is refused when extracting.
  m_pStep->setDecimals(6);
  // The decimals must be set first: QDoubleSpinBox rounds its limits to the decimals it has, and
  // with its default of 2 the lower limit 1e-6 would become 0.
  m_pStep->setRange(1e-6, 1e9);
  m_pStep->setValue(1);
  m_pStepUnit = new QComboBox;
  named(m_pStepUnit, "stepUnit", "Step unit");
  m_pStepUnit->addItems({QStringLiteral("pixels"), QStringLiteral("X units")});
  m_pStepUnit->setToolTip(QStringLiteral("On a logarithmic X axis, X units are decades"));
  auto* stepRow = new QHBoxLayout;
  stepRow->addWidget(m_pStep);
  stepRow->addWidget(m_pStepUnit);
  form->addRow(Label("&Step", m_pStep), stepRow);

  m_pWindow = new QDoubleSpinBox;
  named(m_pWindow, "window", "Window width");
  m_pWindow->setRange(1, kMaxWindowPixels);
  m_pWindow->setDecimals(0);
  m_pWindow->setValue(5);
  form->addRow(QStringLiteral("&Window (pixels)"), m_pWindow);

  m_pMinSize = new QSpinBox;
  named(m_pMinSize, "minSize", "Smallest marker");
  m_pMinSize->setRange(1, 1000000);
  m_pMinSize->setValue(4);
  m_pMaxSize = new QSpinBox;
  named(m_pMaxSize, "maxSize", "Largest marker");
  m_pMaxSize->setRange(1, 1000000);
  m_pMaxSize->setValue(1000);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(m_pMinSize);
  sizeRow->addWidget(new QLabel(QStringLiteral("to")));
  sizeRow->addWidget(m_pMaxSize);
  form->addRow(Label("&Marker pixels", m_pMinSize), sizeRow);

  m_pRegion = new QPushButton(QStringLiteral("&Drag Region"));
  named(m_pRegion, "region", "Drag Region");
  m_pRegion->setCheckable(true);
  m_pFrame = new QPushButton(QStringLiteral("Plot &Frame"));
  named(m_pFrame, "frame", "Plot Frame");
  m_pPolygon = new QPushButton(QStringLiteral("P&olygon"));
  named(m_pPolygon, "polygon", "Polygon");
  m_pPolygon->setCheckable(true);
  m_pPolygon->setToolTip(
      QStringLiteral("Then click its corners in the graph window; a double click, Enter or a "
                     "click on the first corner closes it, Esc or a right click drops a corner"));
  auto* regionRow = new QHBoxLayout;
  regionRow->addWidget(m_pRegion);
  regionRow->addWidget(m_pPolygon);
  regionRow->addWidget(m_pFrame);
  form->addRow(QStringLiteral("Region"), regionRow);

  m_pSet = new QLabel;
  named(m_pSet, "dataSet", "Data set");
  // A label guesses the text format by default; a set named like <b>a</b> must show as typed.
  m_pSet->setTextFormat(Qt::PlainText);
  form->addRow(QStringLiteral("Into set"), m_pSet);

  m_pOverlay = new QCheckBox(QStringLiteral("S&how matching pixels"));
  named(m_pOverlay, "overlay", "Show matching pixels");
  m_pOverlay->setChecked(true);
  m_pStatus = new QLabel;
  named(m_pStatus, "status", "Status");
  m_pStatus->setWordWrap(true);
  m_pExtract = new QPushButton(QStringLiteral("&Extract"));
  named(m_pExtract, "extract", "Extract");
  m_pExtract->setDefault(true);

  auto* column = new QVBoxLayout(content);
  column->addLayout(form);
  column->addWidget(m_pOverlay);
  column->addWidget(m_pStatus);
  column->addWidget(m_pExtract, 0, Qt::AlignRight);

  // With `window` as the context object, each of these connections ends when the window is
  // destroyed.
  QObject::connect(m_pColour, &QLineEdit::textChanged, window, [this] { SettingsChanged(); });
  QObject::connect(m_pTolerance, &QDoubleSpinBox::valueChanged, window,
                   [this] { SettingsChanged(); });
  QObject::connect(m_pSpace, &QComboBox::currentIndexChanged, window,
                   [this] { SettingsChanged(); });
  // Asks for no repaint: the matching pixels depend on colour, tolerance, space and region, not on
  // the algorithm.
  QObject::connect(m_pAlgorithm, &QComboBox::currentIndexChanged, window,
                   [this] { UpdateControls(); });
  QObject::connect(m_pOverlay, &QCheckBox::toggled, window, [this] { SettingsChanged(); });
  // Pick, Drag Region and Polygon exclude one another: checking one unchecks the other two. The
  // test of `on` keeps those uncheckings from answering back.
  QObject::connect(m_pPick, &QPushButton::toggled, window, [this](bool on) {
    if (on && m_pRegion) m_pRegion->setChecked(false);
    // Unchecking Polygon while corners are drawn closes the polygon, so pressing Pick after three
    // corners still makes them the region.
    if (on && m_pPolygon) m_pPolygon->setChecked(false);
  });
  QObject::connect(m_pRegion, &QPushButton::toggled, window, [this](bool on) {
    if (on && m_pPick) m_pPick->setChecked(false);
    if (on && m_pPolygon) m_pPolygon->setChecked(false);
    // Unchecked in the middle of a drag: the rectangle is dropped and the earlier region stays. A
    // normal release clears m_bDragging first and so does not come through here.
    if (!on && m_bDragging) {
      m_bDragging = false;
      SettingsChanged();
    }
  });
  // Pressing the button again while drawing ends the polygon as a double click would.
  QObject::connect(m_pPolygon, &QPushButton::toggled, window, [this](bool on) {
    if (on && m_pPick) m_pPick->setChecked(false);
    if (on && m_pRegion) m_pRegion->setChecked(false);
    if (on) {
      m_drawn.clear();
      m_drawnPicture = m_picture.GetPictureHandle();
      if (m_pStatus)
        m_pStatus->setText(QStringLiteral("Click the polygon's corners in the graph window."));
    } else if (!m_drawn.empty()) {
      // Cannot recurse: ClosePolygon empties m_drawn before it unchecks the button, so a second
      // run of this handler finds no corners.
      ClosePolygon();
    }
    SettingsChanged();
  });
  QObject::connect(m_pFrame, &QPushButton::clicked, window, [this] { ResetRegion(); });
  QObject::connect(m_pExtract, &QPushButton::clicked, window, [this] { Extract(); });

  if (QWidget* graph = m_graph.GetSafeHwnd()) {
    // A child of the dialog's window, so it is deleted with it, and Qt then drops it from the
    // graph window as well.
    auto* events = new GraphEvents(*this, graph, window);
    graph->installEventFilter(events);
    // A key the focused control does not use travels up to this window, where the filter can take
    // Enter or Esc before the window acts on it.
    window->installEventFilter(events);
    m_pGraphEvents = events;
  }
  ShowDataSet();
  UpdateControls();
  content->adjustSize();
  window->setFixedSize(content->sizeHint());
  content->resize(content->sizeHint());
  return true;
}

// Enables the controls the chosen algorithm reads: the step for the line and the averaging, the
// window width for the averaging, the sizes for markers. A disabled control keeps its value for
// later.
void CExtractDlg::UpdateControls() {
  if (!m_pAlgorithm) return;
  const int algorithm = m_pAlgorithm->currentIndex();
  m_pStep->setEnabled(algorithm != kMarkers);
  m_pStepUnit->setEnabled(algorithm != kMarkers);
  m_pWindow->setEnabled(algorithm == kAveraging);
  m_pMinSize->setEnabled(algorithm == kMarkers);
  m_pMaxSize->setEnabled(algorithm == kMarkers);
}

// Works nothing out itself. The repaint it asks for reaches DrawOverlay, which reads the controls
// afresh, so several changes before one repaint cost at most one search.
void CExtractDlg::SettingsChanged() { m_graph.InvalidateGraph(); }

// Relies on the list holding at least one set, since the current set's index is used unchecked.
void CExtractDlg::ShowDataSet() {
  if (!m_pSet) return;
  const CPointList& list = m_session.Points();
  m_pSet->setText(QString::fromStdString(list.Sets()[list.CurrentSet()].name));
}

// The finished region is kept, so it is searched again when the window is shown for the same
// picture.
void CExtractDlg::OnCancel() {
  CDialog::OnCancel();
  if (m_pPick) m_pPick->setChecked(false);
  if (m_pRegion) m_pRegion->setChecked(false);
  // Must come before the button is unchecked: with corners left, its toggled handler would close
  // the polygon and make it the region.
  m_drawn.clear();
  if (m_pPolygon) m_pPolygon->setChecked(false);
  m_bDragging = false;
  // Wipes the overlay even when no button was checked, since DrawOverlay draws nothing once the
  // window is hidden.
  m_graph.InvalidateGraph();
}

void CExtractDlg::PlaceBelowOwner() {
  if (!IsWindow()) return;
  const ToolSurroundings around = m_owner.ToolSurroundingsOf(*this);
  CRect r;
  GetWindowRect(&r);
  const CRect& rcMain = around.mainWindow;
  // The wish is the window's own size, left edges aligned, right under the main window: with its
  // left at 100 and bottom at 400, a 300 by 250 window asks for (100, 400) to (400, 650).
  // PlaceToolWindow has the last word.
  const CRect wanted(rcMain.left, rcMain.bottom, rcMain.left + r.Width(),
                     rcMain.bottom + r.Height());
  MoveWindow(PlaceToolWindow(wanted, r.Height(), {rcMain, around.graphClient}, around.others,
                             GetWorkArea()),
             false);
}

// Empty before the controls exist and while the typed text is no colour; the overlay then shows no
// matches and Extract asks for a colour.
std::optional<COLORREF> CExtractDlg::Colour() const {
  COLORREF colour = 0;
  if (!m_pColour || !ParseColorText(m_pColour->text().toStdString(), colour)) return std::nullopt;
  return colour;
}

// The edit's text is the only place the colour is kept; changing it fires textChanged and with it
// the repaint.
void CExtractDlg::SetColour(COLORREF colour) {
  if (m_pColour) m_pColour->setText(QString::fromStdString(ColorText(colour)));
}

// A region drawn on another picture is passed over, not cleared. Step 4 is the measuring step,
// before which the three axis points are not all there.
std::vector<PicturePosition> CExtractDlg::RegionCorners() const {
  if (!m_region.empty() && m_regionPicture == m_picture.GetPictureHandle()) return m_region;
  if (m_calibration.m_nStep != 4) return {};
  const PicturePosition o = ClientToPicture(m_calibration.m_frame, m_calibration.GetOriginPoint());
  const PicturePosition x = ClientToPicture(m_calibration.m_frame, m_calibration.GetXMaxPoint());
  const PicturePosition y = ClientToPicture(m_calibration.m_frame, m_calibration.GetYMaxPoint());
  // The corners run round the outline. The fourth is X maximum plus Y maximum minus origin: (110,
  // 90) and (10, 20) with the origin at (10, 90) give (110, 20). A tilted chart gives a
  // parallelogram in the same way.
  return {o, x, {x.x + y.x - o.x, x.y + y.y - o.y}, y};
}

// m_regionPicture may keep its old handle, because RegionCorners tests for an empty region first.
// A polygon still being drawn is not touched.
void CExtractDlg::ResetRegion() {
  m_region.clear();
  SettingsChanged();
}

bool CExtractDlg::OnGraphMouse(int type, int x, int y) {
  const PictureFrame frame = m_calibration.GetPictureFrame();
  const bool press = type == QEvent::MouseButtonPress, release = type == QEvent::MouseButtonRelease;
  if (m_pPick && m_pPick->isChecked()) {
    if (!press) return false;
    const PixelSurface& picture = m_picture.GetPicture();
    const PicturePosition p = ClientToPicture(frame, x, y);
    // A click off the picture is still taken, so it does not reach the calibration, but the pick
    // stays armed for another try.
    if (frame.HasPicture() && p.x >= 0 && p.y >= 0 && p.x < picture.Width() &&
        p.y < picture.Height()) {
      // The test above makes the casts valid: both values are at least 0, so cutting 12.9 down to
      // 12 gives the pixel the point lies in.
      SetColour(picture.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)));
      m_pPick->setChecked(false);
    }
    return true;
  }
  if (!m_pRegion || !m_pRegion->isChecked()) return false;
  if (press) {
    m_bDragging = true;
    m_dragFrom = m_dragTo = CPoint(x, y);
    SettingsChanged();
    return true;
  }
  if (!m_bDragging) return false;
  m_dragTo = CPoint(x, y);
  if (release) {
    m_bDragging = false;
    // A drag with no width or no height encloses nothing, so the earlier region stays.
    if (frame.HasPicture() && m_dragFrom.x != x && m_dragFrom.y != y) {
      const PicturePosition a = ClientToPicture(frame, m_dragFrom.x, m_dragFrom.y);
      const PicturePosition b = ClientToPicture(frame, x, y);
      // Taken round the outline, not corner pair by corner pair: a drag from (10, 20) to (50, 60)
      // gives (10, 20), (50, 20), (50, 60), (10, 60). Any other order would cross its own edges.
      m_region = {a, {b.x, a.y}, b, {a.x, b.y}};
      m_regionPicture = m_picture.GetPictureHandle();
    }
    m_pRegion->setChecked(false);
  }
  SettingsChanged();
  return true;
}

bool CExtractDlg::OnPolygonMouse(int type, int button, int x, int y) {
  if (!m_pPolygon || !m_pPolygon->isChecked()) return false;
  const PictureFrame frame = m_calibration.GetPictureFrame();
  // Another picture came up while drawing: the corners belong to the old one and are dropped, and
  // drawing goes on from none.
  if (m_drawnPicture != m_picture.GetPictureHandle()) {
    m_drawn.clear();
    m_drawnPicture = m_picture.GetPictureHandle();
  }
  if (type == QEvent::MouseMove) {
    // The pointer still moves the graph window's own readouts.
    m_pointer = CPoint(x, y);
    // Only the edge from the last corner to the pointer moves, so without a corner there is
    // nothing to repaint. The overlay's key is unchanged and no new search is made.
    if (!m_drawn.empty()) SettingsChanged();
    return false;
  }
  // The presses of these buttons were taken, so their releases are kept from the graph window too.
  if (type == QEvent::MouseButtonRelease) return button == 1 || button == 2;
  if (type == QEvent::MouseButtonDblClick) {
    // The double click's first press made the last corner.
    if (button == 1) ClosePolygon();
    // A right double click is taken but drops nothing more: its first press has already dropped a
    // corner.
    return button == 1 || button == 2;
  }
  if (button == 2) {
    OnPolygonKey(Qt::Key_Escape);
    return true;
  }
  // Without a picture a left press is taken but sets no corner, as there are no picture pixels to
  // convert it to.
  if (button != 1 || !frame.HasPicture()) return button == 1;
  if (!m_drawn.empty()) {
    double fx = 0, fy = 0;
    PictureToClient(frame, m_drawn.front(), fx, fy);
    // Compared in client pixels, so the reach looks the same however far the picture is stretched.
    // With the first corner at (100, 50), a click at (104, 46) is near enough and one at (105, 50)
    // sets a new corner.
    if (std::fabs(fx - x) <= kCloseReach && std::fabs(fy - y) <= kCloseReach) {
      // With fewer than 3 corners the click is taken and ignored, which keeps a second corner from
      // landing on the first.
      if (m_drawn.size() >= 3) ClosePolygon();
      return true;
    }
  }
  if (m_drawn.size() < Region::kMaxVertices)
    m_drawn.push_back(ClientToPicture(frame, x, y));
  else if (m_pStatus)
    m_pStatus->setText(QString::number(Region::kMaxVertices) +
                       QStringLiteral(" corners at most: close the polygon."));
  m_pointer = CPoint(x, y);
  SettingsChanged();
  return true;
}

// Right clicks come here too, as Esc. Keys other than Enter and Esc are left to the window. After
// three corners, three Escs empty the polygon and a fourth ends the drawing.
bool CExtractDlg::OnPolygonKey(int key) {
  if (!m_pPolygon || !m_pPolygon->isChecked()) return false;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    ClosePolygon();
    return true;
  }
  if (key != Qt::Key_Escape) return false;
  if (m_drawn.empty()) {
    // Nothing to drop: Esc ends the drawing.
    m_pPolygon->setChecked(false);
    if (m_pStatus) m_pStatus->clear();
    return true;
  }
  m_drawn.pop_back();
  SettingsChanged();
  return true;
}

void CExtractDlg::ClosePolygon() {
  std::vector<PicturePosition> corners;
  // Empties m_drawn before the button is unchecked below, because its toggled handler calls this
  // method again while corners are left.
  corners.swap(m_drawn);
  m_pointer.reset();
  if (corners.size() >= 3) {
    m_region = std::move(corners);
    // The picture the corners were clicked on, which need not be the one shown now; if they
    // differ, RegionCorners ignores the region.
    m_regionPicture = m_drawnPicture;
    if (m_pStatus)
      m_pStatus->setText(QString::number(m_region.size()) +
                         QStringLiteral(" corners: the region."));
  } else if (m_pStatus) {
    m_pStatus->setText(QStringLiteral(
        "A polygon needs 3 corners or more: no region drawn, the region is as before."));
  }
  if (m_pPolygon) m_pPolygon->setChecked(false);
  SettingsChanged();
}

// Called at the end of the graph window's repaint, so it draws over the picture and the markers.
// It works in client pixels, converting picture positions with the current frame.
void CExtractDlg::DrawOverlay(CDC& dc) {
  if (!IsWindow() || !IsWindowVisible()) return;
  const PictureFrame frame = m_calibration.GetPictureFrame();
  if (!frame.HasPicture()) return;
  const std::vector<PicturePosition> corners = RegionCorners();
  const std::optional<COLORREF> colour = Colour();
  // Clamps before rounding, so that a corner far off the window still fits an int.
  const auto Client = [&frame](PicturePosition p) {
    double x = 0, y = 0;
    PictureToClient(frame, p, x, y);
    return CPoint(static_cast<int>(std::lround(std::clamp(x, -1e6, 1e6))),
                  static_cast<int>(std::lround(std::clamp(y, -1e6, 1e6))));
  };
  if (m_pOverlay && m_pOverlay->isChecked() && colour && corners.size() >= 3) {
    OverlayKey key{m_picture.GetPictureHandle(), frame,  *colour, m_pTolerance->value(),
                   m_pSpace->currentIndex(),     corners};
    // m_bOverlayValid is false until the first overlay is worked out; after that the key alone
    // decides. The frame is part of the key, so a resized window leads to a new search.
    if (!m_bOverlayValid || !(key == m_overlayKey)) {
      const PixelSurface& picture = m_picture.GetPicture();
      const ColorMatcher matcher(*colour, key.tolerance,
                                 key.space == 1 ? ColorSpace::Lab : ColorSpace::Rgb);
      m_overlay = MatchOverlay(picture, Region::Polygon(corners, picture.Width(), picture.Height()),
                               matcher, frame.clientWidth - 2 * frame.margin,
                               frame.clientHeight - 2 * frame.margin, ThreadPool::Shared());
      m_overlayKey = std::move(key);
      m_bOverlayValid = true;
    }
    const int w = frame.clientWidth - 2 * frame.margin;
    // One entry for each client pixel inside the margins, row by row. With w = 600 and a margin of
    // 5, entry 1203 is column 3 of row 2, drawn at (8, 7).
    for (std::size_t i = 0; i < m_overlay.size(); ++i)
      if (m_overlay[i])
        dc.SetPixel(frame.margin + static_cast<int>(i % static_cast<std::size_t>(w)),
                    frame.margin + static_cast<int>(i / static_cast<std::size_t>(w)),
                    kOverlayColour);
  }
  CPen pen(PS_SOLID, 1, kRegionColour);
  CPen* old = dc.SelectObject(&pen);
  // The rectangle under way is in client pixels already and takes the place of the earlier
  // region's outline.
  if (m_bDragging) {
    dc.MoveTo(m_dragFrom.x, m_dragFrom.y);
    dc.LineTo(m_dragTo.x, m_dragFrom.y);
    dc.LineTo(m_dragTo.x, m_dragTo.y);
    dc.LineTo(m_dragFrom.x, m_dragTo.y);
    dc.LineTo(m_dragFrom.x, m_dragFrom.y);
  } else if (!m_region.empty() && m_regionPicture == m_picture.GetPictureHandle()) {
    // Runs one past the last corner; the remainder brings it back to the first and closes the
    // outline. The plot frame, when it is the region by default, gets no outline.
    for (std::size_t i = 0; i <= corners.size(); ++i) {
      const CPoint c = Client(corners[i % corners.size()]);
      if (i == 0)
        dc.MoveTo(c.x, c.y);
      else
        dc.LineTo(c.x, c.y);
    }
  }
  // The polygon under way: its edges, a box on each corner, and an edge to the pointer.
  if (!m_drawn.empty() && m_drawnPicture == m_picture.GetPictureHandle()) {
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
      const CPoint c = Client(m_drawn[i]);
      dc.MoveTo(c.x - 2, c.y - 2);
      dc.LineTo(c.x + 2, c.y - 2);
      dc.LineTo(c.x + 2, c.y + 2);
      dc.LineTo(c.x - 2, c.y + 2);
      dc.LineTo(c.x - 2, c.y - 2);
      if (i > 0) {
        const CPoint b = Client(m_drawn[i - 1]);
        dc.MoveTo(b.x, b.y);
        dc.LineTo(c.x, c.y);
      }
    }
    if (m_pointer) {
      const CPoint last = Client(m_drawn.back());
      dc.MoveTo(last.x, last.y);
      dc.LineTo(m_pointer->x, m_pointer->y);
    }
  }
  // A pen must not be deleted while the device context still has it selected, so the old one goes
  // back first.
  dc.SelectObject(old);
  pen.DeleteObject();
}

// Every refusal returns 0 before the owner is called, so a failed run appends nothing. The
// settings are read here afresh, and the overlay's stored matches are not used.
std::size_t CExtractDlg::Extract() {
  const auto tell = [this](const std::string& text) {
    if (m_pStatus) m_pStatus->setText(QString::fromStdString(text));
  };
  if (m_calibration.m_nStep != 4 || !m_picture.HasGraph()) {
    tell("Calibrate the axes first: points are extracted in the measuring step.");
    return 0;
  }
  const std::optional<COLORREF> colour = Colour();
  if (!colour) {
    tell("Type the colour as #RRGGBB or as R, G, B.");
    return 0;
  }
  const PixelSurface& picture = m_picture.GetPicture();
  const Region region = Region::Polygon(RegionCorners(), picture.Width(), picture.Height());
  const ColorMatcher matcher(*colour, m_pTolerance->value(),
                             m_pSpace->currentIndex() == 1 ? ColorSpace::Lab : ColorSpace::Rgb);
  const AxisMapping mapping = m_calibration.GetAxisMapping();
  // Index 1 of the unit box is X units; otherwise the step is in pixels.
  const AxisStep step{m_pStep->value(), m_pStepUnit->currentIndex() == 1};
  ExtractResult result;
  switch (m_pAlgorithm->currentIndex()) {
    case kAveraging: {
      AveragingOptions options;
      options.step = step;
      options.windowWidth = m_pWindow->value();
      // About one matching pixel a line of the window, so that a dash's cut-off corner gives
      // no point.
      options.minPixels = static_cast<int>(std::lround(options.windowWidth));
      result =
          ExtractAveraged(picture, region, matcher, mapping, options, {}, ThreadPool::Shared());
      break;
    }
    // Needs neither step nor axis mapping: a marker is judged by its count of matching pixels.
    case kMarkers: {
      MarkerOptions options;
      options.minPixels = static_cast<std::size_t>(m_pMinSize->value());
      options.maxPixels = static_cast<std::size_t>(m_pMaxSize->value());
      result = ExtractMarkers(picture, region, matcher, options, {}, ThreadPool::Shared());
      break;
    }
    // Takes kLine, and also an index of -1, which a combo box gives when nothing is selected.
    default: {
      LineOptions options;
      options.step = step;
      result = ExtractLine(picture, region, matcher, mapping, options, {}, ThreadPool::Shared());
      break;
    }
  }
  switch (result.status) {
    case ExtractStatus::BadParameters:
      tell("The step, window or sizes cannot be searched with this calibration.");
      return 0;
    case ExtractStatus::TooManyPoints:
      tell("More than " + std::to_string(ExtractLimits{}.maxPoints) +
           " points: narrow the tolerance or the region.");
      return 0;
    case ExtractStatus::TooManyRuns:
      tell("Too many pixels of that colour: narrow the tolerance or the region.");
      return 0;
    case ExtractStatus::Ok:
      break;
  }
  if (result.points.empty()) {
    tell("No pixels of that colour in the region.");
    return 0;
  }
  std::vector<PicturePosition> positions;
  positions.reserve(result.points.size());
  for (const ExtractedPoint& p : result.points) positions.push_back(p.position);
  // Handed over in one call, so that they form one change. The count shown is the owner's answer,
  // not the number of positions found.
  const std::size_t added = m_owner.AddExtractedPoints(positions);
  tell(std::to_string(added) + (added == 1 ? " point" : " points") + " extracted.");
  return added;
}

}  // namespace plotmeter
