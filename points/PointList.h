// The list of points the user has taken off the chart: where each lies in the picture, the chart
// values it reads, which rows have been copied or saved, and the undo history of the list's
// changes. Rows keep their place in picture pixels, so that a new size of the graph window keeps
// them; their values follow the calibration (see Follow). Standard library only.
//
// Picture pixels and the mapping from client pixels: PictureFrame.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Calibration.h"
#include "PictureFrame.h"

namespace plotmeter {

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
  // Appends a row at each picture position (points taken off the chart by the program), measured
  // with `mapping`, as one change that one Undo takes back; each row's client point is the
  // nearest to its position in `frame`. Nothing is added without a picture or positions;
  // returns how many rows were.
  std::size_t AddPositions(const PictureFrame& frame, const std::vector<PicturePosition>& positions,
                           const AxisMapping& mapping);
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
  // A project opened: `rows` as they were saved, no history, no calibration followed.
  void Assign(std::vector<PointRow> rows);

  // In the measuring step: while the calibration stays as it was last time nothing happens;
  // otherwise every row is measured again with it, at its picture position. Returns whether the
  // rows were measured.
  bool Follow(const AxisMapping& mapping);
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
  AxisMapping m_mapping;
};

}  // namespace plotmeter
