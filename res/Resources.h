// The program's resources: dialog templates 100 (About box), 102 (main window), 130 (graph
// window) and 132 (rotate dialog), menu 131, the string table, icon 128 and the version.
#pragma once

#include <QIcon>
#include <QImage>
#include <string>

#include "DialogTemplate.h"

namespace plotmeter::res {

// Resource ids.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDD_DIGITIZER_DIALOG = 102;
constexpr int IDR_MAINFRAME = 128;  // the icon
constexpr int IDD_GRAPH = 130;
constexpr int IDR_MENU = 131;
constexpr int IDD_ROTATE = 132;
constexpr int IDS_OPEN_BITMAP = 1000;

// Commands and controls of the main window.
constexpr int IDC_OPEN_GRAPH = 1000;  // button "&Open Graph", menu "Open &Graph"
constexpr int IDC_EXIT = 1001;        // button and menu "E&xit"
constexpr int IDC_XMAX = 1002;
constexpr int IDC_YMAX = 1003;
constexpr int IDC_XMIN = 1004;
constexpr int IDC_YMIN = 1005;
constexpr int IDC_ORIGIN_X = 1006;
constexpr int IDC_ORIGIN_Y = 1007;
constexpr int IDC_XMAX_X = 1008;
constexpr int IDC_XMAX_Y = 1009;
constexpr int IDC_YMAX_Y = 1010;
constexpr int IDC_YMAX_X = 1011;
constexpr int IDC_CURRENT_X = 1012;
constexpr int IDC_CURRENT_Y = 1013;
constexpr int IDC_X_VALUE = 1014;
constexpr int IDC_Y_VALUE = 1015;
constexpr int IDC_MESSAGE1 = 1017;
constexpr int IDC_MESSAGE2 = 1018;
constexpr int ID_APP_ABOUT = 100;          // menu "&About"
constexpr int ID_GRAPH_ROTATE = 32771;     // menu "&Rotate"
constexpr unsigned IDM_ABOUTBOX = 0x0010;  // the About item of the system menu

// Controls of the rotate dialog (its Exit button is IDOK).
constexpr int IDC_ANGLE = 1019;          // edit: the angle in degrees
constexpr int IDC_ANGLE_SPIN = 1020;     // up-down control of the angle
constexpr int IDC_CLOCKWISE = 1021;      // radio "Rotate &Clockwise", first of the group
constexpr int IDC_ANTICLOCKWISE = 1022;  // radio "Rotate &Anticlockwise"
constexpr int IDC_ROTATE = 1024;         // button "&Rotate"
constexpr int IDC_RESTORE_GRAPH = 1030;  // button "R&estore Graph"
constexpr int IDC_PROGRESS = 1031;       // progress bar, hidden until a rotation runs

// The template with this id; null for an id that is not a dialog of the program.
const DialogTemplate* FindDialog(int id);
const DialogTemplate& AboutDialog();
const DialogTemplate& MainDialog();
const DialogTemplate& GraphDialog();
const DialogTemplate& RotateDialog();
const MenuTemplate& MainMenu();

// The string table entry `id` into `text`; false (text emptied) when there is none.
bool LoadString(int id, std::string& text);

// Icon 128: the product name in dark letters on a yellow ground, 32 x 32 and 16 x 16 pixels,
// 16 colours of the standard palette, no transparent pixel.
const QIcon* MainIcon();
// One image of icon 128 (size 32 or 16; null image for another size), Format_Indexed8 with the
// 16-colour palette.
QImage MainIconImage(int size);

// The program's version, "1.0": the project's version, given by the build.
constexpr const char* kVersion = PLOTMETER_VERSION;

}  // namespace plotmeter::res
