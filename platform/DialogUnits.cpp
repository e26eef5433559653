/*
 * Turns dialog units into pixels through a font's base units. DialogUnitsFor starts from
 * DialogBaseUnits and then, control by control, raises the horizontal unit until MapDialogRect
 * gives a width that holds the measured caption. Testing with the real conversion takes its
 * rounding into account. Nothing is stored between calls.
 */
#include "DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cstdint>

#include "DialogTemplate.h"

namespace plotmeter {

int MulDiv(int n, int numerator, int denominator) {
  if (denominator == 0) return 0;
  std::int64_t p = static_cast<std::int64_t>(n) * numerator;
  std::int64_t d = denominator;
  if (d < 0) {
    p = -p;
    d = -d;
  }
  const std::int64_t half = d / 2;
  // Integer division truncates toward zero, so a negative product is rounded by its magnitude: -5
  // over 2 gives -((5 + 1) / 2) = -3.
  return static_cast<int>(p >= 0 ? (p + half) / d : -((-p + half) / d));
}

BaseUnits DialogBaseUnits(const QFont& font) {
  const QFontMetrics fm(font);
  const int width =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Halving after the division by 26 rounds the 52-letter average: 345 pixels give 13, then 14 / 2
  // = 7 (345 / 52 is 6.6).
  return BaseUnits{(width / 26 + 1) / 2, fm.height()};
}

CRect MapDialogRect(int x, int y, int cx, int cy, BaseUnits units) {
  // The far edges come from x + cx and y + cy. With a unit of 7, x = 3 and cx = 3 give edges 5 and
  // 11, and a neighbour at x = 6 also starts at 11.
  return CRect(MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(x + cx, units.cx, 4),
               MulDiv(y + cy, units.cy, 8));
}

int TextWidth(const QFontMetrics& fm, const QString& text, bool mnemonic) {
  return fm.size(Qt::TextSingleLine | (mnemonic ? Qt::TextShowMnemonic : 0), text).width();
}

namespace {

// The width a radio button takes for its caption: the style's round box, the gap and the caption,
// measured as the button's own size hint measures them.
int RadioButtonWidth(const QFontMetrics& fm, const QString& text) {
  // QApplication::style() needs a QApplication; without one, the font height stands for the round
  // box and one average character for the gap.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return TextWidth(fm, text, true) + fm.height() + fm.averageCharWidth();
  const QStyle* style = QApplication::style();
  QStyleOptionButton opt;
  opt.fontMetrics = fm;
  opt.text = text;
  const QSize textSize = style->itemTextRect(fm, QRect(), Qt::TextShowMnemonic, false, text).size();
  return style->sizeFromContents(QStyle::CT_RadioButton, &opt, textSize).width();
}

}  // namespace

BaseUnits DialogUnitsFor(const DialogTemplate& tpl, const QFont& font) {
  BaseUnits units = DialogBaseUnits(font);
  const QFontMetrics fm(font);
  // Only raised below, so the neediest caption decides. A control 40 units wide at x = 0 that
  // needs 75 pixels moves a unit of 7 (70 pixels) to 8 (80).
  int cx = units.cx;
  for (const ControlTemplate& c : tpl.controls) {
    for (const std::string* caption : {&c.text, &c.widestText}) {
      // A control without a positive width would never reach the needed width, and the widening
      // loop would not end.
      if (caption->empty() || c.cx <= 0) continue;
      const QString text = QString::fromStdString(*caption);
      int needed = 0;
      switch (c.kind) {
        case ControlKind::LText:
          needed = TextWidth(fm, text, !(c.style & SS_NOPREFIX));
          break;
        case ControlKind::GroupBox:  // the title, indented by a character, and the frame
          needed = TextWidth(fm, text, false) + 2 * fm.averageCharWidth();
          break;
        case ControlKind::DefPushButton:
        case ControlKind::PushButton:
          needed = TextWidth(fm, text, true) + 2 * fm.averageCharWidth();
          break;
        case ControlKind::AutoRadioButton:
          needed = RadioButtonWidth(fm, text);
          break;
        default:
          continue;
      }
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
