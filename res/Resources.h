// The program's resources: dialog templates 100 (About box), 102 (main window), 130 (graph
// window), 132 (rotate dialog), 133 (magnifier), 134 (points window) and 136 (page dialog), menu
// 131, the string table, icon 128 and the version.
#pragma once

#include <QIcon>
#include <QImage>
#include <string>

#include "DialogTemplate.h"
#include "ResourceIds.h"

namespace plotmeter::res {

// The template with this id; null for an id that is not a dialog of the program.
const DialogTemplate* FindDialog(int id);
const DialogTemplate& AboutDialog();
const DialogTemplate& MainDialog();
const DialogTemplate& GraphDialog();
const DialogTemplate& RotateDialog();
const DialogTemplate& MagnifierDialog();
const DialogTemplate& PointsDialog();
const DialogTemplate& ExtractDialog();
const DialogTemplate& PageDialog();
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
// The program's id on the desktop, "org.example.plotmeter": its desktop entry is
// "<id>.desktop".
constexpr const char* kDesktopId = PLOTMETER_APP_ID;

}  // namespace plotmeter::res
