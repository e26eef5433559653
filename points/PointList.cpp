#include "PointList.h"

#include <algorithm>
#include <cmath>

namespace plotmeter {

namespace {

std::int64_t Floor(double v) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (std::isnan(v)) return 0;
  return static_cast<std::int64_t>(std::floor(std::clamp(v, -kLimit, kLimit)));
}

}  // namespace

std::int64_t PointRow::PixelX() const { return Floor(position.x); }
std::int64_t PointRow::PixelY() const { return Floor(position.y); }

void PointRow::ClientPoint(const PictureFrame& frame, double& x, double& y) const {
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
  m_rows.push_back(row);
  m_undo.push_back({true, {m_rows.size() - 1}, {row}});
  m_redo.clear();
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
    row.clientX = static_cast<int>(std::lround(std::clamp(x, -1e9, 1e9)));
    row.clientY = static_cast<int>(std::lround(std::clamp(y, -1e9, 1e9)));
    row.clientWidth = frame.clientWidth;
    row.clientHeight = frame.clientHeight;
    mapping.ValuesAt(p, row.xValue, row.yValue);
    change.indices.push_back(m_rows.size());
    change.rows.push_back(row);
    m_rows.push_back(row);
  }
  m_undo.push_back(std::move(change));
  m_redo.clear();
  return positions.size();
}

std::size_t CPointList::Remove(std::vector<std::size_t> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  indices.erase(std::lower_bound(indices.begin(), indices.end(), m_rows.size()), indices.end());
  if (indices.empty()) return 0;
  Change change;
  change.indices = std::move(indices);
  for (std::size_t i : change.indices) change.rows.push_back(m_rows[i]);
  EraseRows(change);
  const std::size_t count = change.indices.size();
  m_undo.push_back(std::move(change));
  m_redo.clear();
  return count;
}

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

void CPointList::InsertRows(const Change& change) {
  std::vector<PointRow> merged;
  merged.reserve(m_rows.size() + change.rows.size());
  std::size_t from = 0;
  for (std::size_t k = 0; k < change.indices.size(); ++k) {
    while (merged.size() < change.indices[k] && from < m_rows.size())
      merged.push_back(m_rows[from++]);
    merged.push_back(change.rows[k]);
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
  if (change.bAdd == bBackward)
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
  m_bFollowing = false;
}

void CPointList::Assign(std::vector<PointRow> rows) {
  Clear();
  m_rows = std::move(rows);
}

bool CPointList::Follow(const AxisMapping& mapping) {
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
