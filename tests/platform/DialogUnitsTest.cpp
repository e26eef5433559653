// Dialog units: the rounding of the conversion and the base units of the dialog font.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "DialogTemplate.h"
#include "DialogUnits.h"

namespace plotmeter {
namespace {

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
  struct Row {
    int n, num, den, want;
  };
  // Halves move away from zero: 7*6/4 is 10.5 and gives 11, -7*6/4 gives -11, and 5*3/-2 is -7.5
  // and gives -8. A zero divisor yields 0.
  const Row rows[] = {{7, 6, 4, 11},   {5, 6, 4, 8},   {1, 6, 4, 2}, {3, 13, 8, 5},
                      {-7, 6, 4, -11}, {-5, 6, 4, -8}, {0, 6, 4, 0}, {196, 7, 4, 343},
                      {9, 1, 0, 0},    {5, 3, -2, -8}};
  for (const Row& r : rows)
    EXPECT_EQ(MulDiv(r.n, r.num, r.den), r.want) << r.n << "*" << r.num << "/" << r.den;
}

TEST(DialogUnits, EdgesAreConvertedOnTheirOwnSoNeighboursStayAdjacent) {
  const BaseUnits u{7, 15};
  // The far edges are 13+37 = 50 and 46+14 = 60. Converted edges run from 86 to 113, a height of
  // 27, whereas converting the height 14 alone would give 26.
  const CRect a = MapDialogRect(13, 46, 37, 14, u);
  EXPECT_EQ(a, CRect(MulDiv(13, 7, 4), MulDiv(46, 15, 8), MulDiv(50, 7, 4), MulDiv(60, 15, 8)));
  // Both rectangles convert the same edge, 5*7/4 = 8.75, to 9, so neither gap nor overlap appears.
  const CRect left = MapDialogRect(0, 0, 5, 5, u), right = MapDialogRect(5, 0, 5, 5, u);
  EXPECT_EQ(left.right, right.left);
  const BaseUnits font = DialogBaseUnits(DialogFont("MS Sans Serif", 8));
  EXPECT_GT(font.cx, 2);
  EXPECT_GT(font.cy, font.cx);
}

TEST(DialogUnits, TheHorizontalUnitGrowsUntilEveryTextFits) {
  const QFont font = DialogFont("MS Sans Serif", 8);
  const BaseUnits plain = DialogBaseUnits(font);
  DialogTemplate tpl;
  tpl.controls.push_back({ControlKind::LText, -1, "fits", 0, 0, 60, 8, 0, nullptr, ""});
  EXPECT_EQ(DialogUnitsFor(tpl, font).cx, plain.cx) << "nothing to widen";
  const std::string wide = "A text far wider than its control";
  // The last member is the text that must fit, not the caption "short". Only the horizontal unit
  // may grow for it.
  tpl.controls.push_back({ControlKind::LText, -1, "short", 10, 0, 20, 8, 0, nullptr, wide});
  const BaseUnits fitted = DialogUnitsFor(tpl, font);
  EXPECT_EQ(fitted.cy, plain.cy);
  const QFontMetrics fm(font);
  EXPECT_GE(MapDialogRect(10, 0, 20, 8, fitted).Width(),
            fm.horizontalAdvance(QString::fromStdString(wide)));
  // One unit less must be too narrow, which proves that the widening stops at the smallest unit
  // that fits.
  EXPECT_LT(MapDialogRect(10, 0, 20, 8, BaseUnits{fitted.cx - 1, fitted.cy}).Width(),
            fm.horizontalAdvance(QString::fromStdString(wide)))
      << "no wider than needed";
}

}  // namespace
}  // namespace plotmeter
