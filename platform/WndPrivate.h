// The Qt widgets behind CDialog and its controls. Not part of the layer's interface.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "Dialog.h"

namespace plotmeter::detail {

// The widget of template control `c` in dialog `dialog`, a child of `parent`; null for a kind
// that has none.
QWidget* MakeControl(CDialog* dialog, const ControlTemplate& c, QWidget* parent);

// Whether a modal window holds back the input of `window` or of a window that owns it: a modal
// window of the toolkit other than one of these and not owned by `window`, or a dialog that
// blocks its owner alone (see CDialog::BlockOwnerOnly) on one of them.
bool IsHeldBack(const QWidget* window);
// Whether the toolkit's modal window (other than `window` or one that `window` owns) holds back
// `window`.
bool IsHeldBackByModal(const QWidget* window);
// The dialog that holds back the input of `window` itself (see CDialog::BlockOwnerOnly), the
// newest if several do, or null.
QWidget* DialogHoldingBack(const QWidget* window);

// The window that last had a pointer message; SetCursor acts on it.
QWidget* MouseWindow();
void SetMouseWindow(QWidget* w);

// The top-level widget of a CDialog. Routes keys, the frame's close, pointer, size and paint
// events to the dialog object's handlers, and keeps the event being handled for Default().
class DialogWindow : public QDialog {
 public:
  DialogWindow(CDialog* owner, QWidget* parent, Qt::WindowFlags flags);
  ~DialogWindow() override;

  void Detach() { m_pOwner = nullptr; }
  QWidget* Client() const { return m_pClient; }
  void SetClient(QWidget* client) { m_pClient = client; }

  // The default handling of the event being dispatched (see CWnd::Default).
  bool CallDefault();

  // The window's frame, as far as the window system has told it (none where there is no window
  // manager); before the window is made, its owner's frame.
  QMargins Frame() const;
  // Puts the frame's top-left corner at `frame`'s and, unless the window is fixed in size, gives
  // the frame `frame`'s size; placed again once the window system tells the frame, unless the
  // window has been resized meanwhile.
  void PlaceFrame(const QRect& frame);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  enum class Dispatch { None, Press, Move, SetCursor, Resize, Key };
  class Current;

  void Press(QMouseEvent* e);
  // Places the frame again and tells the dialog when the frame is not the one last seen.
  void CheckFrame();
  // The local files a drop carries, as OnDropFiles takes them; none when the window does not
  // take this drop now.
  std::vector<std::string> DroppedFiles(const QDropEvent* e) const;

  CDialog* m_pOwner;
  QWidget* m_pClient = this;
  QEvent* m_pEvent = nullptr;
  Dispatch m_kind = Dispatch::None;
  QMargins m_frame;               // the frame last seen
  std::optional<QRect> m_placed;  // where PlaceFrame put the frame, until the window is framed
  QSize m_placedSize;             // the size PlaceFrame gave the client area
};

// A single-line edit that tells its dialog when it loses the keyboard focus (EN_KILLFOCUS), once
// its own focus handling is done. Dialogs check what was typed there (the main window's axis
// edits run the field exchange, which may raise the notice of a refused number), so the rule is
// that of a user leaving the edit:
// - Focus lent to a popup (a menu) tells nothing: the edit keeps the keyboard and gets the focus
//   back when the popup closes.
// - When the focus came back with the activation of a window that one of our dialogs holds
//   back, the next loss tells nothing if it comes from the activation going on to the window in
//   front while the window is still held back: a window manager may activate such a window when
//   a box over it closes, though the user cannot, and the focus leaves again at once. A loss of
//   any other kind, or after the hold ended, is the user's and tells.
// - Every other loss tells the dialog. When the dialog's handler raised a message box and a mouse
//   press on a push button took the focus, that press is dropped (ButtonControl::DropPressNow):
//   the box took the pointer away in the middle of the click, so a refused axis value does not
//   also open a picture or end the program. The next press is a click again.
class EditControl : public QLineEdit {
 public:
  EditControl(CDialog* dialog, int id, QWidget* parent)
      : QLineEdit(parent), m_pDialog(dialog), m_nID(id) {}

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  CDialog* m_pDialog;
  int m_nID;
  bool m_bHeldBackFocus = false;  // the focus came back with a held-back window's activation
};

// A push button that sends BN_CLICKED to its dialog.
class ButtonControl : public QPushButton {
 public:
  ButtonControl(CDialog* dialog, int id, const QString& text, QWidget* parent);

  // Drops the press being delivered now, which took the focus from an edit whose kill-focus
  // handler raised a message box (see EditControl); a later press is a new click.
  void DropPressNow();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  bool m_bDropPress = false;
};

// A group box as dialogs draw one: an etched frame whose top line runs through the middle of the
// title, which sits near the left end of that line. It takes no input.
class GroupBoxControl : public QWidget {
 public:
  GroupBoxControl(const QString& title, QWidget* parent);
  QString Title() const { return m_title; }
  void SetTitle(const QString& title) {
    m_title = title;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString m_title;
};

}  // namespace plotmeter::detail
