// Support for the GUI suites: one QApplication per test program (offscreen), and an answerer
// for the modal boxes that the code under test opens and runs in nested event loops.
#pragma once

#include <QAction>
#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "BmpWriter.h"  // the suites write their pictures with test::WriteBmp24

namespace plotmeter::test {

// How long a test waits for the window system (a window exposed, framed, resized or made
// active; a repaint): long enough for a loaded or slow machine, while a freeze still ends at the
// test's own timeout.
inline constexpr int kWindowSystemWait = 30000;

// What a modal box showed when it was answered.
struct ModalSeen {
  QString kind;   // "message", "file" or the widget's class name
  QString title;  // window title
  QString text;   // a message box's text
  int icon = -1;  // a message box's QMessageBox::Icon
  QString owner;  // the title of the window that owns it, empty for none
};

// Answers every modal box that opens while the object lives: a message box with its first
// button (OK), a file dialog with the next name from `fileNames` (typed into its name field and
// confirmed) or, when there is none left, by cancelling it. Anything else is rejected. Boxes are
// answered from a timer, so the code that opened them runs on as it would for a user.
class ModalAnswerer {
 public:
  explicit ModalAnswerer(std::vector<QString> fileNames = {});
  ~ModalAnswerer();
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;

  // Runs as each message box is seen, before it is answered: for looking at the state behind it.
  std::function<void()> onMessage;
  // A box with a No button is answered No instead.
  bool answerNo = false;

  const std::vector<ModalSeen>& Seen() const { return m_seen; }
  std::size_t Count() const { return m_seen.size(); }
  // The message boxes seen, as "caption|text" strings, in order.
  std::vector<std::string> Messages() const;

 private:
  void Poll();

  QTimer m_timer;
  std::vector<QString> m_fileNames;
  std::vector<ModalSeen> m_seen;
  std::vector<QPointer<QWidget>> m_answered;
};

// Answers an open file dialog with `path`, as a name typed into its name field and confirmed,
// whichever of its widgets has the focus. Returns whether the dialog took exactly that file.
bool AnswerFileDialog(QFileDialog* dialog, const QString& path);

// Drags `mime` over the middle of `window` and drops it there, as the window system delivers a
// drop from another program, then runs the events the drop posted. Returns whether the window
// took the drag.
bool SendDrop(QWidget* window, const QMimeData& mime);
// The same with the local files at `paths`.
bool SendFileDrop(QWidget* window, const QStringList& paths);

// Waits until `window` is the active window, as a window manager makes it in its own time after
// being asked. (QTest::qWaitForWindowActive also counts an owned window as active while its owner
// is, and the keyboard is not in it then.) Returns whether it became active before the deadline.
bool WaitUntilActive(QWidget* window);
// Asks for `window`'s window to become the active window as a user's click on it does: on an X
// server the window manager is asked, as a pager or taskbar asks it for the user (the toolkit's
// own request for an owner of the window that has the focus sets the focus directly, with the time
// of the last event it saw, which the server may refuse); offscreen the toolkit does it.
void RequestActivation(QWidget* window);
// Whether the window manager has framed the top-level `window`: its frame differs from its client
// area, or, for a window manager that draws no frames, it has told the window's (empty) frame.
bool FramedByWindowManager(QWidget* window);
// RequestActivation, then WaitUntilActive.
bool Activate(QWidget* window);
// Gives the top-level `window` (restored first, if the window manager has maximized it) a client
// area of `size` and waits until the window system holds
// that size and the widget has taken in every earlier answer. Returns whether it got there.
bool Resize(QWidget* window, QSize size);
// Waits until the top-level `window` has taken in every answer of the window system to the sizes
// asked for so far and has the size the window system holds (which may differ from the last one
// asked for, below a minimum size). Returns whether it got there.
bool SettleSize(QWidget* window);
// Takes in what the window system has sent so far: on an X server, a round trip makes sure that
// every event it sent before has arrived.
void TakeWindowSystemEvents();

// Moves the pointer to `pos` in `widget` and delivers the move there at once, as QTest delivers
// its clicks. (QTest::mouseMove only moves the system's pointer: on a real X server the move then
// comes back some time later, merged with the next one, or not at all.) The system's own report
// of the move is dropped when it comes.
void MovePointer(QWidget* widget, QPoint pos);

// Returns once the events posted so far have run, the ones they post at once included: for
// checking that something did not happen, after everything that could have made it happen.
bool RunPostedEvents();

// The number of top-level widgets that are visible.
int VisibleTopLevelCount();

// The items of the menu titled `title` (with its mnemonic, such as "&Help") in `window`'s menu
// bar; none when it has no such menu.
QList<QAction*> MenuItems(QWidget* window, const QString& title);

// The application's name as the executable gives it: its file name without the extension.
QString ExecutableBaseName();

}  // namespace plotmeter::test
