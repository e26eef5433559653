// Menus the program adds items to at run time.
#pragma once

#include <functional>
#include <string>

#include "WinTypes.h"

class QMenu;

namespace plotmeter {

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
 public:
  // A menu whose items send their command id to onCommand.
  CMenu(QMenu* menu, std::function<void(UINT)> onCommand)
      : m_pMenu(menu), m_onCommand(std::move(onCommand)) {}
  // Appends a separator (MF_SEPARATOR) or an item with command nIDNewItem and the given text.
  bool AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const std::string& text = std::string());
  QMenu* GetSafeHmenu() const { return m_pMenu; }

 private:
  QMenu* m_pMenu;
  std::function<void(UINT)> m_onCommand;
};

}  // namespace plotmeter
