/*
 * Holds picked points, the data sets they belong to, and two stacks of changes that make edits
 * reversible. An edit builds a Change holding what is needed to replay it either way, applies it
 * and hands it to Push; Undo and Redo move that same record between the stacks through Replay.
 * Rows name their set by index, so inserting or erasing a set in the middle renumbers rows as
 * well. Row indices in a Change fit only the list as it stood at that moment, so changes must be
 * replayed strictly newest first. Selecting a set, marking rows exported and re-measuring bypass
 * the history.
 */
#include "PointList.h"

#include <algorithm>
#include <cmath>

namespace plotmeter {

namespace {

std::int64_t Floor(double v) {
  // Converting a double outside the int64 range is undefined, so the value is clamped first;
  // infinities end at the limits and NaN, which clamp would let through, becomes 0 above.
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (std::isnan(v)) return 0;
  return static_cast<std::int64_t>(std::floor(std::clamp(v, -kLimit, kLimit)));
}

constexpr const char* kMarkerNames[kPointMarkers] = {"cross",  "plus",    "square",
                                                     "circle", "diamond", "triangle"};

}  // namespace

const char* PointMarkerName(PointMarker marker) {
  const int i = static_cast<int>(marker);
  // A value outside the enum's range falls back to "cross" instead of reading past the table.
  return i >= 0 && i < kPointMarkers ? kMarkerNames[i] : kMarkerNames[0];
}

bool ReadPointMarker(const std::string& name, PointMarker& marker) {
  for (int i = 0; i < kPointMarkers; ++i)
    if (name == kMarkerNames[i]) {
      marker = static_cast<PointMarker>(i);
      return true;
    }
  return false;
}

DataSet DefaultDataSet(std::size_t n) {
  // Colours repeat after 8 sets and markers after 6, so a colour and marker pair first recurs
  // after 24. For n = 8 this gives "Set 9", the first colour again and marker 2, the square.
  return {"Set " + std::to_string(n + 1), kSetPalette[n % kSetPaletteSize],
          static_cast<PointMarker>(n % kPointMarkers)};
}

CPointList::CPointList() : m_sets{DefaultDataSet(0)} {}

std::int64_t PointRow::PixelX() const { return Floor(position.x); }
std::int64_t PointRow::PixelY() const { return Floor(position.y); }

void PointRow::ClientPoint(const PictureFrame& frame, double& x, double& y) const {
  // At an unchanged client size the stored integers are returned as they are, which avoids
  // rounding from a trip through picture coordinates.
  if (frame.clientWidth == clientWidth && frame.clientHeight == clientHeight) {
    x = clientX;
    y = clientY;
  } else {
    PictureToClient(frame, position, x, y);
  }
}

void CPointList::Measure(PointRow& row) const {
  m_mapping.ValuesAt(row.position, row.xValue, row.yValue);
}

bool CPointList::Add(const PictureFrame& frame, int x, int y, const AxisMapping& mapping) {
  if (!frame.HasPicture()) return false;
  PointRow row;
  row.position = ClientToPicture(frame, x, y);
  row.clientX = x;
  row.clientY = y;
  row.clientWidth = frame.clientWidth;
  row.clientHeight = frame.clientHeight;
  mapping.ValuesAt(row.position, row.xValue, row.yValue);
  row.set = m_current;
  m_rows.push_back(row);
  Change change;
  change.bAdd = true;
  change.indices = {m_rows.size() - 1};
  change.rows = {row};
  Push(std::move(change));
  return true;
}

std::size_t CPointList::AddPositions(const PictureFrame& frame,
                                     const std::vector<PicturePosition>& positions,
                                     const AxisMapping& mapping) {
  if (!frame.HasPicture() || positions.empty()) return 0;
  Change change;
  change.bAdd = true;
  for (const PicturePosition& p : positions) {
    PointRow row;
    row.position = p;
    double x = 0, y = 0;
    PictureToClient(frame, p, x, y);
    // The clamp keeps the rounded result within int, even for a position that maps far outside the
    // window.
    row.clientX = static_cast<int>(std::lround(std::clamp(x, -1e9, 1e9)));
    row.clientY = static_cast<int>(std::lround(std::clamp(y, -1e9, 1e9)));
    row.clientWidth = frame.clientWidth;
    row.clientHeight = frame.clientHeight;
    mapping.ValuesAt(p, row.xValue, row.yValue);
    row.set = m_current;
    // Taken before the push_back below, so the size is the index this row is about to get.
    change.indices.push_back(m_rows.size());
    change.rows.push_back(row);
    m_rows.push_back(row);
  }
  Push(std::move(change));
  return positions.size();
}

std::size_t CPointList::Remove(std::vector<std::size_t> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  // After sorting, the indices past the end form the tail and are cut in one go. With 5 rows, {7,
  // 2, 2} becomes {2}; EraseRows relies on this ascending order without repeats.
  indices.erase(std::lower_bound(indices.begin(), indices.end(), m_rows.size()), indices.end());
  if (indices.empty()) return 0;
  Change change;
  change.indices = std::move(indices);
  // The rows are copied before EraseRows, as this copy is what Undo puts back.
  for (std::size_t i : change.indices) change.rows.push_back(m_rows[i]);
  EraseRows(change);
  const std::size_t count = change.indices.size();
  Push(std::move(change));
  return count;
}

void CPointList::Push(Change change) {
  m_undo.push_back(std::move(change));
  // Undone changes refer to row and set positions of a list that the new change has just altered,
  // so they can no longer be replayed.
  m_redo.clear();
}

bool CPointList::SelectSet(std::size_t i) {
  if (i >= m_sets.size()) return false;
  m_current = i;
  return true;
}

std::size_t CPointList::SetSize(std::size_t i) const {
  return static_cast<std::size_t>(
      std::count_if(m_rows.begin(), m_rows.end(), [i](const PointRow& r) { return r.set == i; }));
}

std::size_t CPointList::UnexportedCount(std::size_t set) const {
  return static_cast<std::size_t>(
      std::count_if(m_rows.begin(), m_rows.end(),
                    [set](const PointRow& r) { return r.set == set && !r.bExported; }));
}

std::size_t CPointList::AddSet(DataSet set) {
  if (set.name.empty()) set = DefaultDataSet(m_sets.size());
  Change change;
  change.kind = Change::Kind::AddSet;
  change.set = m_sets.size();
  change.after = set;
  change.current = m_current;
  // The first application runs through the same code as a redo, so the two cannot drift apart.
  ReplaySet(change, false);
  Push(std::move(change));
  return m_current;
}

bool CPointList::EditSet(std::size_t i, DataSet set) {
  // An edit that alters nothing is turned away here, so it neither adds an empty undo step nor
  // wipes the redo stack.
  if (i >= m_sets.size() || set.name.empty() || m_sets[i] == set) return false;
  Change change;
  change.kind = Change::Kind::EditSet;
  change.set = i;
  change.before = m_sets[i];
  change.after = std::move(set);
  change.current = m_current;
  ReplaySet(change, false);
  Push(std::move(change));
  return true;
}

bool CPointList::RemoveSet(std::size_t i) {
  if (i >= m_sets.size() || m_sets.size() < 2) return false;
  Change change;
  change.kind = Change::Kind::RemoveSet;
  change.set = i;
  change.before = m_sets[i];
  change.current = m_current;
  // Collected before ReplaySet erases them; walking upwards gives the ascending indices that
  // EraseRows and InsertRows need.
  for (std::size_t k = 0; k < m_rows.size(); ++k)
    if (m_rows[k].set == i) {
      change.indices.push_back(k);
      change.rows.push_back(m_rows[k]);
    }
  ReplaySet(change, false);
  Push(std::move(change));
  return true;
}

void CPointList::ReplaySet(const Change& change, bool bBackward) {
  const std::size_t i = change.set;
  switch (change.kind) {
    case Change::Kind::AddSet:
      if (bBackward) {
        // No row needs renumbering: the set was appended last, and rows put in it later belong to
        // newer changes, already undone by now.
        m_sets.erase(m_sets.begin() + static_cast<std::ptrdiff_t>(i));
        m_current = std::min(change.current, m_sets.size() - 1);
      } else {
        m_sets.insert(m_sets.begin() + static_cast<std::ptrdiff_t>(i), change.after);
        m_current = i;
      }
      break;
    case Change::Kind::EditSet:
      m_sets[i] = bBackward ? change.before : change.after;
      break;
    case Change::Kind::RemoveSet:
      if (bBackward) {
        m_sets.insert(m_sets.begin() + static_cast<std::ptrdiff_t>(i), change.before);
        // The shift must come before InsertRows: the returning rows already carry index i and
        // would otherwise be pushed on to i + 1.
        for (PointRow& r : m_rows)
          if (r.set >= i) ++r.set;
        InsertRows(change);
        m_current = change.current;
      } else {
        EraseRows(change);
        m_sets.erase(m_sets.begin() + static_cast<std::ptrdiff_t>(i));
        // Rows of set i are gone by now, so only higher indices close the gap. With three sets and
        // set 0 removed, rows of set 2 move to set 1, and a current set of 2 becomes 1 too.
        for (PointRow& r : m_rows)
          if (r.set > i) --r.set;
        // The current set stays, or the one that took the removed one's place.
        if (m_current > i || m_current >= m_sets.size()) --m_current;
      }
      break;
    case Change::Kind::Rows:
      break;
  }
}

// Compacts in one pass: `next` walks the ascending indices while kept rows slide down to `out`.
// Indices {1, 3} of a b c d e leave a c e.
void CPointList::EraseRows(const Change& change) {
  std::size_t next = 0, out = 0;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (next < change.indices.size() && change.indices[next] == i) {
      ++next;
      continue;
    }
    m_rows[out++] = m_rows[i];
  }
  m_rows.resize(out);
}

// The inverse of EraseRows. Each index is a place in the longer list, so old rows are copied until
// merged has reached that length, then the saved row follows: a c e with b and d at {1, 3} gives a
// b c d e.
void CPointList::InsertRows(const Change& change) {
  std::vector<PointRow> merged;
  merged.reserve(m_rows.size() + change.rows.size());
  std::size_t from = 0;
  for (std::size_t k = 0; k < change.indices.size(); ++k) {
    while (merged.size() < change.indices[k] && from < m_rows.size())
      merged.push_back(m_rows[from++]);
    merged.push_back(change.rows[k]);
    // The calibration may have changed while the row was out of the list; rows that stayed were
    // already measured by Follow.
    if (m_bFollowing) Measure(merged.back());
  }
  while (from < m_rows.size()) merged.push_back(m_rows[from++]);
  m_rows = std::move(merged);
}

bool CPointList::Undo() { return Replay(m_undo, m_redo, true); }

bool CPointList::Redo() { return Replay(m_redo, m_undo, false); }

bool CPointList::Replay(std::vector<Change>& from, std::vector<Change>& to, bool bBackward) {
  if (from.empty()) return false;
  Change change = std::move(from.back());
  from.pop_back();
  // An addition undone and a deletion redone take the rows out again; the others put them back.
  if (change.kind != Change::Kind::Rows)
    ReplaySet(change, bBackward);
  else if (change.bAdd == bBackward)
    EraseRows(change);
  else
    InsertRows(change);
  to.push_back(std::move(change));
  return true;
}

void CPointList::Clear() {
  m_rows.clear();
  m_undo.clear();
  m_redo.clear();
  // m_mapping keeps its old value, but it is not used until Follow sets it again.
  m_bFollowing = false;
  m_sets = {DefaultDataSet(0)};
  m_current = 0;
}

void CPointList::Assign(std::vector<PointRow> rows, std::vector<DataSet> sets) {
  // Clear leaves one default set, so m_sets is not empty even without saved sets and size() - 1
  // below cannot wrap. With two sets, a row of set 5 goes to set 1.
  Clear();
  if (!sets.empty()) m_sets = std::move(sets);
  m_rows = std::move(rows);
  for (PointRow& r : m_rows) r.set = std::min(r.set, m_sets.size() - 1);
}

bool CPointList::Follow(const AxisMapping& mapping) {
  // After Hold even an equal mapping measures again, since rows may have been added with another
  // mapping or brought back with old values meanwhile.
  if (m_bFollowing && mapping == m_mapping) return false;
  m_bFollowing = true;
  m_mapping = mapping;
  for (PointRow& row : m_rows) Measure(row);
  return true;
}

std::size_t CPointList::UnexportedCount() const {
  return static_cast<std::size_t>(
      std::count_if(m_rows.begin(), m_rows.end(), [](const PointRow& r) { return !r.bExported; }));
}

void CPointList::MarkExported(const std::vector<std::size_t>& indices) {
  if (indices.empty()) {
    for (PointRow& row : m_rows) row.bExported = true;
    return;
  }
  for (std::size_t i : indices)
    if (i < m_rows.size()) m_rows[i].bExported = true;
}

}  // namespace plotmeter
