/*
 * Holds a digitizing session and tells observers of its changes, and reads and fingerprints files.
 * Point rows and data sets live in m_points, while m_state carries picture, calibration and axes;
 * Snapshot joins the two and Replace splits them again. A mutator changes the data first and then
 * tells the observers, so they can read the new state from within the call. Edits that may shift
 * rows go through TellList, which drops the selection. Undo and Redo take their order from
 * m_history, which mixes point steps with calibration steps.
 */
#include "Session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace plotmeter {

// FNV-1a: xor the byte in, then multiply, wrapping modulo 2^64. Passing the previous result as
// `hash` continues the run, so hashing a file in chunks gives the same value as hashing it whole.
std::uint64_t ContentHash(const void* bytes, std::size_t size, std::uint64_t hash) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// `source` is written after the last read has succeeded, so a failure leaves it as it was and sets
// `reason`.
bool FingerprintFile(const std::string& path, PictureSource& source, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = ::fstat(fd, &st) != 0 ? std::strerror(errno) : "Not a regular file";
    ::close(fd);
    return false;
  }
  std::uint64_t hash = kContentHashBasis, total = 0;
  std::vector<unsigned char> buffer(std::size_t{1} << 20);
  while (true) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    hash = ContentHash(buffer.data(), static_cast<std::size_t>(n), hash);
    // The size recorded is the count of bytes hashed, not st_size, so size and hash describe the
    // same content even if the file changes during the read.
    total += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  source.kind = PictureSource::Kind::File;
  source.path = path;
  source.fileBytes = total;
  source.modifiedNs =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  source.hash = hash;
  return true;
}

// A file of exactly `limit` bytes is accepted. A failure after the buffer is allocated leaves
// `bytes` with partial content, so callers must check the result.
bool ReadWholeFile(const std::string& path, std::size_t limit, std::string& bytes,
                   std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "Not a regular file";
    ::close(fd);
    return false;
  }
  // Checked before allocating, so an oversized file costs no memory.
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    reason = "The file is larger than " + std::to_string(limit >> 20) + " MiB";
    ::close(fd);
    return false;
  }
  bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (true) {
    // Also reached at the normal end, since a further read is needed to see end of file: 10 bytes
    // fill the buffer, it grows to 65546, read returns 0 and the final resize trims it to 10. For
    // an empty file it keeps read from being given a zero length, whose result 0 would look like
    // the end.
    if (got == bytes.size()) bytes.resize(got + 65536);  // the file grew meanwhile
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    // The size from fstat may be out of date by now, so the limit is applied again to what was
    // really read.
    if (got > limit) {
      reason = "The file is larger than " + std::to_string(limit >> 20) + " MiB";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  bytes.resize(got);
  return true;
}

// Any failure to open or read counts as Missing. The modification time is not compared: a file
// rewritten with the same bytes is still Same.
PictureCheck CheckPictureFile(const PictureSource& saved) {
  PictureSource now;
  std::string reason;
  if (!FingerprintFile(saved.path, now, reason)) return PictureCheck::Missing;
  return now.fileBytes == saved.fileBytes && now.hash == saved.hash ? PictureCheck::Same
                                                                    : PictureCheck::Changed;
}

// Observers are not owned, so one must remove itself before it is destroyed. One added twice is
// told twice, and a single removal takes out both entries.
void CSession::AddObserver(ISessionObserver& observer) { m_observers.push_back(&observer); }

void CSession::RemoveObserver(ISessionObserver& observer) {
  m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), &observer),
                    m_observers.end());
}

void CSession::Tell(Change change) {
  // A copy: an observer may remove itself while it is told.
  const std::vector<ISessionObserver*> observers = m_observers;
  for (ISessionObserver* o : observers) o->OnSessionChanged(change);
}

// Tells even when the picture is equal to the old one, unlike the calibration and axes setters.
void CSession::SetPicture(PictureSource picture) {
  m_state.picture = std::move(picture);
  Tell(Change::Picture);
}

void CSession::SetCalibration(const CalibrationState& calibration) {
  if (calibration == m_state.calibration) return;
  m_state.calibration = calibration;
  Tell(Change::Calibration);
}

void CSession::SetAxes(const AxesState& axes) {
  if (axes == m_state.axes) return;
  m_state.axes = axes;
  Tell(Change::Axes);
}

SessionState CSession::Snapshot() const {
  SessionState state = m_state;
  state.points = m_points.Rows();
  state.sets = m_points.Sets();
  return state;
}

// The log flags are read from `state` before it is moved away. Clearing its points and sets keeps
// m_state from holding a second copy of what m_points owns. Observers are told last, when the
// project path is in place too.
void CSession::Replace(SessionState state, std::string projectPath) {
  m_points.Assign(std::move(state.points), std::move(state.sets));
  m_points.MarkExported({});
  m_bPointsLogX = state.axes.logX;
  m_bPointsLogY = state.axes.logY;
  state.points.clear();
  state.sets.clear();
  m_state = std::move(state);
  m_projectPath = std::move(projectPath);
  TellList(Change::All);
}

void CSession::MarkSaved(std::string projectPath) {
  m_projectPath = std::move(projectPath);
  m_points.MarkExported({});
  Tell(Change::Saved);
}

// The selection holds row indices, which may name other points after the change. No separate
// Selection change is sent, so observers must take the selection as empty here.
void CSession::TellList(Change change) {
  m_selection.clear();
  Tell(change);
}

// Brings the rows into sorted, unique, in-range form: with 6 points, {5, 2, 9, 2} becomes {2, 5}.
// The sort must come first, as unique and lower_bound rely on it, and the shared form makes the
// comparison with m_selection meaningful.
void CSession::Select(std::vector<std::size_t> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows.erase(std::lower_bound(rows.begin(), rows.end(), m_points.Size()), rows.end());
  if (rows == m_selection) return;
  m_selection = std::move(rows);
  Tell(Change::Selection);
}

void CSession::MeasuredOn(const AxisMapping& mapping) {
  m_bPointsLogX = mapping.logX;
  m_bPointsLogY = mapping.logY;
}

// Tells directly rather than through TellList, so the selection survives an addition.
bool CSession::AddPoint(const PictureFrame& frame, int x, int y, const AxisMapping& mapping) {
  if (!m_points.Add(frame, x, y, mapping)) return false;
  MeasuredOn(mapping);
  Tell(Change::PointsAdded);
  RecordPoints();
  return true;
}

std::size_t CSession::AddPositions(const PictureFrame& frame,
                                   const std::vector<PicturePosition>& positions,
                                   const AxisMapping& mapping) {
  const std::size_t added = m_points.AddPositions(frame, positions, mapping);
  if (added == 0) return 0;
  MeasuredOn(mapping);
  Tell(Change::PointsAdded);
  RecordPoints();  // the whole addition is one step
  return added;
}

std::size_t CSession::RemovePoints(const std::vector<std::size_t>& indices) {
  const std::size_t removed = m_points.Remove(indices);
  if (removed == 0) return 0;
  TellList(Change::Points);
  RecordPoints();
  return removed;
}

bool CSession::UndoPoints() {
  if (!m_points.Undo()) return false;
  TellList(Change::Points);
  return true;
}

bool CSession::RedoPoints() {
  if (!m_points.Redo()) return false;
  TellList(Change::Points);
  return true;
}

void CSession::ClearPoints() {
  m_points.Clear();
  TellList(Change::Points);
}

// Choosing the set that is already current succeeds without telling anyone.
bool CSession::SelectSet(std::size_t i) {
  const std::size_t before = m_points.CurrentSet();
  if (!m_points.SelectSet(i)) return false;
  if (m_points.CurrentSet() != before) Tell(Change::CurrentSet);
  return true;
}

std::size_t CSession::AddSet(DataSet set) {
  const std::size_t i = m_points.AddSet(std::move(set));
  TellList(Change::SetAdded);
  RecordPoints();
  return i;
}

bool CSession::EditSet(std::size_t i, DataSet set) {
  if (!m_points.EditSet(i, std::move(set))) return false;
  TellList(Change::Points);
  RecordPoints();
  return true;
}

bool CSession::RemoveSet(std::size_t i) {
  if (!m_points.RemoveSet(i)) return false;
  TellList(Change::Points);
  RecordPoints();
  return true;
}

// Keeps the selection and records no step, as the values change but the rows stay. The log flags
// are updated even when the list is empty.
void CSession::FollowPoints(const AxisMapping& mapping) {
  if (!m_points.Follow(mapping)) return;
  MeasuredOn(mapping);
  if (!m_points.IsEmpty()) Tell(Change::PointValues);
}

// A true result with `show` empty means a point step, already carried out here. With `show` set,
// the caller has to put that calibration state back, as the session does not apply it.
bool CSession::Undo(const CalibrationEditState& now, std::optional<CalibrationEditState>& show) {
  show.reset();
  const std::optional<EditStep> step = m_history.Undo(now);
  if (!step) return false;
  if (step->bPoints)
    UndoPoints();
  else
    show = step->before;
  return true;
}

bool CSession::Redo(std::optional<CalibrationEditState>& show) {
  show.reset();
  const std::optional<EditStep> step = m_history.Redo();
  if (!step) return false;
  if (step->bPoints)
    RedoPoints();
  else
    show = step->after;
  return true;
}

}  // namespace plotmeter
