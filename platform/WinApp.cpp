#include "WinApp.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(PLOTMETER_HAVE_XCB)
#include <xcb/xcb.h>
#endif

#include "SessionPlatform.h"
#include "Wnd.h"
#include "WndPrivate.h"

namespace plotmeter {

struct CursorObject {
  Qt::CursorShape shape;
};

namespace {

// Blocks of a mebibyte or more (stretched copies, screen surfaces, the rotation's scratch bands,
// file buffers) come straight from the system and go back to it when freed. Left to itself,
// glibc raises that threshold to the size of the largest block freed so far, so that later
// blocks of a few megabytes stay in its heaps once freed, and resident memory grows with every
// picture opened, turned and shown at a new size.
void GiveLargeBlocksBack() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

const CursorObject kArrow{Qt::ArrowCursor};
const CursorObject kCross{Qt::CrossCursor};
const CursorObject kWait{Qt::WaitCursor};

unsigned g_messageBoxes = 0;
CWinApp* g_app = nullptr;

}  // namespace

HCURSOR LoadStandardCursor(int nIDCursor) {
  switch (nIDCursor) {
    case IDC_ARROW:
      return &kArrow;
    case IDC_CROSS:
      return &kCross;
    case IDC_WAIT:
      return &kWait;
    default:
      return nullptr;
  }
}

HCURSOR SetCursor(HCURSOR hCursor) {
  QWidget* w = detail::MouseWindow();
  HCURSOR old = GetCursor();
  if (hCursor && w &&
      (!w->testAttribute(Qt::WA_SetCursor) || w->cursor().shape() != hCursor->shape))
    w->setCursor(hCursor->shape);
  return old;
}

HCURSOR GetCursor() {
  QWidget* w = detail::MouseWindow();
  if (!w) return nullptr;
  switch (w->cursor().shape()) {
    case Qt::CrossCursor:
      return &kCross;
    case Qt::WaitCursor:
      return &kWait;
    default:
      return &kArrow;
  }
}

CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
CWaitCursor::~CWaitCursor() { QApplication::restoreOverrideCursor(); }

namespace {

// The window that takes the activation once a modal window owned by `owner` has closed.
QWidget* NextActive(QWidget* owner, QWidget* previouslyActive) {
  QWidget* next = owner ? owner->window() : previouslyActive;
  // A window that one of our dialogs holds back is disabled for the user and cannot take the
  // activation (nor give its focus back to one of its edits): the dialog in front of it takes it.
  // Each step goes to a window not met before, so the walk ends.
  std::vector<const QWidget*> met;
  while (next && std::find(met.begin(), met.end(), next) == met.end()) {
    met.push_back(next);
    QWidget* front = detail::DialogHoldingBack(next);
    if (!front) break;
    next = front;
  }
  return next;
}

// Whether a modal window of the toolkit other than `closing` and `next` is open.
bool AnotherModalOpen(const QWidget* closing, const QWidget* next) {
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w != closing && w != next && w->isModal() && w->isVisible()) return true;
  return false;
}

// Gives the keyboard to `next` while `closing`, the active window, is still on the screen. An X
// window manager that sees the focused window go gives the focus to a window of its choosing
// (openbox: the one focused before, or the owner of a modal box, which it puts right behind the
// box), which need not be `next`: that window would be active for a moment before ours, and an
// edit of it would lose the focus (and tell its dialog so) a second time, where a desktop that
// activates the next window straight away never gives it the focus. The server takes the
// requests of one connection in order: the focus moves before the window goes, and nothing
// falls back.
void FocusNextBeforeClosing(const QWidget* closing, QWidget* next) {
#if defined(PLOTMETER_HAVE_XCB)
  if (!next || next == closing || !next->isVisible() || next->isMinimized() ||
      !next->windowHandle())
    return;
  if (QApplication::activeWindow() != closing || AnotherModalOpen(closing, next)) return;
  const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT,
                      static_cast<xcb_window_t>(next->windowHandle()->winId()), XCB_CURRENT_TIME);
#else
  (void)closing;
  (void)next;
#endif
}

// A message box that hands the keyboard on to the window that takes the activation after it
// before it leaves the screen: the modal window that was open before it, while that one stays
// open (it holds back every other window), otherwise its owner's window.
class MessageBox : public QMessageBox {
 public:
  MessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons,
             QWidget* owner, QWidget* previouslyActive)
      : QMessageBox(icon, caption, text, buttons, owner),
        m_owner(owner),
        m_previouslyActive(previouslyActive),
        m_previousModal(QApplication::activeModalWidget()) {}

  void setVisible(bool visible) override {
    if (!visible && isVisible())
      FocusNextBeforeClosing(this, m_previousModal && m_previousModal->isVisible()
                                       ? m_previousModal.data()
                                       : NextActive(m_owner.data(), m_previouslyActive.data()));
    QMessageBox::setVisible(visible);
  }

 private:
  const QPointer<QWidget> m_owner;
  const QPointer<QWidget> m_previouslyActive;
  const QPointer<QWidget> m_previousModal;
};

}  // namespace

void ReactivateAfterModal(QWidget* owner, QWidget* previouslyActive) {
  QWidget* next = NextActive(owner, previouslyActive);
  // A modal window of the toolkit still open keeps the activation; it gives it back itself.
  if (next && next->isVisible() && !detail::IsHeldBackByModal(next)) next->activateWindow();
}

int ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type) {
  const QPointer<QWidget> owning(owner);
  const QPointer<QWidget> active(QApplication::activeWindow());
  const QMessageBox::Icon icon =
      (type & 0xF0) == MB_ICONEXCLAMATION ? QMessageBox::Warning : QMessageBox::NoIcon;
  const bool yesNo = (type & 0x0F) == MB_YESNO;
  MessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                 yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner,
                 active.data());
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  ++g_messageBoxes;
  const int answer = box.exec();
  ReactivateAfterModal(owning.data(), active.data());
  if (yesNo) return answer == QMessageBox::Yes ? IDYES : IDNO;
  return IDOK;
}

unsigned MessageBoxSerial() { return g_messageBoxes; }

CRect GetWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return CRect();
  const QRect r = screen->availableGeometry();
  return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

CWinApp::CWinApp() {
  if (g_app) return;
  g_app = this;
  GiveLargeBlocksBack();
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

bool CWinApp::InitInstance() { return true; }

bool CWinApp::OnCommand(int nID) {
  if (nID != ID_HELP) return false;
  OnHelp();
  return true;
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

std::string AfxGetAppName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

void AfxEnableControlContainer() {}

bool Enable3dControlsStatic() { return true; }

int AfxWinMain(int argc, char** argv) {
  const std::string platform = ChooseToolkitPlatform(ReadSessionEnvironment(argc, argv));
  if (!platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
  QApplication application(argc, argv);
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  // The toolkit's name of the application is the program's whatever name started it (the
  // command `plotmeter` is a link): the class of the windows on X11, which desktops group by.
  QCoreApplication::setApplicationName(QString::fromStdString(AfxGetAppName()));
  // The application object decides when the program ends, not the last window's closing.
  QApplication::setQuitOnLastWindowClosed(false);
  // An InitInstance that returns true hands the program to the toolkit's own event loop.
  if (app->InitInstance()) return QApplication::exec();
  return 0;
}

}  // namespace plotmeter
