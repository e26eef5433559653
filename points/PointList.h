// The list of points the user has taken off the chart: where each lies in the picture, the chart
// values it reads, which rows have been copied or saved, and the undo history of the list's
// changes. Rows keep their place in picture pixels, so that a new size of the graph window keeps
// them; their values follow the calibration (see Follow). Standard library only.
//
// Rows belong to data sets, one named curve per data series, each with a colour and a marker for
// the graph window; new rows go to the current set. The list always holds at least one set; the
// first one, as a new list has it, is "Set 1" with the green cross.
//
// Picture pixels and the mapping from client pixels: PictureFrame.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Calibration.h"
#include "PictureFrame.h"

namespace plotmeter {

// How a data set's rows are drawn in the graph window.
enum class PointMarker { Cross, Plus, Square, Circle, Diamond, Triangle };
inline constexpr int kPointMarkers = 6;
// The marker's name as the project file and the points window give it ("cross", ...), and back
// (false for a name that is none of them).
const char* PointMarkerName(PointMarker marker);
bool ReadPointMarker(const std::string& name, PointMarker& marker);

struct DataSet {
  std::string name;
  std::uint32_t colour = 0x00A000;  // 0xRRGGBB
  PointMarker marker = PointMarker::Cross;
  bool operator==(const DataSet& o) const {
    return name == o.name && colour == o.colour && marker == o.marker;
  }
  bool operator!=(const DataSet& o) const { return !(*this == o); }
};

// The colours new sets take in turn, distinct from one another and from the calibration's blue,
// the frozen point's red and the extraction overlay's magenta; the first is the first set's.
inline constexpr std::uint32_t kSetPalette[] = {0x00A000, 0xE07000, 0x7030C0, 0x008080,
                                                0x8B4513, 0x000000, 0xC00070, 0x808000};
inline constexpr int kSetPaletteSize = 8;
// The set a list gives its `n`th set (from 0): "Set n+1", the palette's and the markers' nth
// in turn.
DataSet DefaultDataSet(std::size_t n);

struct PointRow {
  PicturePosition position;               // picture pixels
  int clientX = 0, clientY = 0;           // the client point it was taken at ...
  int clientWidth = 0, clientHeight = 0;  // ... in a client area of this size
  double xValue = 0.0, yValue = 0.0;      // chart values, as last measured
  bool bExported = false;                 // copied or saved since it was added
  std::size_t set = 0;                    // the data set it belongs to (an index of Sets)

  // The picture pixel it lies on (the floor of its position, kept within +-2^62).
  std::int64_t PixelX() const;
  std::int64_t PixelY() const;
  // Where it lies in `frame`'s client area: exactly the client point it was taken at while the
  // client area has that size, otherwise its picture position mapped back.
  void ClientPoint(const PictureFrame& frame, double& x, double& y) const;
};

class CPointList {
 public:
  CPointList();

  std::size_t Size() const { return m_rows.size(); }
  bool IsEmpty() const { return m_rows.empty(); }
  const PointRow& Row(std::size_t i) const { return m_rows[i]; }
  const std::vector<PointRow>& Rows() const { return m_rows; }

  // The data sets, never none, and the one new rows go to.
  const std::vector<DataSet>& Sets() const { return m_sets; }
  std::size_t SetCount() const { return m_sets.size(); }
  std::size_t CurrentSet() const { return m_current; }
  // Makes set `i` the current one (no change to undo); false when there is no such set.
  bool SelectSet(std::size_t i);
  // Rows in set `i`, and those of them not copied or saved.
  std::size_t SetSize(std::size_t i) const;
  std::size_t UnexportedCount(std::size_t set) const;

  // Appends `set` (DefaultDataSet's next one when left empty of a name) and makes it current, as
  // one change that can be undone; returns its index.
  std::size_t AddSet(DataSet set);
  // Set `i`'s name, colour and marker as `set`: one change, when they differ and the name is not
  // empty; false otherwise.
  bool EditSet(std::size_t i, DataSet set);
  // Removes set `i` and its rows as one change; the only set stays (false).
  bool RemoveSet(std::size_t i);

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

  // A new picture: no rows, the first set alone as a new list has it, no history, no calibration
  // followed.
  void Clear();
  // A project opened: `sets` and `rows` as they were saved (one default set when `sets` is
  // empty; a row of a set that is not there goes to the last one), the first set current, no
  // history, no calibration followed.
  void Assign(std::vector<PointRow> rows, std::vector<DataSet> sets = {});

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
    enum class Kind { Rows, AddSet, EditSet, RemoveSet } kind = Kind::Rows;
    bool bAdd = false;  // rows added (undo removes them) or removed (undo puts them back)
    std::vector<std::size_t> indices;  // ascending, as the rows stand in the longer list
    std::vector<PointRow> rows;
    std::size_t set = 0;      // the set added, edited or removed
    DataSet before, after;    // the set as it was and as it became
    std::size_t current = 0;  // the current set before the change
  };
  void ReplaySet(const Change& change, bool bBackward);
  void Push(Change change);
  void Measure(PointRow& row) const;
  void InsertRows(const Change& change);
  void EraseRows(const Change& change);
  // Takes the newest change of `from` back (bBackward) or again, and keeps it on `to`.
  bool Replay(std::vector<Change>& from, std::vector<Change>& to, bool bBackward);

  std::vector<PointRow> m_rows;
  std::vector<DataSet> m_sets;
  std::size_t m_current = 0;
  std::vector<Change> m_undo;
  std::vector<Change> m_redo;
  bool m_bFollowing = false;
  AxisMapping m_mapping;
};

}  // namespace plotmeter
