// CDialog: building the window from its template, modal and modeless running, ending and
// destroying it, and the routing of commands.
#include "Dialog.h"

#include <algorithm>

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QMenuBar>

#include "Accessibility.h"
#include "CommonControlsPrivate.h"
#include "Dc.h"
#include "WinApp.h"
#include "WndPrivate.h"

namespace plotmeter {

namespace {

// An owned window is a dialog (or, with WS_EX_TOOLWINDOW, a tool window) of its owner, sizing
// border or not: on X11 the toolkit names the owner as the window's transient parent for those
// types only, and a window manager keeps the windows one owner owns together by it. KWin, for one,
// shows a utility (tool) window only while its owner, or a window transient for its owner, is
// active: a graph window of the plain window type, owned but not transient for the main window,
// made it hide the magnifier and the points window whenever it was active.
Qt::WindowFlags FlagsFor(const DialogTemplate& tpl, bool owned) {
  Qt::WindowFlags f = owned ? Qt::Dialog : Qt::Window;
  f |= Qt::CustomizeWindowHint;
  if ((tpl.style & WS_CAPTION) == WS_CAPTION) f |= Qt::WindowTitleHint;
  if (tpl.style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if ((tpl.style & WS_SYSMENU) && (tpl.style & WS_MINIMIZEBOX)) f |= Qt::WindowMinimizeButtonHint;
  if (owned && (tpl.exStyle & WS_EX_TOOLWINDOW)) f |= Qt::Tool;
  return f;
}

// Holds back the user's input to one window (its own widgets, not the other windows it owns)
// while the object lives; a press there brings `front` to the front instead.
class OwnerInputBlock : public QObject {
 public:
  OwnerInputBlock(QWidget* owner, QWidget* front) : m_pOwner(owner), m_pFront(front) {
    QCoreApplication::instance()->installEventFilter(this);
    Live().push_back(this);
  }
  ~OwnerInputBlock() override {
    QCoreApplication::instance()->removeEventFilter(this);
    Live().erase(std::find(Live().begin(), Live().end(), this));
  }
  OwnerInputBlock(const OwnerInputBlock&) = delete;
  OwnerInputBlock& operator=(const OwnerInputBlock&) = delete;

  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !m_pOwner || w->window() != m_pOwner) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (m_pFront) {
          m_pFront->raise();
          m_pFront->activateWindow();
        }
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
        return true;
      case QEvent::Close:
        return e->spontaneous() && w == m_pOwner.data();  // the frame's close box
      case QEvent::WindowActivate:
        // Only the window manager activates a window held back (as when a box over it closes):
        // the window in front takes the activation on, as it would for a press there.
        if (w == m_pOwner.data() && m_pFront) {
          m_pFront->raise();
          m_pFront->activateWindow();
        }
        return false;
      default:
        return false;
    }
  }

  static bool Holds(const QWidget* window) {
    return std::any_of(Live().begin(), Live().end(),
                       [window](const OwnerInputBlock* b) { return b->m_pOwner == window; });
  }
  // The window in front of the newest block on `window`, or null.
  static QWidget* FrontOf(const QWidget* window) {
    const auto it =
        std::find_if(Live().rbegin(), Live().rend(),
                     [window](const OwnerInputBlock* b) { return b->m_pOwner == window; });
    return it == Live().rend() ? nullptr : (*it)->m_pFront.data();
  }

 private:
  static std::vector<OwnerInputBlock*>& Live() {
    static std::vector<OwnerInputBlock*> blocks;
    return blocks;
  }

  QPointer<QWidget> m_pOwner;
  QPointer<QWidget> m_pFront;
};

// Runs a dialog window until it is done (or gone) in a nested loop of its own, with no
// toolkit modality; returns its result, or -1 when the window went.
int RunWithoutModality(QDialog* dw) {
  QEventLoop loop;
  QPointer<QDialog> guard(dw);
  QObject::connect(dw, &QDialog::finished, &loop, &QEventLoop::quit);
  QObject::connect(dw, &QObject::destroyed, &loop, &QEventLoop::quit);
  dw->show();
  loop.exec(QEventLoop::DialogExec);
  return guard ? guard->result() : -1;
}

}  // namespace

namespace detail {

namespace {

// Whether `owner` is `window` or owns it, directly or through other windows.
bool IsOrOwns(const QWidget* owner, const QWidget* window) {
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (w == owner) return true;
  return false;
}

}  // namespace

bool IsHeldBackByModal(const QWidget* window) {
  // The toolkit's modal window holds back every window but itself and those it owns.
  const QWidget* modal = QApplication::activeModalWidget();
  return modal && !IsOrOwns(modal, window);
}

bool IsHeldBack(const QWidget* window) {
  if (IsHeldBackByModal(window)) return true;
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (w->isWindow() && OwnerInputBlock::Holds(w)) return true;
  return false;
}

QWidget* DialogHoldingBack(const QWidget* window) { return OwnerInputBlock::FrontOf(window); }

}  // namespace detail

CDialog::CDialog(const DialogTemplate& tpl, CWnd* pParentWnd)
    : m_pTemplate(&tpl), m_pInitialParent(pParentWnd) {}

CDialog::~CDialog() { DestroyWindowNow(); }

void CDialog::DestroyWindowNow() {
  QWidget* w = GetSafeHwnd();
  m_bEnding = true;
  if (auto* dw = dynamic_cast<detail::DialogWindow*>(w)) dw->Detach();
  delete w;
  OnWindowDestroyed();
}

void CDialog::OnWindowDestroyed() {
  m_bEnding = false;
  m_pCenteredOver = nullptr;
  m_hWnd = nullptr;
  m_controls.clear();
  m_pSurface.reset();
}

namespace {

// The desktop's keys for a standard command. Desktops with the Windows keyboard scheme have no
// key to quit a program: Ctrl+Q there too; F1 is the help key wherever none is named.
QList<QKeySequence> KeysOf(QKeySequence::StandardKey key) {
  if (key == QKeySequence::UnknownKey) return {};
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  if (keys.isEmpty() && key == QKeySequence::Quit) keys.append(Qt::CTRL | Qt::Key_Q);
  if (keys.isEmpty() && key == QKeySequence::HelpContents) keys.append(Qt::Key_F1);
  if (keys.isEmpty() && key == QKeySequence::SaveAs) keys.append(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
  // Undo and redo are Ctrl+Z and Ctrl+Shift+Z on every desktop, besides the desktop's own keys.
  const QKeySequence undo(Qt::CTRL | Qt::Key_Z), redo(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
  if (key == QKeySequence::Undo && !keys.contains(undo)) keys.prepend(undo);
  if (key == QKeySequence::Redo && !keys.contains(redo)) keys.prepend(redo);
  return keys;
}

// A menu bar of the template's popups, each item sending its command to `dialog`, also by its
// standard key.
QMenuBar* BuildMenuBar(const MenuTemplate& tpl, QWidget* window, CDialog* dialog) {
  auto* bar = new QMenuBar(window);
  bar->setNativeMenuBar(false);
  for (const PopupTemplate& popup : tpl.popups) {
    QMenu* menu = bar->addMenu(QString::fromStdString(popup.text));
    for (const MenuItemTemplate& item : popup.items) {
      if (item.IsSeparator()) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromStdString(item.text));
      const int id = item.id;
      action->setData(id);
      action->setCheckable(item.checkable);
      action->setShortcuts(KeysOf(item.shortcut));
      QObject::connect(action, &QAction::triggered, window, [dialog, id, action] {
        // A check mark changes only when the program sets it (see CWnd::MenuItem).
        if (action->isCheckable()) action->setChecked(!action->isChecked());
        dialog->OnCommand(id, 0, false);
      });
    }
  }
  return bar;
}

// Gives the client area the template's size, below the menu bar if there is one; the window is
// fixed in size unless the template has a sizing border, and with DS_ABSALIGN it goes to the
// template's position on the screen.
void SizeWindow(const DialogTemplate& tpl, const BaseUnits& units, detail::DialogWindow* window,
                QWidget* client, QMenuBar* bar) {
  const int menuHeight = bar ? bar->sizeHint().height() : 0;
  const CRect size = MapDialogRect(0, 0, tpl.cx, tpl.cy, units);
  client->setGeometry(0, menuHeight, size.Width(), size.Height());
  if (bar) bar->setGeometry(0, 0, size.Width(), menuHeight);
  if (tpl.style & WS_THICKFRAME)
    window->resize(size.Width(), size.Height() + menuHeight);
  else
    window->setFixedSize(size.Width(), size.Height() + menuHeight);
  if (tpl.style & DS_ABSALIGN) {
    // The frame goes to the position counted from the screen's origin, kept off whatever the
    // desktop reserves at its edges (panels, docks).
    const CRect pos = MapDialogRect(tpl.x, tpl.y, 0, 0, units);
    const CRect work = GetWorkArea();
    window->PlaceFrame(
        QRect(QPoint(std::max(pos.left, work.left), std::max(pos.top, work.top)), window->size()));
  }
}

}  // namespace

void CDialog::AddCommandKey(QKeySequence::StandardKey key, int nID) {
  QWidget* window = GetSafeHwnd();
  if (!window) return;
  auto* action = new QAction(window);
  action->setShortcuts(KeysOf(key));
  window->addAction(action);
  QObject::connect(action, &QAction::triggered, window, [this, nID] { OnCommand(nID, 0, false); });
}

bool CDialog::CreateWindowFromTemplate(QWidget* ownerWindow, bool modal) {
  if (IsWindow()) return false;
  const DialogTemplate& tpl = *m_pTemplate;
  auto* window = new detail::DialogWindow(this, ownerWindow, FlagsFor(tpl, ownerWindow != nullptr));
  m_hWnd = window;
  m_bModal = modal;
  window->setWindowTitle(QString::fromStdString(tpl.caption));
  const QFont font = DialogFont(tpl.fontName, tpl.fontPoints);
  window->setFont(font);
  m_units = DialogUnitsFor(tpl, font);

  QMenuBar* bar = tpl.menu ? BuildMenuBar(*tpl.menu, window, this) : nullptr;
  if (bar) window->SetClient(new QWidget(window));
  SizeWindow(tpl, m_units, window, window->Client(), bar);
  m_bCenterOnShow =
      !(tpl.style & (DS_ABSALIGN | DS_CENTER | DS_CENTERMOUSE)) && tpl.x == 0 && tpl.y == 0;
  BuildControls(window->Client());
  if (m_bUseSurface) AttachScreenSurface();
  return true;
}

void CDialog::BuildControls(QWidget* client) {
  QWidget* previousTabStop = nullptr;
  m_pFirstTabStop = nullptr;
  std::vector<QWidget*> groups;
  std::vector<QWidget*> built;
  for (const ControlTemplate& c : m_pTemplate->controls) {
    QWidget* w = detail::MakeControl(this, c, client);
    built.push_back(w);
    if (!w) continue;
    if (!(c.style & WS_VISIBLE)) w->hide();
    const CRect r = MapDialogRect(c.x, c.y, c.cx, c.cy, m_units);
    if (c.kind == ControlKind::Icon)
      w->setGeometry(r.left, r.top, 32, 32);  // an icon control takes the icon's own size
    else
      w->setGeometry(r.left, r.top, r.Width(), r.Height());
    if (c.kind == ControlKind::GroupBox) groups.push_back(w);
    if (c.style & WS_TABSTOP) {
      if (previousTabStop)
        QWidget::setTabOrder(previousTabStop, w);
      else
        m_pFirstTabStop = w;
      previousTabStop = w;
    }
    if (c.id != -1) {
      auto wrapper = std::make_unique<CWnd>();
      wrapper->m_hWnd = w;
      wrapper->m_pParentWnd = this;
      m_controls[c.id] = std::move(wrapper);
    }
  }
  // Frames lie behind the controls they surround.
  for (QWidget* g : groups) g->lower();
  detail::ConnectCommonControls(*m_pTemplate, built, GetSafeHwnd());
  SetAccessibleNames(GetSafeHwnd(), *m_pTemplate, built, m_strAccessibleDescription);
}

void CDialog::AttachScreenSurface() {
  QWidget* window = GetSafeHwnd();
  m_pSurface = std::make_unique<CScreenSurface>();
  m_pSurface->memory = m_pSurfaceMemory;
  m_pSurface->background = window->palette().color(QPalette::Window).rgb();
  window->setAttribute(Qt::WA_OpaquePaintEvent);
  window->setMouseTracking(true);
}

int CDialog::DoModal() {
  if (IsWindow()) return -1;
  CWnd* owner = m_pInitialParent ? m_pInitialParent : AfxGetMainWnd();
  if (owner == this || (owner && !owner->IsWindow())) owner = nullptr;
  m_pParentWnd = owner;
  if (!CreateWindowFromTemplate(owner ? owner->GetSafeHwnd() : nullptr, true)) return -1;
  QWidget* window = GetSafeHwnd();
  std::unique_ptr<OwnerInputBlock> block;
  if (owner && m_bBlockOwnerOnly)
    block = std::make_unique<OwnerInputBlock>(owner->GetSafeHwnd(), window);
  else  // a box owned by a window holds back that window and its other windows; one without owner,
        // the program
    window->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  if (OnInitDialog() && m_pFirstTabStop) m_pFirstTabStop->setFocus(Qt::TabFocusReason);
  if (m_bCenterOnShow && owner) CenterOver(owner);
  const QPointer<QWidget> active(QApplication::activeWindow());
  int result = -1;
  if (auto* dw = dynamic_cast<detail::DialogWindow*>(GetSafeHwnd())) {
    // EndDialog may already have run inside OnInitDialog.
    if (!m_bModal)
      result = dw->result();
    else if (block)
      result = RunWithoutModality(dw);
    else
      result = dw->exec();
  }
  DestroyWindowNow();
  block.reset();
  ReactivateAfterModal(owner && owner->IsWindow() ? owner->GetSafeHwnd() : nullptr, active.data());
  return result;
}

bool CDialog::Create(CWnd* pParentWnd) {
  if (IsWindow()) return false;
  m_pParentWnd = pParentWnd;
  if (!CreateWindowFromTemplate(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, false))
    return false;
  if (OnInitDialog() && m_pFirstTabStop) m_pFirstTabStop->setFocus(Qt::TabFocusReason);
  if (GetSafeHwnd() && (m_pTemplate->style & WS_VISIBLE)) GetSafeHwnd()->show();
  return true;
}

void CDialog::CenterOver(CWnd* owner) {
  QWidget* w = GetSafeHwnd();
  if (!w || !owner || !owner->IsWindow()) return;
  CRect mine, theirs;
  GetWindowRect(&mine);
  owner->GetWindowRect(&theirs);
  const CRect work = GetWorkArea();
  int x = theirs.left + (theirs.Width() - mine.Width()) / 2;
  int y = theirs.top + (theirs.Height() - mine.Height()) / 2;
  // Kept on the work area where it fits.
  x = std::max(work.left, std::min(x, work.right - mine.Width()));
  y = std::max(work.top, std::min(y, work.bottom - mine.Height()));
  MoveWindow(x, y, mine.Width(), mine.Height(), false);
  m_pCenteredOver = owner;
}

void CDialog::OnFrameChanged() {
  // Centred again on the frame the window system has now told.
  if (m_pCenteredOver && m_pCenteredOver->IsWindow()) CenterOver(m_pCenteredOver);
}

bool CDialog::DestroyWindow() {
  if (!IsWindow()) return false;
  DestroyWindowNow();
  return true;
}

void CDialog::EndDialog(int nResult) {
  auto* dw = dynamic_cast<detail::DialogWindow*>(GetSafeHwnd());
  if (!dw) return;
  if (m_bModal && !dw->isVisible()) {
    // Not running yet (EndDialog inside OnInitDialog): DoModal returns at once.
    dw->setResult(nResult);
    m_bModal = false;
    return;
  }
  m_bEnding = true;
  dw->done(nResult);
  m_bEnding = false;
}

CWnd* CDialog::GetDlgItem(int nID) const {
  auto it = m_controls.find(nID);
  return it == m_controls.end() || !it->second->IsWindow() ? nullptr : it->second.get();
}

int CDialog::GetDefID() const {
  for (const ControlTemplate& c : m_pTemplate->controls)
    if (c.kind == ControlKind::DefPushButton) return c.id;
  return IDOK;
}

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnCommand(int nID, int, bool) {
  switch (nID) {
    case IDOK:
      OnOK();
      return true;
    case IDCANCEL:
      OnCancel();
      return true;
    case ID_HELP:
      if (CWinApp* app = AfxGetApp()) return app->OnCommand(ID_HELP);
      return false;
    default:
      return false;
  }
}

void CDialog::OnSysCommand(UINT nID, long) { DefaultSysCommand(nID); }

void CDialog::SetIcon(HICON hIcon, bool) {
  if (QWidget* w = GetSafeHwnd(); w && hIcon) w->setWindowIcon(*hIcon);
}

void CDialog::DefaultSysCommand(UINT nID) {
  if ((nID & 0xFFF0) == SC_CLOSE) OnCommand(IDCANCEL, 0, false);
}

void CDialog::DispatchControlNotify(int nID, int nCode) {
  if (m_exchange.IsRunning()) return;  // an exchange is running: its own focus changes do not count
  if (m_bEnding) return;
  OnCommand(nID, nCode, true);
}

}  // namespace plotmeter
