#include "CommonControls.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <string>

#include "CommonControlsPrivate.h"
#include "Dc.h"
#include "NumberText.h"

namespace plotmeter {

namespace detail {

QWidget* MakeCommonControl(const ControlTemplate& c, QWidget* parent) {
  switch (c.kind) {
    case ControlKind::AutoRadioButton: {
      // Automatic within its template group (see ConnectCommonControls), not within its parent.
      auto* r = new QRadioButton(QString::fromStdString(c.text), parent);
      r->setAutoExclusive(false);
      // Reached by the mouse, the arrow keys of its group and its mnemonic; Tab only with a tab
      // stop.
      r->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
      return r;
    }
    case ControlKind::UpDown:
      return new UpDownControl(c.style, parent);
    case ControlKind::Progress:
      return new ProgressControl(parent);
    default:
      return nullptr;
  }
}

void ConnectCommonControls(const DialogTemplate& tpl, const std::vector<QWidget*>& widgets,
                           QWidget* window) {
  QButtonGroup* group = nullptr;
  QWidget* previous = nullptr;
  for (std::size_t i = 0; i < tpl.controls.size() && i < widgets.size(); ++i) {
    const ControlTemplate& c = tpl.controls[i];
    QWidget* w = widgets[i];
    if (c.style & WS_GROUP) group = nullptr;
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      if (!group) {
        group = new QButtonGroup(window);
        group->setExclusive(true);
      }
      group->addButton(radio);
    }
    if (auto* upDown = dynamic_cast<UpDownControl*>(w); upDown && (c.style & UDS_AUTOBUDDY)) {
      if (auto* buddy = qobject_cast<QLineEdit*>(previous)) {
        if (c.style & UDS_ALIGNRIGHT) {
          const QRect r = buddy->geometry();
          const int width = std::min(upDown->width(), r.width());
          buddy->setGeometry(r.x(), r.y(), r.width() - width, r.height());
          upDown->setGeometry(r.x() + r.width() - width, r.y(), width, r.height());
        }
        upDown->SetBuddy(buddy);
      }
    }
    if (w) previous = w;
  }
}

// --- ProgressControl

ProgressControl::ProgressControl(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  setFocusPolicy(Qt::NoFocus);
  SetRangeValues(0, 100);
}

// A reversed range collapses onto its lower end: (10, 5) is kept as 10..10 and given to the
// toolkit as 10..11. The position is pulled into the new range and shown at once.
void ProgressControl::SetRangeValues(int nLower, int nUpper) {
  m_nLower = nLower;
  m_nUpper = std::max(nUpper, nLower);
  // An empty range would make the toolkit's bar a busy indicator; one step shows it empty.
  setRange(m_nLower, m_nUpper > m_nLower ? m_nUpper : m_nLower + 1);
  m_nPos = std::clamp(m_nPos, m_nLower, m_nUpper);
  m_nShownFilled = -1;
  ShowPosition();
}

int ProgressControl::SetPosition(int nPos) {
  const int previous = m_nPos;
  m_nPos = std::clamp(nPos, m_nLower, m_nUpper);
  // Handing every position to a shown bar would cost a style query each, and painting each
  // pixel of a fast run would cost more than the run: one a pixel, and a paint a moment, is
  // enough. A hidden bar takes every position, so that it shows the right one when shown.
  if (!isVisible() || (Filled() != m_nShownFilled &&
                       (!m_sincePaint.isValid() || m_sincePaint.elapsed() >= kMinPaintIntervalMs)))
    ShowPosition();
  return previous;
}

// The filled width in pixels, by which SetPosition tells whether a move would be visible. With a
// range of 0..1000 on a bar 200 wide, position 4 gives 0 and position 5 gives 1. The product is
// taken in long long, as a wide range times the width can exceed an int.
long long ProgressControl::Filled() const {
  const long long span = static_cast<long long>(m_nUpper) - m_nLower;
  if (span <= 0) return 0;
  return (static_cast<long long>(m_nPos) - m_nLower) * width() / span;
}

void ProgressControl::ShowPosition() {
  m_nShownFilled = Filled();
  // paintEvent raises this count, so if it is unchanged after setValue, the toolkit has not
  // painted yet.
  const int paints = m_nPaints;
  setValue(m_nPos);
  // The toolkit's bar repaints only for changes it deems large enough; ours is a pixel.
  if (m_nPaints == paints && isVisible()) repaint();
}

void ProgressControl::paintEvent(QPaintEvent* e) {
  ++m_nPaints;
  // Timing starts at the paint itself, so repaints the window system asks for also put off the
  // next one.
  m_sincePaint.start();
  QProgressBar::paintEvent(e);
}

void ProgressControl::hideEvent(QHideEvent* e) {
  // Positions held back below a pixel are handed over, so that the bar shows the last one
  // when it is next shown.
  if (value() != m_nPos) setValue(m_nPos);
  m_nShownFilled = Filled();
  QProgressBar::hideEvent(e);
}

// --- UpDownControl

UpDownControl::UpDownControl(DWORD style, QWidget* parent)
    : QWidget(parent),
      m_style(style),
      m_pUp(new QToolButton(this)),
      m_pDown(new QToolButton(this)) {
  // Neither the control nor its buttons take focus, so clicking an arrow leaves the keyboard in
  // the edit.
  setFocusPolicy(Qt::NoFocus);
  for (QToolButton* b : {m_pUp, m_pDown}) {
    b->setFocusPolicy(Qt::NoFocus);
    // A button held down keeps sending clicked, and each one is a step.
    b->setAutoRepeat(true);
    b->setAutoRaise(false);
  }
  m_pUp->setArrowType(Qt::UpArrow);
  m_pDown->setArrowType(Qt::DownArrow);
  m_pUp->setAccessibleName(QStringLiteral("Up"));
  m_pDown->setAccessibleName(QStringLiteral("Down"));
  connect(m_pUp, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(m_pDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDownControl::resizeEvent(QResizeEvent*) {
  // An odd height gives its spare pixel to the lower button: 21 splits into 10 and 11.
  const int half = height() / 2;
  m_pUp->setGeometry(0, 0, width(), half);
  m_pDown->setGeometry(0, half, width(), height() - half);
}

void UpDownControl::SetBuddy(QLineEdit* buddy) {
  // The former edit must lose the filter first, or its arrow keys would go on stepping this
  // control.
  if (m_pBuddy) m_pBuddy->removeEventFilter(this);
  m_pBuddy = buddy;
  if (buddy && (m_style & UDS_ARROWKEYS)) buddy->installEventFilter(this);
}

QLineEdit* UpDownControl::Buddy() const { return qobject_cast<QLineEdit*>(m_pBuddy.data()); }

bool UpDownControl::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && watched == m_pBuddy.data()) {
    auto* key = static_cast<QKeyEvent*>(e);
    // Arrows on the numeric keypad count as plain; with Shift, Ctrl or Alt held, the key goes on
    // to the edit.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      Step(key->key() == Qt::Key_Up ? +1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// The ends may come in either order, which Step reads as the direction of counting. The edit's
// text is not rewritten here; Position clamps it when it is next read.
void UpDownControl::SetRangeValues(int nLower, int nUpper) {
  m_nLower = nLower;
  m_nUpper = nUpper;
  m_nPos = Clamp(m_nPos);
}

int UpDownControl::Clamp(long long n) const {
  const long long lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
  return static_cast<int>(std::clamp(n, lo, hi));
}

int UpDownControl::SetPosition(int nPos) {
  const int previous = Position();
  m_nPos = Clamp(nPos);
  WriteBuddy();
  return previous;
}

// With UDS_SETBUDDYINT the edit's text is the value, so what the user typed counts without any
// notification. In a range of 0..100, text read as 250.7 is cut to 250 and clamped to 100. Text
// that is not a finite number leaves the last stored position in force.
int UpDownControl::Position() const {
  const QLineEdit* buddy = Buddy();
  if (!(m_style & UDS_SETBUDDYINT) || !buddy) return m_nPos;
  double value = 0.0;
  if (!ReadAxisNumber(buddy->text().toStdString(), value) || !std::isfinite(value)) return m_nPos;
  // Beyond the range of long long the clamp's result is the same as at its ends.
  const double limited = std::clamp(std::trunc(value), -9.0e18, 9.0e18);
  return Clamp(static_cast<long long>(limited));
}

void UpDownControl::Step(int nArrow) {
  // In a reversed range such as 100..0 the up arrow counts towards 0, so 40 becomes 39. At either
  // end the clamp holds the value, without wrapping round.
  const int direction = m_nUpper >= m_nLower ? nArrow : -nArrow;
  m_nPos = Clamp(static_cast<long long>(Position()) + direction);
  WriteBuddy();
}

void UpDownControl::WriteBuddy() {
  if (QLineEdit* buddy = Buddy(); buddy && (m_style & UDS_SETBUDDYINT))
    buddy->setText(QString::number(m_nPos));
}

}  // namespace detail

// --- Control objects

namespace {

// A dynamic_cast gives null for a missing widget as well as for one of another kind, so the
// methods below need one test for both.
detail::ProgressControl* Progress(const CWnd* w) {
  return dynamic_cast<detail::ProgressControl*>(w->GetSafeHwnd());
}
detail::UpDownControl* UpDown(const CWnd* w) {
  return dynamic_cast<detail::UpDownControl*>(w->GetSafeHwnd());
}

}  // namespace

// Out of line, where the window's parts are complete types.
CProgressCtrl::CProgressCtrl() = default;
CProgressCtrl::~CProgressCtrl() = default;
CSpinButtonCtrl::CSpinButtonCtrl() = default;
CSpinButtonCtrl::~CSpinButtonCtrl() = default;

void CProgressCtrl::SetRange32(int nLower, int nUpper) {
  if (auto* p = Progress(this)) p->SetRangeValues(nLower, nUpper);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
  const auto* p = Progress(this);
  nLower = p ? p->Lower() : 0;
  nUpper = p ? p->Upper() : 0;
}

int CProgressCtrl::SetPos(int nPos) {
  auto* p = Progress(this);
  return p ? p->SetPosition(nPos) : 0;
}

int CProgressCtrl::GetPos() const {
  const auto* p = Progress(this);
  return p ? p->Position() : 0;
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
  if (auto* u = UpDown(this)) u->SetRangeValues(nLower, nUpper);
}

void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const {
  const auto* u = UpDown(this);
  nLower = u ? u->Lower() : 0;
  nUpper = u ? u->Upper() : 0;
}

int CSpinButtonCtrl::SetPos32(int nPos) {
  auto* u = UpDown(this);
  return u ? u->SetPosition(nPos) : 0;
}

QWidget* CSpinButtonCtrl::GetBuddy() const {
  const auto* u = UpDown(this);
  return u ? u->Buddy() : nullptr;
}

// --- Exchange

bool DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (pDX->Failed()) return false;
  // Only the first exchange attaches the object; later ones find it attached and leave it alone.
  // An id with no control is not a failure: the object stays unattached.
  if (rControl.IsWindow()) return true;
  if (CWnd* item = pDX->m_pDlgWnd->GetDlgItem(nIDC)) {
    rControl.m_hWnd = item->GetSafeHwnd();
    rControl.m_pParentWnd = pDX->m_pDlgWnd;
  }
  return true;
}

// value is the index of the checked button among the group's radio buttons, starting at nIDC: with
// the second of three checked it is 1. Other controls in between are not counted. When saving, no
// checked button or an unknown nIDC gives -1.
bool DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->Failed()) return false;
  CDialog* dlg = pDX->m_pDlgWnd;
  const std::vector<ControlTemplate>& controls = dlg->Template().controls;
  auto it = std::find_if(controls.begin(), controls.end(),
                         [nIDC](const ControlTemplate& c) { return c.id == nIDC; });
  std::vector<QRadioButton*> group;
  for (auto c = it; c != controls.end(); ++c) {
    // The first control is exempt, as it normally carries WS_GROUP itself; the next one that has
    // it begins another group.
    if (c != it && (c->style & WS_GROUP)) break;
    if (c->kind != ControlKind::AutoRadioButton) continue;
    CWnd* item = dlg->GetDlgItem(c->id);
    if (auto* radio = item ? qobject_cast<QRadioButton*>(item->GetSafeHwnd()) : nullptr)
      group.push_back(radio);
  }
  if (pDX->m_bSaveAndValidate) {
    value = -1;
    for (std::size_t i = 0; i < group.size(); ++i)
      if (group[i]->isChecked()) value = static_cast<int>(i);
    return true;
  }
  for (std::size_t i = 0; i < group.size(); ++i) {
    QRadioButton* radio = group[i];
    QButtonGroup* exclusive = radio->group();
    // An exclusive group keeps its checked button; writing none (-1) unchecks it all the same.
    const bool wasExclusive = exclusive && exclusive->exclusive();
    if (wasExclusive) exclusive->setExclusive(false);
    radio->setChecked(static_cast<int>(i) == value);
    if (wasExclusive) exclusive->setExclusive(true);
  }
  return true;
}

}  // namespace plotmeter
