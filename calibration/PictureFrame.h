// How the picture lies in the graph window, and the one mapping between the window's client
// pixels and the picture's own pixels that the calibration, the points list, the drawing of the
// picture and the magnifier all use. Standard library only.
//
// Picture pixels: x to the right and y downward from the picture's top-left corner, pixel (i, j)
// covering [i, i+1) x [j, j+1). The graph window stretches the picture over its client area less
// a margin m on every side, dw x dh client pixels for a w x h picture; client pixel (x, y) stands
// for the picture position ((x - m + 0.5) * w / dw, (y - m + 0.5) * h / dh), its centre mapped
// onto the picture, and shows the picture pixel that position lies on (platform/Stretch.h draws
// it so). Back in a client area, the
// picture position (px, py) is the client point (px * dw / w + m - 0.5, ...), in fractions of a
// pixel.
#pragma once

#include "Point.h"

namespace plotmeter {

struct PictureFrame {
  int pictureWidth = 0, pictureHeight = 0;  // picture pixels; 0 x 0 without a picture
  int clientWidth = 0, clientHeight = 0;    // the graph window's client area
  int margin = 10;                          // between the picture and the client area's edges

  // A picture on show, with room to show it.
  bool HasPicture() const;
  bool operator==(const PictureFrame& o) const;
  bool operator!=(const PictureFrame& o) const { return !(*this == o); }
};

struct PicturePosition {
  double x = 0.0, y = 0.0;
};

// See the head of the file. Without a picture on show, a client point is its own position (the
// calibration then measures in client pixels).
PicturePosition ClientToPicture(const PictureFrame& frame, int x, int y);
inline PicturePosition ClientToPicture(const PictureFrame& frame, Point p) {
  return ClientToPicture(frame, p.x, p.y);
}
void PictureToClient(const PictureFrame& frame, PicturePosition p, double& x, double& y);

}  // namespace plotmeter
