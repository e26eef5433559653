// The list of points the user has taken off the chart: where each lies in the picture, the chart
// values it reads, which rows have been copied or saved, and the undo history of the list's
// changes. Rows keep their place in picture pixels, so that a new size of the graph window keeps
// them; their values follow the calibration (see Follow). Standard library only.
//
// Picture pixels: the picture's own pixels, x to the right and y downward from its top-left
// corner, pixel (i, j) covering [i, i+1) x [j, j+1). The graph window stretches the picture over
// its client area less a margin on every side, so client pixel (x, y) stands for the picture
// position ((x - m + 0.5) * w / dw, (y - m + 0.5) * h / dh), its centre mapped onto the picture
// (w x h the picture, dw x dh the stretched size, m the margin); back in another client area the
// same position is the client point (px * dw / w + m - 0.5, ...), in fractions of a pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Calibration.h"

namespace plotmeter {

// How the picture lies in the graph window.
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

// See the head of the file. Both need frame.HasPicture().
PicturePosition ClientToPicture(const PictureFrame& frame, int x, int y);
void PictureToClient(const PictureFrame& frame, PicturePosition p, double& x, double& y);

struct PointRow {
  PicturePosition position;               // picture pixels
  int clientX = 0, clientY = 0;           // the client point it was taken at ...
  int clientWidth = 0, clientHeight = 0;  // ... in a client area of this size
  double xValue = 0.0, yValue = 0.0;      // chart values, as last measured
  bool bExported = false;                 // copied or saved since it was added

  // The picture pixel it lies on (the floor of its position, kept within +-2^62).
  std::int64_t PixelX() const;
  std::int64_t PixelY() const;
  // Where it lies in `frame`'s client area: exactly the client point it was taken at while the
  // client area has that size, otherwise its picture position mapped back.
  void ClientPoint(const PictureFrame& frame, double& x, double& y) const;
};

class CPointList {
 public:
  std::size_t Size() const { return m_rows.size(); }
  bool IsEmpty() const { return m_rows.empty(); }
  const PointRow& Row(std::size_t i) const { return m_rows[i]; }
  const std::vector<PointRow>& Rows() const { return m_rows; }

  // Appends client point (x, y) of `frame`, measured with `mapping`, as one change that can be
  // undone. Nothing is added without a picture to place it on (returns false).
  bool Add(const PictureFrame& frame, int x, int y, const AxisMapping& mapping);
  // Removes the rows at `indices` (any order; repeats and indices past the end ignored) as one
  // change; returns how many went.
  std::size_t Remove(std::vector<std::size_t> indices);

  // The last change (an add or a removal) taken back, or the last one taken back made again.
  // Rows that come back while the list follows a calibration are measured with it; otherwise
  // they keep the values they had. False when there is nothing to undo or redo.
  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  bool Undo();
  bool Redo();

  // A new picture: no rows, no history, no calibration followed.
  void Clear();

  // In the measuring step: while the picture frame and the calibration stay as they were last
  // time nothing happens; otherwise every row is measured again with them. Returns whether the
  // rows were measured.
  bool Follow(const PictureFrame& frame, const AxisMapping& mapping);
  // Out of the measuring step: the rows keep the values they last had, until Follow.
  void Hold() { m_bFollowing = false; }
  bool IsFollowing() const { return m_bFollowing; }

  // Rows not copied or saved since they were added.
  std::size_t UnexportedCount() const;
  // Marks the rows at `indices` (all rows when empty) as copied or saved.
  void MarkExported(const std::vector<std::size_t>& indices);

 private:
  struct Change {
    bool bAdd = false;  // an add (undo removes the rows) or a removal (undo puts them back)
    std::vector<std::size_t> indices;  // ascending, as the rows stand in the longer list
    std::vector<PointRow> rows;
  };
  void Measure(PointRow& row) const;
  void InsertRows(const Change& change);
  void EraseRows(const Change& change);
  // Takes the newest change of `from` back (bBackward) or again, and keeps it on `to`.
  bool Replay(std::vector<Change>& from, std::vector<Change>& to, bool bBackward);

  std::vector<PointRow> m_rows;
  std::vector<Change> m_undo;
  std::vector<Change> m_redo;
  bool m_bFollowing = false;
  PictureFrame m_frame;
  AxisMapping m_mapping;
};

}  // namespace plotmeter
