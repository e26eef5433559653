// Dialog units: the rounding of the conversion, the base units of the dialog font and their
// widening for the captions.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>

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

// Each caption gets the width its control takes for it, as the control measures it (the label
// and the radio button their size hints), and no pixel more: a text's fractional width counts
// up to the next whole pixel. A control 4 units wide at 0 is one base unit wide, which makes
// the fitted unit the caption's width itself. The captions are the templates' own, whose
// fractional widths differ from font to font.
TEST(DialogUnits, TheHorizontalUnitGrowsUntilEveryCaptionFitsItsControl) {
  const QFont font = DialogFont("MS Sans Serif", 8);
  const BaseUnits plain = DialogBaseUnits(font);
  DialogTemplate fits;
  fits.controls.push_back({ControlKind::LText, -1, "fits", 0, 0, 60, 8, 0, nullptr, ""});
  EXPECT_EQ(DialogUnitsFor(fits, font).cx, plain.cx) << "nothing to widen";

  struct Row {
    ControlKind kind;
    const char* text;
    const char* widest;
  };
  const Row rows[] = {
      {ControlKind::LText, "X minimum", ""},
      {ControlKind::LText, "Y minimum", ""},
      {ControlKind::LText, "X maximum Y:", ""},
      {ControlKind::LText, "Current X:", ""},
      {ControlKind::LText, "Angle to rotate (degrees)", ""},
      {ControlKind::LText, "0", "Right click to reset X axis maximum."},
      {ControlKind::LText, "of 1", "of 2147483647"},
      {ControlKind::AutoRadioButton, "Rotate &Clockwise", ""},
      {ControlKind::AutoRadioButton, "Rotate &Anticlockwise", ""},
  };
  for (const Row& row : rows) {
    DialogTemplate tpl;
    tpl.controls.push_back({row.kind, -1, row.text, 0, 0, 4, 8, SS_NOPREFIX, nullptr, row.widest});
    const QString shown = QString::fromUtf8(*row.widest ? row.widest : row.text);
    int needed = 0;
    if (row.kind == ControlKind::LText) {
      QLabel label;
      label.setFont(font);
      label.setTextFormat(Qt::PlainText);
      label.setText(shown);
      needed = label.sizeHint().width();
    } else {
      QRadioButton radio(shown);
      radio.setFont(font);
      needed = radio.sizeHint().width();
    }
    const BaseUnits fitted = DialogUnitsFor(tpl, font);
    EXPECT_EQ(fitted.cx, needed) << row.text;
    EXPECT_EQ(fitted.cy, plain.cy);
  }
}

}  // namespace
}  // namespace plotmeter
