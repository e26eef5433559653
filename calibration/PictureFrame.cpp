/*
 * Converts points between client and picture pixels with two inverse formulas that share one
 * guard, so both fall back to the identity together.
 */
#include "PictureFrame.h"

namespace plotmeter {

bool PictureFrame::HasPicture() const {
  // Also keeps the divisors of both mappings above zero.
  return pictureWidth > 0 && pictureHeight > 0 && clientWidth - 2 * margin > 0 &&
         clientHeight - 2 * margin > 0;
}

bool PictureFrame::operator==(const PictureFrame& o) const {
  return pictureWidth == o.pictureWidth && pictureHeight == o.pictureHeight &&
         clientWidth == o.clientWidth && clientHeight == o.clientHeight && margin == o.margin;
}

PicturePosition ClientToPicture(const PictureFrame& f, int x, int y) {
  if (!f.HasPicture()) return {static_cast<double>(x), static_cast<double>(y)};
  const double dw = f.clientWidth - 2.0 * f.margin, dh = f.clientHeight - 2.0 * f.margin;
  // Not clamped: with margin 10, client width 220 and picture width 100, x = 10 gives 0.25, x =
  // 209 gives 99.75, and x = 0 gives -4.75.
  return {(x - f.margin + 0.5) * f.pictureWidth / dw, (y - f.margin + 0.5) * f.pictureHeight / dh};
}

void PictureToClient(const PictureFrame& f, PicturePosition p, double& x, double& y) {
  if (!f.HasPicture()) {
    x = p.x;
    y = p.y;
    return;
  }
  const double dw = f.clientWidth - 2.0 * f.margin, dh = f.clientHeight - 2.0 * f.margin;
  x = p.x * dw / f.pictureWidth + f.margin - 0.5;
  y = p.y * dh / f.pictureHeight + f.margin - 0.5;
}

}  // namespace plotmeter
