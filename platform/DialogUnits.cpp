/*
 * Turns dialog template measures into pixels by way of the dialog font. The font gives an average
 * letter width and a line height; the width is then raised until the captions measured here fit
 * their controls, and the resulting units scale the rectangles. The fitting tests widths through
 * the same mapping that places the controls, so both round alike.
 */
#include "DialogUnits.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdint>

#include "DialogTemplate.h"

namespace plotmeter {

int MulDiv(int n, int numerator, int denominator) {
  if (denominator == 0) return 0;
  // Widened before multiplying, as the product of two ints can overflow an int.
  std::int64_t p = static_cast<std::int64_t>(n) * numerator;
  std::int64_t d = denominator;
  if (d < 0) {
    p = -p;
    d = -d;
  }
  const std::int64_t half = d / 2;
  // Division truncates towards zero, so the sign is taken off first: 35 over 4 gives (35 + 2) / 4
  // = 9, and -35 gives -9.
  return static_cast<int>(p >= 0 ? (p + half) / d : -((-p + half) / d));
}

BaseUnits DialogBaseUnits(const QFont& font) {
  const QFontMetrics fm(font);
  const int width =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return BaseUnits{(width / 26 + 1) / 2, fm.height()};
}

CRect MapDialogRect(int x, int y, int cx, int cy, BaseUnits units) {
  // With a unit of 7, x = 1 and cx = 1 give edges 2 and 4, and x = 2 and cx = 1 give 4 and 5:
  // equal template widths may differ by a pixel, but neighbours share their edge.
  return CRect(MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(x + cx, units.cx, 4),
               MulDiv(y + cy, units.cy, 8));
}

namespace {

// The caption as shown: an '&' marks the next character as the mnemonic, "&&" is one '&'.
QString ShownText(const std::string& text, bool prefix) {
  QString t = QString::fromStdString(text);
  if (!prefix) return t;
  QString out;
  for (int i = 0; i < t.size(); ++i) {
    // Skips the marker and copies what follows unexamined, so "&&" leaves one '&'; an '&' at the
    // very end stays.
    if (t[i] == QLatin1Char('&') && i + 1 < t.size()) ++i;
    out += t[i];
  }
  return out;
}

}  // namespace

BaseUnits DialogUnitsFor(const DialogTemplate& tpl, const QFont& font) {
  BaseUnits units = DialogBaseUnits(font);
  const QFontMetrics fm(font);
  int cx = units.cx;
  for (const ControlTemplate& c : tpl.controls) {
    int padding = 0;
    bool prefix = true;
    switch (c.kind) {
      case ControlKind::LText:
        prefix = !(c.style & SS_NOPREFIX);
        break;
      case ControlKind::GroupBox:
        padding = 2 * fm.averageCharWidth();
        break;
      case ControlKind::DefPushButton:
      case ControlKind::PushButton:
        padding = 2 * fm.averageCharWidth();
        break;
      case ControlKind::AutoRadioButton:
        padding = fm.height() + fm.averageCharWidth();
        break;  // the round box
      default:
        continue;
    }
    for (const std::string* text : {&c.text, &c.widestText}) {
      // A control without width would never reach `needed`, and the loop below would not end.
      if (text->empty() || c.cx <= 0) continue;
      const int needed = fm.horizontalAdvance(ShownText(*text, prefix)) + padding;
      // The smallest cx at which the control's converted width holds the text.
      while (MapDialogRect(c.x, c.y, c.cx, c.cy, BaseUnits{cx, units.cy}).Width() < needed) ++cx;
    }
  }
  units.cx = cx;
  return units;
}

QFont DialogFont(const std::string& family, int points) {
  QFont font(QString::fromStdString(family));
  font.setPointSize(points);
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

}  // namespace plotmeter
