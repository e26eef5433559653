// Windows over Qt widgets. A CWnd object stands for one window, which it may outlive: the object
// exists before its window is created and after it has gone, as a member of another object.
// Handlers are virtual members with the conventional names, and every "default processing" step
// is the Qt widget's own handling of the event being dispatched. Dialogs, which build their
// windows from templates, are in Dialog.h.
//
// Coordinates: client pixels of the window, origin top-left, y downward; window rectangles are
// in screen pixels with the frame included.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "MemoryProbe.h"
#include "WinApp.h"
#include "WinTypes.h"

class QAction;
class QEvent;

namespace plotmeter {

class CDataExchange;
class CScreenSurface;
class CPaintDC;
class CClientDC;
namespace detail {
class DialogWindow;
class EditControl;
class ButtonControl;
}  // namespace detail

class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The window, or null before it is created and after it is gone.
  QWidget* GetSafeHwnd() const { return m_hWnd.data(); }
  bool IsWindow() const { return !m_hWnd.isNull(); }

  // The owner object given when the window was created (for a control: its dialog).
  CWnd* GetParent() const { return m_pParentWnd; }

  // The item of the window's menu bar that sends command nID, or null. Choosing a checkable item
  // leaves its check mark as it is: only the program's setChecked changes it.
  QAction* MenuItem(int nID) const;

  // A message box owned by this window; returns IDOK, or for MB_YESNO IDYES or IDNO (closed
  // without an answer: IDNO). `type` is MB_OK or MB_YESNO, optionally with MB_ICONEXCLAMATION.
  int MessageBox(const std::string& text, const std::string& caption, UINT type = MB_OK);

  // Places the window: for a top-level window x, y, width and height are its screen rectangle
  // with the frame, for a control its rectangle in its parent's client area.
  void MoveWindow(int x, int y, int nWidth, int nHeight, bool bRepaint = true);
  void MoveWindow(const CRect& rect, bool bRepaint = true) {
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), bRepaint);
  }
  // SW_SHOW or SW_HIDE; returns whether the window was visible before.
  bool ShowWindow(int nCmdShow);
  bool IsWindowVisible() const;
  void GetWindowRect(CRect* rect) const;
  void GetClientRect(CRect* rect) const;

  // Marks the whole client area (the only form used) for repainting through OnPaint; with
  // bErase the background is cleared first. The repaint comes later, as an event.
  void InvalidateRect(const CRect* rect, bool bErase = true);
  void Invalidate(bool bErase = true) { InvalidateRect(nullptr, bErase); }
  // Carries out a pending repaint now.
  void UpdateWindow();

  void SetFocus();
  std::string GetWindowText() const;
  void SetWindowText(const std::string& text);
  // Selects characters nStart to nEnd of an edit; nEnd -1 selects to the end.
  void SetSel(int nStart, int nEnd);

  // Lets a dialog's window take files dropped onto it, its controls included: a drop that
  // carries local files reaches OnDropFiles once the drop is over. Drops without a local file
  // are refused, and so is every drop while a modal window holds back this window or a window
  // that owns it.
  void DragAcceptFiles(bool bAccept = true);

  // The pixels of the client area as drawn, for windows that draw through device contexts;
  // null for the others and while there is no window.
  const CScreenSurface* GetScreenSurface() const { return m_pSurface.get(); }

  // --- Messages. Each handler's default (the base implementation) is Default().
  virtual void OnPaint();
  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  virtual void OnRButtonDown(UINT nFlags, CPoint point);
  virtual void OnMouseMove(UINT nFlags, CPoint point);
  virtual void OnSize(UINT nType, int cx, int cy);
  // The window system has told the window's frame, or a new one: window rectangles read before
  // were of the client area alone where the frame was not known yet. The base does nothing.
  virtual void OnFrameChanged();
  // Asked ahead of every pointer move over the client area; true keeps the cursor as it is,
  // false lets the window set its class cursor (the arrow).
  virtual bool OnSetCursor();
  // A key with a virtual-key code (see Input.h) pressed while the window has the keyboard and
  // no control of it takes the key; nFlags has KF_REPEAT for an auto-repeat. Enter, Esc and F1
  // are the dialog's own and do not arrive here.
  virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // The local files of a drop (see DragAcceptFiles), full paths in native form, in the drop's
  // order, never none. The base does nothing.
  virtual void OnDropFiles(const std::vector<std::string>& paths);

 protected:
  // The default processing of the message being handled; returns, for OnSetCursor, whether
  // the cursor was set. Outside a handler it does nothing.
  bool Default();

  // Windows that draw through device contexts keep their client area's pixels themselves, in
  // images that `memory`'s figures must have room for (see CScreenSurface::Resize). Call before
  // the window is created; `memory` outlives the window.
  void UseScreenSurface(const IMemoryFigures& memory = SystemMemoryFigures()) {
    m_bUseSurface = true;
    m_pSurfaceMemory = &memory;
  }
  // What the window shows, for assistive technologies (its caption is its name). Call before
  // the window is created.
  void SetAccessibleDescription(std::string text) { m_strAccessibleDescription = std::move(text); }

 private:
  friend class CDC;
  friend class CPaintDC;
  friend class CClientDC;
  friend class CDialog;
  friend class detail::DialogWindow;
  friend bool DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

  QPointer<QWidget> m_hWnd;
  CWnd* m_pParentWnd = nullptr;
  bool m_bUseSurface = false;
  const IMemoryFigures* m_pSurfaceMemory = &SystemMemoryFigures();
  std::string m_strAccessibleDescription;
  std::unique_ptr<CScreenSurface> m_pSurface;
};

}  // namespace plotmeter
