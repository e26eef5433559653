#include "GuiTest.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <cstring>

#if defined(PLOTMETER_HAVE_XCB)
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include "PointerEcho.h"

namespace plotmeter::test {

namespace {

#if defined(PLOTMETER_HAVE_XCB)
// Null when Qt runs on another platform plugin, such as offscreen; callers then fall back to what
// the toolkit does itself.
xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}
#endif

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // not locals of SetUp.
    static int argc = 1;
    static char name[] = "gui_test";
    static char* argv[] = {name, nullptr};
    // If an application already exists, m_app stays null and TearDown deletes nothing that belongs
    // to someone else.
    if (!QApplication::instance()) m_app = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete m_app;
    m_app = nullptr;
  }

 private:
  QApplication* m_app = nullptr;
};

// Runs during static initialization, before main; googletest takes ownership of the environment
// and calls SetUp once the tests start.
[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

ModalAnswerer::ModalAnswerer(std::vector<QString> fileNames) : m_fileNames(std::move(fileNames)) {
  m_timer.setInterval(5);
  QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
  m_timer.start();
}

ModalAnswerer::~ModalAnswerer() {
  // Stopped first, so that the processEvents below cannot let Poll answer a box that is to be
  // reported as left open.
  m_timer.stop();
  // A box left open would block the next test: close whatever is still up.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    ADD_FAILURE() << "a modal window was still open: " << modal->windowTitle().toStdString();
    modal->close();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    QCoreApplication::processEvents();
    // A window that survives both close and reject would keep this loop going forever, so give up
    // on it.
    if (QApplication::activeModalWidget() == modal) break;
  }
}

std::vector<std::string> ModalAnswerer::Messages() const {
  std::vector<std::string> out;
  for (const ModalSeen& s : m_seen)
    if (s.kind == "message") out.push_back((s.title + "|" + s.text).toStdString());
  return out;
}

void ModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return;
  // The box a slow load shows (CLoadWait::kBoxName) asks nothing: it goes when the load ends,
  // and rejecting it would cancel the load a test waits for.
  if (modal->objectName() == QLatin1String("plotmeter-load-wait")) return;
  for (const QPointer<QWidget>& done : m_answered)
    if (done == modal) return;
  m_answered.emplace_back(modal);
  ModalSeen seen;
  seen.title = modal->windowTitle();
  if (const QWidget* owner = modal->parentWidget()) seen.owner = owner->window()->windowTitle();
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen.kind = "message";
    seen.text = box->text();
    seen.icon = box->icon();
    m_seen.push_back(seen);
    if (onMessage) onMessage();
    const auto buttons = box->buttons();
    if (answerNo && box->button(QMessageBox::No))
      box->button(QMessageBox::No)->click();
    else if (!buttons.isEmpty())
      buttons.front()->click();
    else
      box->reject();
    return;
  }
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    seen.kind = "file";
    m_seen.push_back(seen);
    if (m_fileNames.empty()) {
      dialog->reject();
      return;
    }
    const QString name = m_fileNames.front();
    m_fileNames.erase(m_fileNames.begin());
    if (!AnswerFileDialog(dialog, name)) {
      ADD_FAILURE() << "the file dialog did not take the name " << name.toStdString();
      dialog->reject();
    }
    return;
  }
  seen.kind = QString::fromLatin1(modal->metaObject()->className());
  m_seen.push_back(seen);
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->reject();
  else
    modal->close();
}

bool AnswerFileDialog(QFileDialog* dialog, const QString& path) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!edit) return false;
  // As typed into the name field, whatever has the focus: a name typed there counts only while
  // no file of the list is selected (the dialog selects the name it was opened with).
  for (auto* view : dialog->findChildren<QAbstractItemView*>())
    if (view->selectionModel()) view->selectionModel()->clearSelection();
  edit->setText(path);
  // The dialog adds its default suffix to a name without one, as it does for a typed name.
  QString expected = path;
  // With the default suffix "png", "plot" is expected back as "plot.png", while "plot.v2" has a
  // dot and stays as it is, as does an existing directory.
  if (!dialog->defaultSuffix().isEmpty() && !QFileInfo(path).fileName().contains('.') &&
      !QFileInfo(path).isDir())
    expected += '.' + dialog->defaultSuffix();
  if (dialog->selectedFiles() != QStringList{expected}) return false;
  // accept() is protected in QFileDialog but is a slot, so it can be called by name. The direct
  // connection runs it before the visibility check, which tells whether the dialog closed.
  QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
  return !dialog->isVisible();
}

bool SendDrop(QWidget* window, const QMimeData& mime) {
  const QPointF at = QRectF(window->rect()).center();
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
  QCoreApplication::processEvents();
  // Reports the answer to the enter event only; whether the drop itself was accepted is not
  // returned.
  return enter.isAccepted();
}

bool SendFileDrop(QWidget* window, const QStringList& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& path : paths) urls.push_back(QUrl::fromLocalFile(path));
  mime.setUrls(urls);
  return SendDrop(window, mime);
}

void RequestActivation(QWidget* window) {
#if defined(PLOTMETER_HAVE_XCB)
  if (xcb_connection_t* c = X11Connection()) {
    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (atom) {
      xcb_client_message_event_t message = {};
      message.response_type = XCB_CLIENT_MESSAGE;
      message.format = 32;
      message.window = static_cast<xcb_window_t>(window->winId());
      message.type = atom->atom;
      message.data.data32[0] = 2;  // from the user, through a pager
      message.data.data32[1] = XCB_CURRENT_TIME;
      free(atom);
      const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
      // Sent to the root window with the substructure masks, which is where a window manager
      // listens; the window meant is named inside the message.
      xcb_send_event(c, 0, root,
                     XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&message));
      // xcb buffers requests, and nothing here waits for a reply that would push this one out.
      xcb_flush(c);
      return;
    }
  }
#endif
  window->activateWindow();
}

void TakeWindowSystemEvents() {
#if defined(PLOTMETER_HAVE_XCB)
  if (xcb_connection_t* c = X11Connection())
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
#endif
  QCoreApplication::processEvents();
}

namespace {

// The client size the window system holds for the top-level `window`: on an X server, asked of
// the server, which has it once the window manager has carried out every request so far.
QSize HeldSize(QWidget* window) {
#if defined(PLOTMETER_HAVE_XCB)
  if (xcb_connection_t* c = X11Connection()) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(
        c, xcb_get_geometry(c, static_cast<xcb_window_t>(window->winId())), nullptr);
    // The invalid size matches no real widget size, so the callers keep waiting.
    if (!g) return QSize();
    const QSize device(g->width, g->height);
    free(g);
    // The server counts device pixels, widgets count logical ones: 1200 x 800 at a ratio of 1.5
    // gives 800 x 533.
    return (QSizeF(device) / window->devicePixelRatioF()).toSize();
  }
#endif
  return window->size();
}

}  // namespace

bool SettleSize(QWidget* window) {
  return QTest::qWaitFor(
      [window] {
        TakeWindowSystemEvents();
        return HeldSize(window) == window->size();
      },
      test::kWindowSystemWait);
}

namespace {

// Asks the window manager to take the window out of a maximized state. KWin maximizes a window
// that opens as tall (or as wide) as the work area, as the graph window does, in that direction,
// and keeps its size then; a user gives such a window a size of its own by restoring it first.
void Unmaximize(QWidget* window) {
#if defined(PLOTMETER_HAVE_XCB)
  xcb_connection_t* c = X11Connection();
  if (!c) return;
  const auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return a;
  };
  xcb_client_message_event_t message = {};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window->winId());
  message.type = atom("_NET_WM_STATE");
  message.data.data32[0] = 0;  // remove
  message.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
  message.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  message.data.data32[3] = 2;  // from the user, through a pager
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_send_event(c, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
#else
  (void)window;
#endif
}

}  // namespace

bool Resize(QWidget* window, QSize size) {
  // The server passes the requests of one connection on in order: the window manager restores
  // the window before it takes the new size.
  Unmaximize(window);
  window->resize(size);
  return QTest::qWaitFor(
      [&] {
        TakeWindowSystemEvents();
        return HeldSize(window) == size && window->size() == size;
      },
      test::kWindowSystemWait);
}

bool FramedByWindowManager(QWidget* window) {
  if (window->frameGeometry() != window->geometry()) return true;
#if defined(PLOTMETER_HAVE_XCB)
  // A window manager that draws no frames (KWin without a decoration) tells empty ones.
  if (xcb_connection_t* c = X11Connection()) {
    const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom) return false;
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, static_cast<xcb_window_t>(window->winId()),
                                                atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr);
    free(atom);
    const bool told = p && xcb_get_property_value_length(p) == 16;
    free(p);
    return told;
  }
#endif
  return false;
}

bool Activate(QWidget* window) {
  RequestActivation(window->window());
  return WaitUntilActive(window);
}

bool WaitUntilActive(QWidget* window) {
  return QTest::qWaitFor([window] { return QApplication::activeWindow() == window->window(); },
                         test::kWindowSystemWait);
}

namespace {

// The moves the window system reports for the pointer positions MovePointer set, which the
// widgets have had already, dropped for the whole application.
detail::PointerEcho& PointerEchoes() {
  static QPointer<detail::PointerEcho> echoes;
  // Should the object be deleted, the QPointer reads null and the next call makes a new one.
  if (!echoes) echoes = new detail::PointerEcho(QCoreApplication::instance());
  return *echoes;
}

}  // namespace

void MovePointer(QWidget* widget, QPoint pos) {
  // A user's move comes to a program that waits for input: what it has posted has run.
  QCoreApplication::processEvents();
  const QPoint global = widget->mapToGlobal(pos);
  // Setting the pointer where it already is brings no report, so none is announced. Otherwise
  // Expect comes before setPos, so the report cannot arrive unannounced.
  if (QCursor::pos() != global) {
    PointerEchoes().Expect(global);
    QCursor::setPos(global);
  }
  // childAt gives the innermost visible child under the point, or null where there is none; the
  // position is then mapped into that widget's coordinates.
  QWidget* target = widget->childAt(pos);
  if (!target) target = widget;
  QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(QPointF(global)), QPointF(global),
                   Qt::NoButton, QGuiApplication::mouseButtons(),
                   QGuiApplication::keyboardModifiers());
  QApplication::sendEvent(target, &move);
  QCoreApplication::processEvents();
}

bool RunPostedEvents() {
  // A zero timer fires once the posted events before it have been delivered.
  bool ran = false;
  QTimer::singleShot(0, [&ran] { ran = true; });
  return QTest::qWaitFor([&ran] { return ran; }, test::kWindowSystemWait);
}

int VisibleTopLevelCount() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) ++n;
  return n;
}

QList<QAction*> MenuItems(QWidget* window, const QString& title) {
  if (const auto* bar = window ? window->findChild<QMenuBar*>() : nullptr)
    for (QAction* popup : bar->actions())
      if (popup->menu() && popup->text() == title) return popup->menu()->actions();
  return {};
}

QString ExecutableBaseName() {
  // Drops only the last extension: "plot.meter.exe" gives "plot.meter".
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace plotmeter::test
