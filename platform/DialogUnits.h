// Conversion of dialog units to pixels through a dialog font.
#pragma once

#include <QFont>
#include <QFontMetrics>

#include "WinTypes.h"

namespace plotmeter {

// The font's base units in pixels: the average width of the Latin letters and the line height.
struct BaseUnits {
  int cx = 0;
  int cy = 0;
};

// Average character width = the advance of "A..Za..z" over 52, rounded to the nearest pixel;
// height = the font's line height (ascent + descent).
BaseUnits DialogBaseUnits(const QFont& font);

// A template rectangle (x, y, width, height in dialog units) in pixels. Each edge is converted on
// its own (x * cx / 4 and y * cy / 8, rounded half away from zero), so adjacent controls stay
// adjacent.
CRect MapDialogRect(int x, int y, int cx, int cy, BaseUnits units);

// n * numerator / denominator, rounded half away from zero, in 64 bits.
int MulDiv(int n, int numerator, int denominator);

// The width `text` takes laid out on one line, as a label or a button lays it out: whole pixels
// past the text's fractional advance (which QFontMetrics::horizontalAdvance rounds to the nearest,
// a pixel short for about half of all texts). With `mnemonic`, an '&' marks the next character
// as the mnemonic and is not shown ("&&" is one '&').
int TextWidth(const QFontMetrics& fm, const QString& text, bool mnemonic);

struct DialogTemplate;

// The base units a dialog is laid out with: those of its font, the horizontal unit widened just
// enough that every static text, group title and button caption of the template (and any
// widest text it names) fits its control. A font whose letters run wider than its average
// would otherwise clip them; widening every horizontal measure alike keeps the layout's
// proportions across.
BaseUnits DialogUnitsFor(const DialogTemplate& tpl, const QFont& font);

// The font a template names, at its point size. A family missing on this system is replaced
// by the platform's sans-serif face.
QFont DialogFont(const std::string& family, int points);

}  // namespace plotmeter
