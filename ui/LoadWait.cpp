#include "LoadWait.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "PictureLoading.h"
#include "WinApp.h"
#include "Wnd.h"

namespace plotmeter {

namespace {

// The events of the user's hands, and the window system's request to close a window.
bool IsUserInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

class CProgramLoader final : public IPictureLoader {
 public:
  DecodedPicture Load(const std::string& path, ILoadQuestions& questions) override {
    CLoadWait wait(QApplication::applicationDisplayName());
    return LoadProgramPicture(path, questions, wait);
  }
};

}  // namespace

IPictureLoader& ProgramPictureLoader() {
  static CProgramLoader loader;
  return loader;
}

// The window a box of the load stands over: the main window, else the active one.
QWidget* DefaultOwner() {
  if (CWnd* main = AfxGetMainWnd())
    if (QWidget* w = main->GetSafeHwnd(); w && w->isVisible()) return w;
  return QApplication::activeWindow();
}

CLoadWait::CLoadWait(const QString& caption, QWidget* owner)
    : m_caption(caption), m_owner(owner ? owner : DefaultOwner()) {
  m_clock.start();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (m_owner) {
    m_ownerDescription = m_owner->accessibleDescription();
    m_owner->setAccessibleDescription(QString::fromLatin1(kBusyDescription));
  }
}

CLoadWait::~CLoadWait() {
  QApplication::restoreOverrideCursor();
  if (m_owner) m_owner->setAccessibleDescription(m_ownerDescription);
  // The window that was active before the box showed is active again, whatever the window
  // manager would choose once the box goes.
  const bool boxActive = m_box && m_box->isActiveWindow();
  delete m_box;
  if (boxActive && m_previous) m_previous->activateWindow();
}

bool CLoadWait::WaitReadable(int fd) {
  if (m_cancelled) return false;
  QEventLoop loop;
  QSocketNotifier notifier(fd, QSocketNotifier::Read);
  connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
  QTimer boxTimer;
  boxTimer.setSingleShot(true);
  connect(&boxTimer, &QTimer::timeout, this, [this, &loop] {
    ShowBox();
    connect(m_box, &QProgressDialog::canceled, &loop, &QEventLoop::quit, Qt::UniqueConnection);
  });
  if (m_box)
    connect(m_box, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
  else
    boxTimer.start(std::max<qint64>(0, kBoxDelayMs - m_clock.elapsed()));
  // Every event is handled meanwhile, so that input given now is dropped here rather than left
  // queued to act once the load is over.
  qApp->installEventFilter(this);
  m_waiting = true;
  loop.exec();
  m_waiting = false;
  qApp->removeEventFilter(this);
  return !m_cancelled;
}

void CLoadWait::ShowBox() {
  if (m_box) return;
  m_previous = QApplication::activeWindow();
  m_box = new QProgressDialog(QApplication::translate("CLoadWait", "Reading the picture..."),
                              QApplication::translate("CLoadWait", "Cancel"), 0, 0, m_owner);
  m_box->setObjectName(QLatin1String(kBoxName));
  m_box->setWindowTitle(m_caption);
  m_box->setWindowModality(Qt::ApplicationModal);
  m_box->setAutoReset(false);
  m_box->setAutoClose(false);
  m_box->setMinimumDuration(0);
  // A bar of its own, set directly: the box's setValue handles events when it is modal, which
  // would let input through between two waits.
  m_bar = new QProgressBar(m_box);
  m_box->setBar(m_bar);
  m_bar->setRange(0, 0);  // busy
  ShowRows();
  // Cancel, the window's close button and Esc (which rejects the box) all cancel.
  connect(m_box, &QProgressDialog::canceled, this, [this] { m_cancelled = true; });
  connect(m_box, &QDialog::rejected, this, [this] {
    m_cancelled = true;
    emit m_box->canceled();
  });
  m_box->show();
}

void CLoadWait::RowsDecoded(int rows, int of) {
  m_rows = rows;
  m_of = of;
  ShowRows();
}

void CLoadWait::ShowRows() {
  if (!m_bar || m_of < 1) return;
  m_bar->setRange(0, m_of);
  m_bar->setValue(m_rows);
}

bool CLoadWait::eventFilter(QObject* watched, QEvent* event) {
  if (!m_waiting) return false;
  // The box takes its own input: its Cancel and Esc. Keys typed into it stay keys, not the
  // shortcuts of the windows behind it (whose Esc would be dropped below).
  if (m_box && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == m_box || m_box->isAncestorOf(widget)) {
      if (event->type() != QEvent::ShortcutOverride) return false;
      event->accept();
      return true;
    }
  }
  if (!IsUserInput(event)) return false;
  if (m_box && watched->isWindowType()) {
    // The box's own window (QWindow) passes its events on to the box.
    if (m_box->windowHandle() == watched) return false;
  }
  event->ignore();
  return true;
}

}  // namespace plotmeter
