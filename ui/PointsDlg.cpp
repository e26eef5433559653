/*
 * Builds and runs the points window: a bar for the data sets, the table of points and a Copy
 * button, laid out by hand at each resize. Commands go out to the owner; changes come back as a
 * model reset, which refills the bar, or as the session's selection notice, which is matched onto
 * the table. Two loops are cut on the way: filling the bar is flagged so that it does not count as
 * an edit, and a selection the table already shows is not applied again.
 */
#include "PointsDlg.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTableView>
#include <algorithm>
#include <iterator>

#include "PointList.h"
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
    // The keypad's Delete carries KeypadModifier, which would fail the comparison with NoModifier
    // below.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    IPointsOwner& owner = m_dlg.m_owner;
    // The name field is dealt with before the table's shortcuts, so Delete, Ctrl+C and Ctrl+Z
    // typed there go to the line edit.
    if (watched == m_dlg.m_pSetName) {
      // Enter takes the name, and goes no further: the window stays.
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        m_dlg.EditCurrentSet();
        return true;
      }
      return false;
    }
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

namespace {

// In the order of kSetPalette: ShowSets pairs the two by index.
constexpr const char* kPaletteNames[kSetPaletteSize] = {"Green", "Orange", "Purple", "Teal",
                                                        "Brown", "Black",  "Pink",   "Olive"};
// In the order of PointMarker's values, since ShowSets and EditCurrentSet cast between the enum
// and the item index.
constexpr const char* kMarkerTitles[kPointMarkers] = {"Cross",  "Plus",    "Square",
                                                      "Circle", "Diamond", "Triangle"};

// The QColor(QRgb) constructor ignores the top byte, so 0x00RRGGBB gives an opaque square rather
// than a transparent one.
QIcon Swatch(std::uint32_t rgb, int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(QColor(static_cast<QRgb>(rgb)));
  return QIcon(pixmap);
}

}  // namespace

CRect PlacePointsWindow(const CRect& mainWindow, const CRect& graphClient, const CRect& points,
                        int minHeight, const CRect& workArea, const std::vector<CRect>& others) {
  // Directly under the main window and flush left: with its left at 100 and its bottom at 500, a
  // 300 by 400 window asks for (100, 500, 400, 900). PlaceToolWindow then moves or lowers it as
  // needed.
  const CRect wanted(mainWindow.left, mainWindow.bottom, mainWindow.left + points.Width(),
                     mainWindow.bottom + points.Height());
  return PlaceToolWindow(wanted, minHeight, {mainWindow, graphClient}, others, workArea);
}

CPointsDlg::CPointsDlg(IPointsOwner& owner, CPointsModel& model)
    : CDialog(res::PointsDialog()), m_owner(owner), m_model(model) {
  SetAccessibleDescription(
      "The points taken off the chart: number, picture pixel x and y, X value and Y value, "
      "below the data sets (the set new points go to, its name, colour and marker). "
      "Delete removes the selected rows, Ctrl+C copies them, Ctrl+Z undoes the last change and "
      "Ctrl+Shift+Z redoes it.");
  m_model.Session().AddObserver(*this);
}

CPointsDlg::~CPointsDlg() {
  // Observing ends before the window goes, so no session change can reach a half-destroyed table.
  // The window is destroyed here, while the members its handlers use still exist.
  m_model.Session().RemoveObserver(*this);
  DestroyWindow();
}

void CPointsDlg::OnSessionChanged(SessionChange change) {
  if (change != SessionChange::Selection || !m_pTable) return;
  const std::vector<std::size_t>& rows = m_model.Session().Selection();
  if (SelectedRows() == rows) return;  // the table's own, told back
  // One cell per row is enough, as the Rows flag widens it to the whole row; one select call for
  // the lot makes one selectionChanged rather than one per row.
  QItemSelection selection;
  for (std::size_t r : rows) {
    const QModelIndex i = m_model.index(static_cast<int>(r), 0);
    selection.select(i, i);
  }
  m_pTable->selectionModel()->select(
      selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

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
  CreateSetBar(window);
  QWidget::setTabOrder(m_pMarker, m_pTable);
  QWidget::setTabOrder(m_pTable, GetDlgItem(res::IDC_POINTS_COPY)->GetSafeHwnd());
  auto* keys = new Keys(*this, window);
  m_pTable->installEventFilter(keys);
  m_pSetName->installEventFilter(keys);
  window->installEventFilter(keys);
  // The selection is the session's, whose observers draw the crosses again.
  QObject::connect(m_pTable->selectionModel(), &QItemSelectionModel::selectionChanged, window,
                   [this] { m_model.Session().Select(SelectedRows()); });
  // Every change of the list (an undo too) shows the sets again.
  QObject::connect(&m_model, &QAbstractItemModel::modelReset, window, [this] { ShowSets(); });
  ShowSets();
  Layout();
  m_pTable->show();
  // Kept for MinFrameHeight, whose result must not shrink further as the window itself is lowered.
  m_nOpenedHeight = window->height();
  return true;
}

void CPointsDlg::CreateSetBar(QWidget* window) {
  m_pSetBar = new QWidget(window);
  auto* grid = new QGridLayout(m_pSetBar);
  grid->setContentsMargins(0, 0, 0, 0);
  m_pSets = new QComboBox(m_pSetBar);
  m_pSets->setObjectName(QStringLiteral("sets"));
  m_pSets->setAccessibleName(QStringLiteral("Data set"));
  m_pSets->setAccessibleDescription(QStringLiteral("The data set new points go to."));
  m_pAddSet = new QPushButton(QStringLiteral("A&dd"), m_pSetBar);
  m_pAddSet->setObjectName(QStringLiteral("addSet"));
  m_pAddSet->setAccessibleName(QStringLiteral("Add data set"));
  m_pDeleteSet = new QPushButton(QStringLiteral("De&lete"), m_pSetBar);
  m_pDeleteSet->setObjectName(QStringLiteral("deleteSet"));
  m_pDeleteSet->setAccessibleName(QStringLiteral("Delete data set"));
  m_pSetName = new QLineEdit(m_pSetBar);
  m_pSetName->setObjectName(QStringLiteral("setName"));
  m_pSetName->setAccessibleName(QStringLiteral("Data set name"));
  m_pColour = new QComboBox(m_pSetBar);
  m_pColour->setObjectName(QStringLiteral("setColour"));
  m_pColour->setAccessibleName(QStringLiteral("Data set colour"));
  m_pMarker = new QComboBox(m_pSetBar);
  m_pMarker->setObjectName(QStringLiteral("setMarker"));
  m_pMarker->setAccessibleName(QStringLiteral("Data set marker"));
  for (const char* title : kMarkerTitles) m_pMarker->addItem(QString::fromLatin1(title));
  auto* setLabel = new QLabel(QStringLiteral("&Set:"), m_pSetBar);
  setLabel->setBuddy(m_pSets);
  auto* nameLabel = new QLabel(QStringLiteral("&Name:"), m_pSetBar);
  nameLabel->setBuddy(m_pSetName);
  grid->addWidget(setLabel, 0, 0);
  grid->addWidget(m_pSets, 0, 1);
  grid->addWidget(m_pAddSet, 0, 2);
  grid->addWidget(m_pDeleteSet, 0, 3);
  grid->addWidget(nameLabel, 1, 0);
  grid->addWidget(m_pSetName, 1, 1);
  grid->addWidget(m_pColour, 1, 2);
  grid->addWidget(m_pMarker, 1, 3);
  grid->setColumnStretch(1, 1);
  QWidget::setTabOrder(m_pSets, m_pAddSet);
  QWidget::setTabOrder(m_pAddSet, m_pDeleteSet);
  QWidget::setTabOrder(m_pDeleteSet, m_pSetName);
  QWidget::setTabOrder(m_pSetName, m_pColour);
  QWidget::setTabOrder(m_pColour, m_pMarker);

  // The activated signal comes from the user's choice and not from setCurrentIndex, so refilling
  // the bar selects nothing. ShowSets then shows the set that is really current, whatever the
  // owner made of the request.
  QObject::connect(m_pSets, &QComboBox::activated, window, [this](int i) {
    if (i < 0) return;
    m_owner.SelectDataSet(static_cast<std::size_t>(i));
    ShowSets();
  });
  QObject::connect(m_pAddSet, &QPushButton::clicked, window, [this] { m_owner.AddDataSet(); });
  QObject::connect(m_pDeleteSet, &QPushButton::clicked, window, [this] {
    m_owner.RemoveDataSet(m_model.List().CurrentSet());
    ShowSets();
  });
  QObject::connect(m_pSetName, &QLineEdit::editingFinished, window, [this] {
    if (!m_bShowingSets) EditCurrentSet();
  });
  QObject::connect(m_pColour, &QComboBox::activated, window, [this] { EditCurrentSet(); });
  QObject::connect(m_pMarker, &QComboBox::activated, window, [this] { EditCurrentSet(); });
}

// Refills the bar from the list, which must hold at least one set, since the current one is read
// without a test.
void CPointsDlg::ShowSets() {
  if (!m_pSets) return;
  m_bShowingSets = true;
  const CPointList& list = m_model.List();
  const int side = m_pSets->fontMetrics().height() * 3 / 4;
  m_pSets->clear();
  for (const DataSet& set : list.Sets())
    m_pSets->addItem(Swatch(set.colour, side), QString::fromStdString(set.name));
  const std::size_t current = list.CurrentSet();
  m_pSets->setCurrentIndex(static_cast<int>(current));
  const DataSet& set = list.Sets()[current];
  // Rewritten only when it differs, as setText moves the cursor to the end and drops the field's
  // undo history.
  if (m_pSetName->text().toStdString() != set.name)
    m_pSetName->setText(QString::fromStdString(set.name));
  // The palette, and the set's own colour beside it when a project brought another.
  m_pColour->clear();
  for (int i = 0; i < kSetPaletteSize; ++i)
    m_pColour->addItem(Swatch(kSetPalette[i], side), QString::fromLatin1(kPaletteNames[i]),
                       QVariant::fromValue(kSetPalette[i]));
  // A colour outside the palette becomes an extra last item named by its hex digits, so 0x0000ab
  // reads #0000ab, and its index is kSetPaletteSize.
  const auto* end = std::end(kSetPalette);
  const auto* found = std::find(std::begin(kSetPalette), end, set.colour);
  if (found == end)
    m_pColour->addItem(Swatch(set.colour, side),
                       QStringLiteral("#%1").arg(set.colour, 6, 16, QLatin1Char('0')),
                       QVariant::fromValue(set.colour));
  m_pColour->setCurrentIndex(found == end ? kSetPaletteSize
                                          : static_cast<int>(found - std::begin(kSetPalette)));
  m_pMarker->setCurrentIndex(static_cast<int>(set.marker));
  m_pDeleteSet->setEnabled(list.SetCount() > 1);
  m_bShowingSets = false;
}

// Starts from a copy of the stored set, so what the bar does not show is kept. A blank name leaves
// the old one, and the closing ShowSets writes it back into the field.
void CPointsDlg::EditCurrentSet() {
  const CPointList& list = m_model.List();
  DataSet set = list.Sets()[list.CurrentSet()];
  const std::string name = m_pSetName->text().trimmed().toStdString();
  if (!name.empty()) set.name = name;
  // The item data holds the colour itself, so a colour from outside the palette survives an edit
  // of the name alone.
  set.colour = m_pColour->currentData().value<std::uint32_t>();
  // No item chosen gives index -1, which the clamp turns into the first marker.
  set.marker =
      static_cast<PointMarker>(std::clamp(m_pMarker->currentIndex(), 0, kPointMarkers - 1));
  m_owner.EditDataSet(list.CurrentSet(), set);
  ShowSets();
}

// Copy sits at the bottom right, the bar at the top, and the table takes what lies between. In a
// 300 by 400 client with a gap of 8, a 75 by 23 button and a bar 60 high, the button goes to (217,
// 369) and the table runs from 76 for 285 pixels to 361, one gap above the button. The clamps keep
// the sizes from going negative in a tiny window.
void CPointsDlg::Layout() {
  QWidget* window = GetSafeHwnd();
  CWnd* copy = GetDlgItem(res::IDC_POINTS_COPY);
  if (!window || !m_pTable || !copy) return;
  const int w = window->width(), h = window->height();
  const int gap = window->fontMetrics().height() / 2;
  QWidget* button = copy->GetSafeHwnd();
  const QSize b = button->size();
  button->move(std::max(gap, w - gap - b.width()), std::max(gap, h - gap - b.height()));
  const int bar = m_pSetBar ? m_pSetBar->sizeHint().height() : 0;
  if (m_pSetBar) m_pSetBar->setGeometry(gap, gap, std::max(w - 2 * gap, 0), bar);
  const int top = gap + (bar > 0 ? bar + gap : 0);
  m_pTable->setGeometry(gap, top, std::max(w - 2 * gap, 0),
                        std::max(h - top - 2 * gap - b.height(), 0));
}

bool CPointsDlg::OnCommand(int nID, int nCode, bool bFromControl) {
  if (nID == res::IDC_POINTS_COPY && nCode == BN_CLICKED) {
    m_owner.CopyPoints();
    return true;
  }
  return CDialog::OnCommand(nID, nCode, bFromControl);
}

void CPointsDlg::OnCancel() {
  // The base hides the window before the owner is told, so the owner acts on a window already
  // closed.
  CDialog::OnCancel();
  m_owner.OnPointsWindowClosed();
}

void CPointsDlg::PlaceBelowOwner() {
  if (IsWindow()) m_owner.PlaceToolWindows(this);
}

// Frame border plus half the opening client height, rounded up: a 430 pixel frame round a 400
// pixel client that opened at 400 gives 30 + 200 = 230.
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
  // selectedRows promises no order, while the comparison in OnSessionChanged and the header's
  // contract need ascending rows.
  for (const QModelIndex& i : m_pTable->selectionModel()->selectedRows())
    rows.push_back(static_cast<std::size_t>(i.row()));
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace plotmeter
