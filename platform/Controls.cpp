// The widgets of a dialog template's controls: push buttons, edits, statics, group boxes, icons;
// the common controls come from CommonControls.cpp.
#include <QApplication>
#include <QFocusEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <climits>
#include <utility>

#include "CommonControlsPrivate.h"
#include "DialogUnits.h"
#include "WinApp.h"
#include "WndPrivate.h"

namespace plotmeter::detail {

// Remembers whether the focus came through the window's activation while IsHeldBack reported that
// window. focusOutEvent consumes the mark, and each new focus overwrites it, so an earlier visit
// leaves nothing behind.
void EditControl::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  m_bHeldBackFocus = e->reason() == Qt::ActiveWindowFocusReason && IsHeldBack(window());
}

void EditControl::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (e->reason() == Qt::PopupFocusReason) return;
  // Only the activation going on to the window in front, while the window is still held back,
  // undoes that focus; any other loss is the user's.
  const bool bFocusCameBackHeldBack = std::exchange(m_bHeldBackFocus, false);
  if (bFocusCameBackHeldBack && e->reason() == Qt::ActiveWindowFocusReason && IsHeldBack(window()))
    return;
  QWidget* taker = QApplication::focusWidget();
  const unsigned boxes = MessageBoxSerial();
  m_pDialog->DispatchControlNotify(m_nID, EN_KILLFOCUS);
  if (e->reason() == Qt::MouseFocusReason && MessageBoxSerial() != boxes)
    if (auto* button = dynamic_cast<ButtonControl*>(taker)) button->DropPressNow();
}

GroupBoxControl::GroupBoxControl(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GroupBoxControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics fm(font());
  const int top = fm.height() / 2;
  const QRect frame(0, top, width() - 2, height() - top - 2);
  const QPalette& pal = palette();
  // Etched: a dark line with a light one beside it.
  p.setPen(pal.color(QPalette::Light));
  p.drawRect(frame.translated(1, 1));
  p.setPen(pal.color(QPalette::Mid));
  p.drawRect(frame);
  if (m_title.isEmpty()) return;
  const int x = fm.averageCharWidth();
  const int w = TextWidth(fm, m_title, false);
  p.fillRect(QRect(x - 2, 0, w + 4, fm.height()), pal.color(QPalette::Window));
  p.setPen(pal.color(QPalette::WindowText));
  p.drawText(QRect(x, 0, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             m_title);
}

ButtonControl::ButtonControl(CDialog* dialog, int id, const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
  connect(this, &QPushButton::clicked, this,
          [dialog, id] { dialog->DispatchControlNotify(id, BN_CLICKED); });
}

void ButtonControl::DropPressNow() {
  m_bDropPress = true;
  // The press that moved the focus is being delivered now; once it has been, presses count.
  QTimer::singleShot(0, this, [this] { m_bDropPress = false; });
}

void ButtonControl::mousePressEvent(QMouseEvent* e) {
  // Swallows one press and clears the mark. Without the base class call the button does not go
  // down, so no BN_CLICKED follows.
  if (m_bDropPress) {
    m_bDropPress = false;
    e->accept();
    return;
  }
  QPushButton::mousePressEvent(e);
}

// Qt delivers the second press of a quick pair as a double click, so the press to drop can arrive
// here instead.
void ButtonControl::mouseDoubleClickEvent(QMouseEvent* e) {
  if (m_bDropPress) {
    m_bDropPress = false;
    e->accept();
    return;
  }
  QPushButton::mouseDoubleClickEvent(e);
}

QWidget* MakeControl(CDialog* dialog, const ControlTemplate& c, QWidget* parent) {
  const QString text = QString::fromStdString(c.text);
  switch (c.kind) {
    case ControlKind::DefPushButton:
    case ControlKind::PushButton: {
      auto* b = new ButtonControl(dialog, c.id, text, parent);
      b->setAutoDefault(true);
      b->setDefault(c.kind == ControlKind::DefPushButton);
      // Without WS_TABSTOP the button still takes the focus by mouse but is left out of the Tab
      // order.
      b->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
      return b;
    }
    case ControlKind::GroupBox:
      return new GroupBoxControl(text, parent);
    case ControlKind::LText: {
      auto* l = new QLabel(parent);
      // Keeps text that looks like markup from being shown as rich text.
      l->setTextFormat(Qt::PlainText);
      l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      l->setText(text);
      l->setFocusPolicy(Qt::NoFocus);
      return l;
    }
    case ControlKind::EditText: {
      auto* e = new EditControl(dialog, c.id, parent);
      e->setFrame((c.style & WS_BORDER) != 0);
      e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      // Lifts QLineEdit's default limit of 32767 characters.
      e->setMaxLength(INT_MAX);
      e->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
      return e;
    }
    case ControlKind::Icon: {
      auto* l = new QLabel(parent);
      l->setFocusPolicy(Qt::NoFocus);
      if (c.icon) l->setPixmap(c.icon()->pixmap(32, 32));
      return l;
    }
    case ControlKind::AutoRadioButton:
    case ControlKind::UpDown:
    case ControlKind::Progress:
      return MakeCommonControl(c, parent);
  }
  return nullptr;
}

}  // namespace plotmeter::detail
