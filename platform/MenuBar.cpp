/*
 * Finds a menu item by the command id kept in its action's data, and reads or sets its check mark.
 * The search starts at a menu bar that is a direct child of the window and goes depth first
 * through the popups; a missing window, bar or item ends as -1.
 */
#include "MenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "Wnd.h"

namespace plotmeter {

namespace {

QAction* FindItem(const QWidget* menu, UINT nID) {
  for (QAction* action : menu->actions()) {
    if (QMenu* popup = action->menu()) {
      if (QAction* found = FindItem(popup, nID)) return found;
    } else if (!action->isSeparator() && action->data().toUInt() == nID) {
      return action;
    }
  }
  return nullptr;
}

QAction* FindItem(const CWnd* pWnd, UINT nID) {
  const QWidget* w = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  const QMenuBar* bar =
      w ? w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  return bar ? FindItem(bar, nID) : nullptr;
}

int StateOf(const QAction* item) {
  return item->isChecked() ? static_cast<int>(MF_CHECKED) : static_cast<int>(MF_UNCHECKED);
}

}  // namespace

int CheckMenuItem(CWnd* pWnd, UINT nIDCheckItem, UINT nCheck) {
  QAction* item = FindItem(pWnd, nIDCheckItem);
  if (!item) return -1;
  const int previous = StateOf(item);
  // Made checkable first, since a plain action shows no check mark.
  item->setCheckable(true);
  item->setChecked((nCheck & MF_CHECKED) != 0);
  return previous;
}

int GetMenuCheck(const CWnd* pWnd, UINT nID) {
  const QAction* item = FindItem(pWnd, nID);
  return item ? StateOf(item) : -1;
}

}  // namespace plotmeter
