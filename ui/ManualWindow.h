// Help > Plotmeter Help (F1): the manual's first page, shown by the desktop's browser, or by a
// window of the program's own where no browser takes it (a desktop without one, offline).
#pragma once

#include <string>

class QWidget;

namespace plotmeter {

class CWnd;

// The caption of the manual's window and of the box that says no manual is there.
inline constexpr const char* kCaptionHelp = "Plotmeter Help";

// The manual's first page for the program in folder `programDir`: the installed one
// (share/doc/plotmeter/manual/index.html of the program's prefix), else the one built beside the
// program in its build; empty when neither exists.
std::string FindManual(const std::string& programDir);

// The page at `path` in the program's own manual window, owned by `owner` (so that it takes
// input beside a modal owner), which follows the manual's links and hands web links to the
// desktop; one window, brought to the front again by the next call. Returns the window.
QWidget* ShowManualWindow(QWidget* owner, const std::string& path);

// Opens the manual's first page at `path` with the desktop's browser, or, when none takes it,
// in ShowManualWindow; when `path` names no file, a box owned by pOwner, captioned kCaptionHelp,
// says that the manual is not installed.
void OpenManual(CWnd* pOwner, const std::string& path);

}  // namespace plotmeter
