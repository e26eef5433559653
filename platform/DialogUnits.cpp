#include "DialogUnits.h"

#include <QFontMetrics>
#include <cstdint>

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
  return static_cast<int>(p >= 0 ? (p + half) / d : -((-p + half) / d));
}

BaseUnits DialogBaseUnits(const QFont& font) {
  const QFontMetrics fm(font);
  const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return BaseUnits{(width / 26 + 1) / 2, fm.height()};
}

CRect MapDialogRect(int x, int y, int cx, int cy, BaseUnits units) {
  return CRect(MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(x + cx, units.cx, 4),
               MulDiv(y + cy, units.cy, 8));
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
