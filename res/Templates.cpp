/*
 * Describes the menu, the dialogs and the string table as constant data in the manner of a Win32
 * resource script. Small helpers fill in the styles that controls of one kind share, and each
 * template function lists its controls with them. Each template is a function-local static, built
 * at the first call and the same object afterwards, so the references and pointers handed out stay
 * valid while the program runs and are not the caller's to delete. Windows can be looked up by id
 * or through their own functions, with the same result. Positions and sizes are dialog units,
 * which scale with the template's font.
 */
#include "Resources.h"

#include "CommonControls.h"

namespace plotmeter::res {

namespace {

// The sets below build on this one, so the controls that use them start visible. A control that
// must start hidden has to name WS_CHILD itself, as the progress bar of the rotate dialog does.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP;
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
// WS_GROUP makes each label start a new group by Win32 rules, which also ends a group of controls
// listed before it.
constexpr DWORD kStatic = kChild | SS_LEFT | WS_GROUP;
// No WS_TABSTOP: a frame takes no input, so the Tab key has no reason to stop there.
constexpr DWORD kGroup = kChild | BS_GROUPBOX;

// BS_PUSHBUTTON is zero in Win32, so kButton needs no button type added.
ControlTemplate Button(int id, const char* text, int x, int y, int cx, int cy) {
  return {ControlKind::PushButton, id, text, x, y, cx, cy, kButton, nullptr, ""};
}
// The button that Enter presses, so a dialog should have one at most. `extra` can add styles, such
// as WS_GROUP to start a group, but cannot take any away.
ControlTemplate DefButton(int id, const char* text, int x, int y, int cx, int cy, DWORD extra = 0) {
  return {ControlKind::DefPushButton,         id,      text, x, y, cx, cy,
          kButton | BS_DEFPUSHBUTTON | extra, nullptr, ""};
}
ControlTemplate Edit(int id, int x, int y, int cx, int cy) {
  return {ControlKind::EditText, id, "", x, y, cx, cy, kEdit, nullptr, ""};
}
// `widest` is for a label whose text changes while the window is open: it names the longest text
// to make room for. Left empty, it names none.
ControlTemplate Text(int id, const char* text, int x, int y, int cx, int cy, DWORD extra = 0,
                     const char* widest = "") {
  return {ControlKind::LText, id, text, x, y, cx, cy, kStatic | extra, nullptr, widest};
}
// Frames share the id -1 with the fixed labels, so none of them can be told apart by id.
ControlTemplate Group(const char* text, int x, int y, int cx, int cy) {
  return {ControlKind::GroupBox, -1, text, x, y, cx, cy, kGroup, nullptr, ""};
}

}  // namespace

// The letter after each & is unique within its menu, which explains places such as Pro&ject and
// Sa&ve: in the File menu G, A, J, P, V and X are taken. A new entry needs a letter still free
// there. Open Graph and Exit use the same ids as the buttons of the main window, so one command id
// serves both.
const MenuTemplate& MainMenu() {
  // The values of an entry go by position, so QKeySequence::UnknownKey fills the shortcut's place
  // where only the `true` after it is wanted. That `true` marks the entries that ResourceIds.h
  // describes as checked: the magnifier, the points window and the two logarithmic axes. The
  // standard keys leave it to Qt to choose the usual shortcut of each platform.
  static const MenuTemplate menu{
      IDR_MENU,
      {
          {"&File",
           {{"Open &Graph", IDC_OPEN_GRAPH, QKeySequence::Open},
            {"P&aste Graph", ID_FILE_PASTE_GRAPH, QKeySequence::Paste},
            {"Open Pro&ject...", ID_FILE_OPEN_PROJECT},
            {"Save &Points...", ID_FILE_SAVE_POINTS, QKeySequence::Save},
            {"Sa&ve Project...", ID_FILE_SAVE_PROJECT, QKeySequence::SaveAs},
            {"", 0},
            {"E&xit", IDC_EXIT, QKeySequence::Quit}}},
          {"&Edit",
           {{"&Undo", ID_EDIT_UNDO, QKeySequence::Undo},
            {"&Redo", ID_EDIT_REDO, QKeySequence::Redo}}},
          {"&Graph",
           {{"&Rotate", ID_GRAPH_ROTATE},
            {"&Magnifier", ID_GRAPH_MAGNIFIER, QKeySequence::UnknownKey, true},
            {"&Points", ID_GRAPH_POINTS, QKeySequence::UnknownKey, true},
            {"&Extract Points...", ID_GRAPH_EXTRACT},
            {"Logarithmic &X Axis", ID_GRAPH_LOG_X, QKeySequence::UnknownKey, true},
            {"Logarithmic &Y Axis", ID_GRAPH_LOG_Y, QKeySequence::UnknownKey, true}}},
          {"&Help",
           {{"Plotmeter &Help", ID_HELP, QKeySequence::HelpContents},
            {"", 0},
            {"&About", ID_APP_ABOUT}}},
      }};
  return menu;
}

const DialogTemplate& AboutDialog() {
  // The icon entry holds the address of the MainIcon function, not an icon, so building the
  // template creates no image. The OK button ends at 178 + 50 = 228, which leaves a margin of 7
  // units in the width of 235.
  static const DialogTemplate tpl{
      IDD_ABOUTBOX,
      0,
      0,
      235,
      55,
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      0,
      std::string("About ") + kProductName,
      "MS Sans Serif",
      8,
      nullptr,
      {
          {ControlKind::Icon, -1, "", 11, 17, 20, 20, kChild | SS_ICON, &MainIcon, ""},
          Text(-1, (std::string(kProductName) + " Version " + kVersion).c_str(), 40, 10, 119, 8,
               SS_NOPREFIX),
          DefButton(IDOK, "OK", 178, 7, 50, 14, WS_GROUP),
      }};
  return tpl;
}

// The one template with a menu, and the one with WS_VISIBLE among its window styles. Taking the
// address of MainMenu() builds the menu first if nothing has asked for it yet.
const DialogTemplate& MainDialog() {
  // Read-outs are found by id, not by their place in the list: the two Y maximum labels come
  // before both of their values. The "0" and "Messages" texts are only what shows at first. By
  // Win32 rules the order of the list is also the Tab order, so moving an edit field changes how
  // the keyboard walks through the window.
  static const DialogTemplate tpl{
      IDD_DIGITIZER_DIALOG,
      0,
      0,
      196,
      217,
      WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME |
          DS_SETFONT | DS_ABSALIGN,
      WS_EX_APPWINDOW,
      kProductName,
      "MS Sans Serif",
      8,
      &MainMenu(),
      {
          DefButton(IDC_OPEN_GRAPH, "&Open Graph", 7, 7, 50, 14),
          Group("X values", 7, 27, 49, 68),
          Text(-1, "X minimum", 14, 37, 34, 8),
          Edit(IDC_XMIN, 13, 46, 37, 14),
          Text(-1, "X maximum", 13, 66, 36, 8),
          Edit(IDC_XMAX, 13, 76, 37, 14),
          Group("Y values", 7, 100, 50, 70),
          Text(-1, "Y minimum", 13, 112, 34, 8),
          Edit(IDC_YMIN, 13, 121, 37, 14),
          Text(-1, "Y maximum", 13, 140, 36, 8),
          Edit(IDC_YMAX, 13, 150, 37, 14),
          Button(IDC_EXIT, "E&xit", 7, 196, 50, 14),
          Group("Position", 71, 33, 108, 117),
          Text(-1, "Origin X:", 77, 45, 28, 8),
          Text(IDC_ORIGIN_X, "0", 108, 45, 50, 8),
          Text(-1, "Origin Y:", 77, 58, 28, 8),
          Text(IDC_ORIGIN_Y, "0", 108, 58, 50, 8),
          Text(-1, "X maximum X:", 78, 73, 45, 8),
          Text(IDC_XMAX_X, "0", 125, 73, 37, 8),
          Text(-1, "X maximum Y:", 78, 84, 45, 8),
          Text(IDC_XMAX_Y, "0", 125, 84, 38, 8),
          Text(-1, "Y maximum X:", 78, 100, 45, 8),
          Text(-1, "Y maximum Y:", 78, 112, 45, 8),
          Text(IDC_YMAX_X, "0", 125, 101, 36, 8),
          Text(IDC_YMAX_Y, "0", 125, 112, 35, 8),
          Text(-1, "Current X:", 77, 126, 32, 8),
          Text(-1, "Current Y:", 77, 137, 32, 8),
          Text(IDC_CURRENT_X, "0", 111, 126, 49, 8),
          Text(IDC_CURRENT_Y, "0", 111, 137, 50, 8),
          Text(-1, "X value:", 79, 171, 27, 8),
          Text(-1, "Y value:", 79, 183, 27, 8),
          Text(IDC_X_VALUE, "0", 107, 171, 53, 8),
          Text(IDC_Y_VALUE, "0", 107, 183, 54, 8),
          // The prompt lines: the widest of what they show decides the width the window needs.
          Text(IDC_MESSAGE1, "Messages", 72, 8, 105, 8, 0, "Click on X axis maximum."),
          Text(IDC_MESSAGE2, "Messages", 72, 17, 107, 8, 0, "Right click to reset X axis maximum."),
          Group("Coordinates of Selected Point", 71, 159, 108, 35),
      }};
  return tpl;
}

// A bare frame with no controls. WS_THICKFRAME lets the user resize it, and without WS_SYSMENU the
// caption has no close box by Win32 rules.
const DialogTemplate& GraphDialog() {
  static const DialogTemplate tpl{
      IDD_GRAPH, 0,       0,
      372,       300,     WS_POPUP | WS_CAPTION | WS_THICKFRAME | DS_SETFONT,
      0,         "Graph", "MS Sans Serif",
      8,         nullptr, {}};
  return tpl;
}

// UDS_AUTOBUDDY ties the up-down control to the control listed just before it, so the angle's edit
// field must stay directly ahead of it. WS_GROUP on the first radio button only puts both
// directions in one group, where choosing one clears the other. Enter presses Exit, the default
// button, and not Rotate.
const DialogTemplate& RotateDialog() {
  // Placed at 0, 0 without a centring style: the dialog opens centred over its owner.
  static const DialogTemplate tpl{
      IDD_ROTATE,
      0,
      0,
      130,
      141,
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      0,
      "Rotate Graph",
      "MS Sans Serif",
      8,
      nullptr,
      {
          DefButton(IDOK, "E&xit", 73, 120, 50, 14),
          Edit(IDC_ANGLE, 7, 17, 40, 14),
          {ControlKind::UpDown, IDC_ANGLE_SPIN, "Spin1", 46, 17, 11, 14,
           kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, nullptr, ""},
          Text(-1, "Angle to rotate (degrees)", 7, 7, 78, 8),
          {ControlKind::AutoRadioButton, IDC_CLOCKWISE, "Rotate &Clockwise", 7, 34, 71, 10,
           kChild | WS_GROUP | BS_AUTORADIOBUTTON, nullptr, ""},
          {ControlKind::AutoRadioButton, IDC_ANTICLOCKWISE, "Rotate &Anticlockwise", 7, 45, 83, 10,
           kChild | BS_AUTORADIOBUTTON, nullptr, ""},
          Button(IDC_ROTATE, "&Rotate", 7, 57, 53, 14),
          Button(IDC_RESTORE_GRAPH, "R&estore Graph", 7, 74, 53, 14),
          {ControlKind::Progress, IDC_PROGRESS, "Progress1", 7, 91, 76, 11,
           WS_CHILD | WS_BORDER | PBS_SMOOTH, nullptr, ""},
      }};
  return tpl;
}

// The magnifier lays out its view and the position line in pixels when it opens; the size here
// is the nearest in dialog units.
const DialogTemplate& MagnifierDialog() {
  // WS_EX_TOOLWINDOW gives a small caption and no taskbar entry, as for the points and extraction
  // windows. SS_NOPREFIX shows an & in the position text as it is, not as an underline mark.
  static const DialogTemplate tpl{IDD_MAGNIFIER,
                                  0,
                                  0,
                                  166,
                                  170,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                                  WS_EX_TOOLWINDOW,
                                  "Magnifier",
                                  "MS Sans Serif",
                                  8,
                                  nullptr,
                                  {
                                      Text(IDC_MAGNIFIER_POSITION, "", 0, 160, 166, 8, SS_NOPREFIX),
                                  }};
  return tpl;
}

// The points window: its table fills the client area above the Copy button, laid out when it
// opens and at every new size.
const DialogTemplate& PointsDialog() {
  // The template holds just the button; no entry stands for the table. The button ends at 143 + 50
  // = 193 and 139 + 14 = 153, 7 units from the right and bottom edges of 200 x 160.
  static const DialogTemplate tpl{IDD_POINTS,
                                  0,
                                  0,
                                  200,
                                  160,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                                  WS_EX_TOOLWINDOW,
                                  "Points",
                                  "MS Sans Serif",
                                  8,
                                  nullptr,
                                  {
                                      Button(IDC_POINTS_COPY, "&Copy", 143, 139, 50, 14),
                                  }};
  return tpl;
}

// The extraction window: its controls are laid out in pixels when it opens.
const DialogTemplate& ExtractDialog() {
  // The empty list means that this template supplies only the frame, caption, font and first size.
  static const DialogTemplate tpl{IDD_EXTRACT,
                                  0,
                                  0,
                                  170,
                                  190,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                                  WS_EX_TOOLWINDOW,
                                  "Extract Points",
                                  "MS Sans Serif",
                                  8,
                                  nullptr,
                                  {}};
  return tpl;
}

// The page of a document to draw and the resolution, asked before a PDF opens; centred over
// its owner.
const DialogTemplate& PageDialog() {
  // The order matters twice. A label's & letter moves the focus to the next control that can take
  // it, so &Page and &Resolution must come right before their edit fields, and the up-down control
  // must follow the page field to become its partner. The page count starts as "of 1" but makes
  // room for "of 2147483647", the largest 32-bit int. WS_GROUP on OK puts OK and Cancel in one
  // group.
  static const DialogTemplate tpl{
      IDD_PAGE,
      0,
      0,
      186,
      67,
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      0,
      "Open Graph",
      "MS Sans Serif",
      8,
      nullptr,
      {
          Text(-1, "&Page", 7, 9, 92, 8),
          Edit(IDC_PAGE, 101, 7, 40, 14),
          {ControlKind::UpDown, IDC_PAGE_SPIN, "", 140, 7, 11, 14,
           kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, nullptr, ""},
          Text(IDC_PAGE_COUNT, "of 1", 145, 9, 34, 8, SS_NOPREFIX, "of 2147483647"),
          Text(-1, "&Resolution (dots per inch)", 7, 28, 92, 8),
          Edit(IDC_DOTS_PER_INCH, 101, 26, 40, 14),
          DefButton(IDOK, "OK", 75, 46, 50, 14, WS_GROUP),
          Button(IDCANCEL, "Cancel", 129, 46, 50, 14),
      }};
  return tpl;
}

// Only the template asked for is built, along with the menu in the case of the main window. Ids of
// other resources, such as the menu's 131, give null too. A new dialog needs a case here as well
// as its own function.
const DialogTemplate* FindDialog(int id) {
  switch (id) {
    case IDD_ABOUTBOX:
      return &AboutDialog();
    case IDD_DIGITIZER_DIALOG:
      return &MainDialog();
    case IDD_GRAPH:
      return &GraphDialog();
    case IDD_ROTATE:
      return &RotateDialog();
    case IDD_MAGNIFIER:
      return &MagnifierDialog();
    case IDD_POINTS:
      return &PointsDialog();
    case IDD_PAGE:
      return &PageDialog();
    case IDD_EXTRACT:
      return &ExtractDialog();
    default:
      return nullptr;
  }
}

bool LoadString(int id, std::string& text) {
  // Built at the first call. Id 101 gives "&About Plotmeter...", with the name taken from
  // kProductName so that it matches the captions.
  static const StringTable table{
      {IDS_ABOUTBOX, std::string("&About ") + kProductName + "..."},
  };
  auto it = table.find(id);
  if (it == table.end()) {
    // Emptied so that a caller who ignores the result does not go on with the text of an earlier
    // lookup.
    text.clear();
    return false;
  }
  text = it->second;
  return true;
}

}  // namespace plotmeter::res
