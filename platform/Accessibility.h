// Names for assistive technologies (screen readers), given to a dialog's window and controls
// from its template when the window is built.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace plotmeter {

struct DialogTemplate;

// Names the window after its caption and describes it with `description` (when not empty), and
// names each control in `controls` (template order; null for one not built):
// - buttons, radio buttons, group boxes and captions: their text, without the '&' of a mnemonic;
// - edits, up-down controls and progress bars: their caption, the static text left of them on
//   the same row or right above them (without a closing ':'); a progress bar without one is
//   "Progress";
// - static texts with an id, which the program writes into: their current text is their value;
//   with a caption (a read-out) they are named "<caption>: <text>", or "<caption>" while empty,
//   and the caption is their label; without one (a prompt line) they are named by their text,
//   or by the template's text while empty;
// - icons: "Icon".
void SetAccessibleNames(QWidget* window, const DialogTemplate& tpl,
                        const std::vector<QWidget*>& controls, const std::string& description);

}  // namespace plotmeter
