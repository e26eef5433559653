/*
 * Fills a toolkit menu at run time, wiring each item to a command handler.
 */
#include "Menu.h"

#include <QMenu>

namespace plotmeter {

bool CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, const std::string& text) {
  if (!m_pMenu) return false;
  if (nFlags & MF_SEPARATOR) {
    m_pMenu->addSeparator();
    return true;
  }
  QAction* action = m_pMenu->addAction(QString::fromStdString(text));
  // Captured by copy, so the connection does not depend on this CMenu staying alive.
  auto onCommand = m_onCommand;
  QObject::connect(action, &QAction::triggered, m_pMenu, [onCommand, nIDNewItem] {
    if (onCommand) onCommand(nIDNewItem);
  });
  return true;
}

}  // namespace plotmeter
