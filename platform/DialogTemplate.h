// Dialog, menu and string resources kept as data. Positions and sizes of dialogs and controls are
// in dialog units: a horizontal unit is a quarter of the dialog font's average character width,
// a vertical unit an eighth of its height (see DialogUnits.h).
#pragma once

#include <QKeySequence>
#include <map>
#include <string>
#include <vector>

#include "WinTypes.h"

class QIcon;

namespace plotmeter {

enum class ControlKind {
  DefPushButton,  // push button that is the dialog's default (Enter)
  PushButton,
  GroupBox,         // frame with a title; takes no input
  LText,            // left-aligned static text
  EditText,         // single-line edit
  Icon,             // static picture showing an icon resource at its own size
  AutoRadioButton,  // radio button that checks itself and unchecks the rest of its group
  UpDown,           // up-down arrows stepping a position, shown in a buddy edit
  Progress,         // progress bar
};

struct ControlTemplate {
  ControlKind kind = ControlKind::LText;
  int id = -1;                       // -1: a control no code addresses
  std::string text;                  // caption (none for Icon)
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units, relative to the client area
  DWORD style = 0;                   // WS_* and the kind's own style bits
  const QIcon* (*icon)() = nullptr;  // for Icon: the icon resource shown
  // The widest text the program will put into the control, when wider than `text`; the dialog
  // is made wide enough for it (see DialogUnitsFor).
  std::string widestText;
};

struct MenuItemTemplate {
  std::string text;  // with & before the mnemonic; empty for a separator
  int id = 0;        // command id; 0 for a separator
  // The desktop's standard key of the command, shown beside the item; it sends the command while
  // the item's window is active.
  QKeySequence::StandardKey shortcut = QKeySequence::UnknownKey;
  bool checkable = false;  // shows a check mark that the program sets
  bool IsSeparator() const { return id == 0; }
};

struct PopupTemplate {
  std::string text;
  std::vector<MenuItemTemplate> items;
};

struct MenuTemplate {
  int id = 0;
  std::vector<PopupTemplate> popups;
};

struct DialogTemplate {
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units; cx and cy are the client area's size
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string caption;
  std::string fontName;
  int fontPoints = 8;
  const MenuTemplate* menu = nullptr;     // menu bar, or none
  std::vector<ControlTemplate> controls;  // template order, which is also the tab order
};

using StringTable = std::map<int, std::string>;

}  // namespace plotmeter
