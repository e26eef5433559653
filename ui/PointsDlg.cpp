#include "PointsDlg.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <algorithm>

#include "DigitizerDlg.h"
#include "MenuBar.h"
#include "PointsModel.h"
#include "Resources.h"
#include "ToolPlacement.h"

namespace plotmeter {

// The table's keys, before the view's own handling of them; and the window's new sizes.
class CPointsDlg::Keys : public QObject {
 public:
  Keys(CPointsDlg& dlg, QObject* parent) : QObject(parent), m_dlg(dlg) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize && watched == m_dlg.GetSafeHwnd()) {
      m_dlg.Layout();
      return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    CDigitizerDlg& owner = m_dlg.m_owner;
    if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
      owner.RemovePoints(m_dlg.SelectedRows());
      return true;
    }
    if (key->key() == Qt::Key_C && mods == Qt::ControlModifier) {
      owner.CopyPoints();
      return true;
    }
    if (key->key() == Qt::Key_Z && mods == Qt::ControlModifier) {
      owner.UndoPoints();
      return true;
    }
    if (key->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
      owner.RedoPoints();
      return true;
    }
    return false;
  }

 private:
  CPointsDlg& m_dlg;
};

CRect PlacePointsWindow(const CRect& mainWindow, const CRect& graphClient, const CRect& points,
                        int minHeight, const CRect& workArea, const std::vector<CRect>& others) {
  const CRect wanted(mainWindow.left, mainWindow.bottom, mainWindow.left + points.Width(),
                     mainWindow.bottom + points.Height());
  return PlaceToolWindow(wanted, minHeight, {mainWindow, graphClient}, others, workArea);
}

CPointsDlg::CPointsDlg(CDigitizerDlg& owner, CPointsModel& model)
    : CDialog(res::PointsDialog()), m_owner(owner), m_model(model) {
  SetAccessibleDescription(
      "The points taken off the chart: number, picture pixel x and y, X value and Y value. "
      "Delete removes the selected rows, Ctrl+C copies them, Ctrl+Z undoes the last change and "
      "Ctrl+Shift+Z redoes it.");
}

CPointsDlg::~CPointsDlg() { DestroyWindow(); }

bool CPointsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  QWidget* window = GetSafeHwnd();
  // Shown from the menu, it leaves the keyboard where it was.
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  m_pTable = new QTableView(window);
  m_pTable->setObjectName(QStringLiteral("points"));
  m_pTable->setAccessibleName(QStringLiteral("Points list"));
  m_pTable->setAccessibleDescription(
      QStringLiteral("A row per point: number, picture pixel x and y, X value and Y value."));
  m_pTable->setModel(&m_model);
  m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pTable->setWordWrap(false);
  m_pTable->verticalHeader()->hide();
  // Rows of one height, so that a long list scrolls without measuring its rows.
  m_pTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_pTable->verticalHeader()->setDefaultSectionSize(m_pTable->fontMetrics().height() + 4);
  m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  m_pTable->horizontalHeader()->setSectionResizeMode(CPointsModel::kNumber,
                                                     QHeaderView::ResizeToContents);
  QWidget::setTabOrder(m_pTable, GetDlgItem(res::IDC_POINTS_COPY)->GetSafeHwnd());
  auto* keys = new Keys(*this, window);
  m_pTable->installEventFilter(keys);
  window->installEventFilter(keys);
  // A new selection draws the crosses again.
  QObject::connect(m_pTable->selectionModel(), &QItemSelectionModel::selectionChanged, window,
                   [this] { m_owner.m_dlgGraph.InvalidateGraph(); });
  Layout();
  m_pTable->show();
  m_nOpenedHeight = window->height();
  return true;
}

void CPointsDlg::Layout() {
  QWidget* window = GetSafeHwnd();
  CWnd* copy = GetDlgItem(res::IDC_POINTS_COPY);
  if (!window || !m_pTable || !copy) return;
  const int w = window->width(), h = window->height();
  const int gap = window->fontMetrics().height() / 2;
  QWidget* button = copy->GetSafeHwnd();
  const QSize b = button->size();
  button->move(std::max(gap, w - gap - b.width()), std::max(gap, h - gap - b.height()));
  m_pTable->setGeometry(gap, gap, std::max(w - 2 * gap, 0), std::max(h - 3 * gap - b.height(), 0));
}

bool CPointsDlg::OnCommand(int nID, int nCode, bool bFromControl) {
  if (nID == res::IDC_POINTS_COPY && nCode == BN_CLICKED) {
    m_owner.CopyPoints();
    return true;
  }
  return CDialog::OnCommand(nID, nCode, bFromControl);
}

void CPointsDlg::OnCancel() {
  CDialog::OnCancel();
  CheckMenuItem(&m_owner, res::ID_GRAPH_POINTS, MF_UNCHECKED);
  m_owner.m_dlgGraph.InvalidateGraph();
}

void CPointsDlg::PlaceBelowOwner() {
  if (IsWindow()) m_owner.PlaceToolWindows(this);
}

int CPointsDlg::MinFrameHeight() const {
  CRect frame;
  GetWindowRect(&frame);
  const QWidget* window = GetSafeHwnd();
  const int client = window ? window->height() : 0;
  return frame.Height() - client + (m_nOpenedHeight + 1) / 2;
}

void CPointsDlg::OnFrameChanged() {
  if (IsWindowVisible()) PlaceBelowOwner();
}

std::vector<std::size_t> CPointsDlg::SelectedRows() const {
  std::vector<std::size_t> rows;
  if (!m_pTable) return rows;
  for (const QModelIndex& i : m_pTable->selectionModel()->selectedRows())
    rows.push_back(static_cast<std::size_t>(i.row()));
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<bool> CPointsDlg::SelectionMask() const {
  std::vector<bool> mask(m_model.List().Size(), false);
  for (std::size_t i : SelectedRows())
    if (i < mask.size()) mask[i] = true;
  return mask;
}

}  // namespace plotmeter
