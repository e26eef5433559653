// The program's resource, command and control ids, as plain numbers: what the resources, the
// windows and the calibration's field exchange all name. Standard library only.
#pragma once

namespace plotmeter::res {

// The product's name, as its texts write it. The program's file carries it too
// (app/CMakeLists.txt), so that the application's name (AfxGetAppName), the caption of its
// notices, is the same.
inline constexpr const char* kProductName = "Plotmeter";

// Resource ids.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDD_DIGITIZER_DIALOG = 102;
constexpr int IDR_MAINFRAME = 128;  // the icon
constexpr int IDD_GRAPH = 130;
constexpr int IDR_MENU = 131;
constexpr int IDD_ROTATE = 132;
constexpr int IDD_MAGNIFIER = 133;
constexpr int IDD_POINTS = 134;
constexpr int IDD_PAGE = 136;
constexpr int IDD_EXTRACT = 137;

// Commands and controls of the main window; the statics 1006 to 1015 show the read-outs of the
// members of the same names (IDC_ORIGIN_X: m_strOriginX).
constexpr int IDC_OPEN_GRAPH = 1000;  // button "&Open Graph", menu "Open &Graph"
constexpr int IDC_EXIT = 1001;        // button and menu "E&xit"
constexpr int IDC_XMAX = 1002;        // edit "X maximum", m_dXMax
constexpr int IDC_YMAX = 1003;        // edit "Y maximum", m_dYMax
constexpr int IDC_XMIN = 1004;        // edit "X minimum", m_dXMin
constexpr int IDC_YMIN = 1005;        // edit "Y minimum", m_dYMin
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
constexpr int IDC_MESSAGE1 = 1017;          // first prompt line
constexpr int IDC_MESSAGE2 = 1018;          // second prompt line
constexpr int ID_APP_ABOUT = 100;           // menu "&About"
constexpr int ID_GRAPH_ROTATE = 32771;      // menu "&Rotate"
constexpr int ID_GRAPH_MAGNIFIER = 32772;   // menu "&Magnifier", checked while the magnifier shows
constexpr int ID_GRAPH_POINTS = 32773;      // menu "&Points", checked while the points window shows
constexpr int ID_GRAPH_LOG_X = 32774;       // menu "Logarithmic &X Axis", checked while it is
constexpr int ID_GRAPH_LOG_Y = 32775;       // menu "Logarithmic &Y Axis", checked while it is
constexpr int ID_FILE_SAVE_POINTS = 32776;  // menu "Save &Points...": the points list as CSV
constexpr int ID_FILE_PASTE_GRAPH = 32777;  // menu "P&aste Graph": the clipboard's picture
constexpr int ID_FILE_OPEN_PROJECT = 32778;  // menu "Open Pro&ject...": a project file
constexpr int ID_FILE_SAVE_PROJECT = 32779;  // menu "Sa&ve Project...": the session as a project
// The Recent Projects submenu's items, the newest first (at most kMaxRecentProjects).
constexpr int ID_FILE_RECENT_PROJECT_FIRST = 32780;
constexpr int kMaxRecentProjects = 8;
constexpr int ID_EDIT_UNDO = 32790;        // menu "&Undo": the last edit of the session taken back
constexpr int ID_EDIT_REDO = 32791;        // menu "&Redo": the last edit taken back made again
constexpr int ID_GRAPH_EXTRACT = 32792;    // menu "&Extract Points...": the extraction window
constexpr unsigned IDM_ABOUTBOX = 0x0010;  // the About item of the system menu

// Controls of the rotate dialog (its Exit button is IDOK).
constexpr int IDC_ANGLE = 1019;          // edit: the angle in degrees
constexpr int IDC_ANGLE_SPIN = 1020;     // up-down control of the angle
constexpr int IDC_CLOCKWISE = 1021;      // radio "Rotate &Clockwise", first of the group
constexpr int IDC_ANTICLOCKWISE = 1022;  // radio "Rotate &Anticlockwise"
constexpr int IDC_ROTATE = 1024;         // button "&Rotate"
constexpr int IDC_RESTORE_GRAPH = 1030;  // button "R&estore Graph"
constexpr int IDC_PROGRESS = 1031;       // progress bar, hidden until a rotation runs

// Control of the magnifier.
constexpr int IDC_MAGNIFIER_POSITION = 1032;  // static: the client position of the centre pixel

// Control of the points window (its table is laid out in pixels when it opens).
constexpr int IDC_POINTS_COPY = 1033;  // button "&Copy": the selected rows, or all, as text

// Controls of the page dialog (its buttons are IDOK and IDCANCEL).
constexpr int IDC_PAGE = 1040;           // edit: the page to draw, from 1
constexpr int IDC_PAGE_SPIN = 1041;      // up-down control of the page
constexpr int IDC_PAGE_COUNT = 1042;     // static "of N": the document's pages
constexpr int IDC_DOTS_PER_INCH = 1043;  // edit: the resolution to draw at

}  // namespace plotmeter::res
