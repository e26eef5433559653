/*
 * Shows an enlarged view of the graph window's pixels around the pointer, with the position
 * written below. An event filter on the graph window records where the pointer is and requests a
 * refresh, which rewrites the position text and schedules a paint of the view. The paint then asks
 * the dialog for a fresh grid, so the pointer position and the over-graph flag are the state that
 * links the two halves. Text and grid pass the same visibility test and so go blank together. The
 * graph window has to exist when the dialog is initialised, since the filter is installed there.
 */
#include "MagnifierDlg.h"

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "Dc.h"
#include "DigitizerDlg.h"
#include "GraphDlg.h"
#include "Input.h"
#include "Resources.h"
#include "ToolPlacement.h"

namespace plotmeter {

namespace {

// The 248 x 248 view: the grid scaled up by whole pixels, the centre's outline over it. It keeps
// only the 31 x 31 cells between paints.
class MagnifierView : public QWidget {
 public:
  MagnifierView(const CMagnifierDlg& dlg, QWidget* parent)
      : QWidget(parent),
        m_dlg(dlg),
        m_cells(kMagnifierCells, kMagnifierCells, QImage::Format_RGB32) {
    setObjectName(QStringLiteral("view"));
    // Qt does not clear the background first, so each path through paintEvent has to cover the
    // whole view: the blank fill or the scaled image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kMagnifierViewSize, kMagnifierViewSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Cells beyond the graph's pixels take the dialog's background colour.
    const QRgb blank = palette().color(QPalette::Window).rgb();
    const MagnifiedGrid grid = m_dlg.Grid();
    if (grid.IsBlank()) {
      painter.fillRect(rect(), QColor::fromRgb(blank));
      return;
    }
    for (int row = 0; row < kMagnifierCells; ++row) {
      // The cast relies on the image's RGB32 format, whose rows are arrays of 32-bit QRgb values.
      auto* line = reinterpret_cast<QRgb*>(m_cells.scanLine(row));
      for (int col = 0; col < kMagnifierCells; ++col)
        line[col] = grid.HasPixel(col, row) ? grid.Pixel(col, row) : blank;
    }
    // Without smoothing, a whole-number scale repeats each cell as an 8 x 8 block.
    painter.drawImage(QRect(0, 0, kMagnifierViewSize, kMagnifierViewSize), m_cells);
    for (const OutlinePixel& p : CentreOutline())
      painter.fillRect(p.x, p.y, 1, 1, p.white ? Qt::white : Qt::black);
  }

 private:
  const CMagnifierDlg& m_dlg;
  QImage m_cells;
};

}  // namespace

// Watches the graph window's events before it handles them: where the pointer is, and when its
// pixels may have changed (a repaint, which also follows every marker drawn at once).
class CMagnifierDlg::Watch : public QObject {
 public:
  Watch(CMagnifierDlg& dlg, QWidget* graph) : QObject(dlg.GetSafeHwnd()), m_dlg(dlg) {
    graph->installEventFilter(this);
  }

  // Returning false lets the graph window handle the event as usual. The filter runs before that
  // handling, so it reads no pixels itself; the refresh only schedules a later paint.
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
      case QEvent::Enter: {
        // Mouse events and QEnterEvent share the base QSinglePointEvent in Qt 6, which makes this
        // one cast valid for all five cases; an event type added here must derive from it too.
        const QPointF at = static_cast<QSinglePointEvent*>(e)->position();
        const CPoint p = ClientPixelAt(at.x(), at.y());
        m_dlg.OnGraphPointer(p.x, p.y, true);
        break;
      }
      case QEvent::Leave:
      case QEvent::Hide:
        // The zeros are placeholders: OnGraphPointer ignores the coordinates when the pointer is
        // not over the graph.
        m_dlg.OnGraphPointer(0, 0, false);
        break;
      case QEvent::Paint:
      case QEvent::Resize:
        m_dlg.Refresh();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  CMagnifierDlg& m_dlg;
};

CRect PlaceMagnifierWindow(const CRect& mainWindow, const CRect& graphClient,
                           const CRect& magnifier, const CRect& workArea,
                           const std::vector<CRect>& others) {
  // With a main window at left 100 and bottom 400 and a magnifier of 260 x 290, the wanted place
  // is (100, 400, 360, 690). Bottom edges are exclusive, so the two frames touch without
  // overlapping.
  const CRect wanted(mainWindow.left, mainWindow.bottom, mainWindow.left + magnifier.Width(),
                     mainWindow.bottom + magnifier.Height());
  return PlaceToolWindow(wanted, magnifier.Height(), {mainWindow, graphClient}, others, workArea);
}

void CMagnifierDlg::PlaceBelowOwner() {
  if (auto* owner = dynamic_cast<CDigitizerDlg*>(GetParent()); owner && IsWindow())
    owner->PlaceToolWindows(this);
}

void CMagnifierDlg::OnFrameChanged() {
  if (IsWindowVisible()) PlaceBelowOwner();
}

CMagnifierDlg::CMagnifierDlg(CGraphDlg& graph, CWnd* pParent)
    : CDialog(res::MagnifierDialog(), pParent), m_graph(graph) {}

// The watch calls back into this object: the window goes before the members do.
CMagnifierDlg::~CMagnifierDlg() { DestroyWindow(); }

bool CMagnifierDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  QWidget* window = GetSafeHwnd();
  // Shown from the menu, it leaves the keyboard where it was.
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  m_pView = new MagnifierView(*this, window);
  m_pView->move(0, 0);
  CWnd* position = GetDlgItem(res::IDC_MAGNIFIER_POSITION);
  const int lineHeight = position->GetSafeHwnd()->fontMetrics().height();
  // For a line height of 16 the gap is 4: the text starts at y 252, is 240 wide, and the window
  // becomes 248 x 272.
  const int gap = lineHeight / 4;
  position->MoveWindow(gap, kMagnifierViewSize + gap, kMagnifierViewSize - 2 * gap, lineHeight);
  window->setFixedSize(kMagnifierViewSize, kMagnifierViewSize + lineHeight + 2 * gap);
  if (QWidget* graph = m_graph.GetSafeHwnd()) new Watch(*this, graph);  // a child of the window
  Refresh();
  return true;
}

void CMagnifierDlg::OnCancel() {
  CDialog::OnCancel();
  if (QAction* item = GetParent()->MenuItem(res::ID_GRAPH_MAGNIFIER)) item->setChecked(false);
}

// The plot area is tested against the current client size, so a resize alone can blank the view
// while the pointer stays still.
bool CMagnifierDlg::IsShowing() const {
  if (!m_bOverGraph || !m_graph.IsWindowVisible()) return false;
  CRect rect;
  m_graph.GetClientRect(&rect);
  return m_graph.IsInPlotArea(m_ptPointer.x, m_ptPointer.y, rect.Width(), rect.Height());
}

MagnifiedGrid CMagnifierDlg::Grid() const {
  const CScreenSurface* surface = m_graph.GetScreenSurface();
  if (!surface || !IsShowing()) return MagnifiedGrid();
  const QImage& image = surface->image;
  // The stride is counted in 32-bit pixels, not bytes: 3200 bytes per line gives 800.
  const ClientPixels pixels{reinterpret_cast<const std::uint32_t*>(image.constBits()),
                            image.bytesPerLine() / 4, surface->width, surface->height,
                            surface->ratio};
  return MagnifiedGrid(pixels, m_ptPointer.x, m_ptPointer.y);
}

void CMagnifierDlg::OnGraphPointer(int x, int y, bool bOver) {
  if (bOver) m_ptPointer = CPoint(x, y);
  m_bOverGraph = bOver;
  Refresh();
}

// Does nothing until the window exists; the view is checked separately because it is created
// later, in OnInitDialog.
void CMagnifierDlg::Refresh() {
  if (!IsWindow()) return;
  if (CWnd* position = GetDlgItem(res::IDC_MAGNIFIER_POSITION))
    position->SetWindowText(IsShowing() ? MagnifierPositionText(m_ptPointer.x, m_ptPointer.y)
                                        : std::string());
  if (m_pView) m_pView->update();
}

}  // namespace plotmeter
