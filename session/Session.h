// The session: what the user has done with one picture, apart from the windows that show it.
// The picture's source (a file, with its size, modification time and content hash, and the page
// and resolution of a document; or the pixels of a pasted picture, as PNG), the calibration's
// step and its three points, the axis values and kinds, the points taken, and where the session
// was last saved as a project. Commands change it and tell its observers what changed; the
// windows show what it holds and send it their commands. Standard library only.
//
// Picture pixels: PictureFrame.h. Calibration points keep the client point they were clicked at
// with the client area's size then, as the points list's rows do, so that a graph window of the
// same size brings them back to the pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AxesState.h"
#include "EditHistory.h"
#include "PictureFrame.h"
#include "Point.h"
#include "PointList.h"
#include "SessionObserver.h"

namespace plotmeter {

// A turn of the picture (Graph > Rotate) by `radians`, clockwise or anticlockwise as seen.
struct PictureRotation {
  double radians = 0.0;
  bool clockwise = true;
};

struct PictureSource {
  enum class Kind { None, File, Pasted };
  Kind kind = Kind::None;
  std::string path;  // Kind::File: the file's path, absolute once resolved
  // A document's page (from 1) and resolution in dots per inch; 0 for a picture file.
  int page = 0, dotsPerInch = 0;
  std::uint64_t fileBytes = 0;  // the file's size
  std::int64_t modifiedNs = 0;  // its modification time, nanoseconds since 1970 (UTC)
  std::uint64_t hash = 0;       // ContentHash of its bytes
  std::string png;              // Kind::Pasted: the picture as a PNG file's bytes
  int width = 0, height = 0;    // the picture's size in pixels, as it was shown
  // The turns since the picture was opened, pasted or restored, in order: the picture shown is
  // the file's or the pasted one turned by each.
  std::vector<PictureRotation> rotations;
};

struct CalibrationPointState {
  PicturePosition position;  // picture pixels
  Point client;              // the client point clicked (y downward, not reflected)
  bool operator==(const CalibrationPointState& o) const {
    return position.x == o.position.x && position.y == o.position.y && client == o.client;
  }
};

struct CalibrationState {
  int step = 1;                           // 1 origin, 2 X maximum, 3 Y maximum, 4 measuring
  int clientWidth = 0, clientHeight = 0;  // the client area the points were clicked in
  // Those the step has: the origin from step 2, the X maximum from 3, the Y maximum in 4.
  CalibrationPointState origin, xMax, yMax;
  bool operator==(const CalibrationState& o) const {
    return step == o.step && clientWidth == o.clientWidth && clientHeight == o.clientHeight &&
           origin == o.origin && xMax == o.xMax && yMax == o.yMax;
  }
  bool operator!=(const CalibrationState& o) const { return !(*this == o); }
};

struct SessionState {
  PictureSource picture;
  CalibrationState calibration;
  AxesState axes;
  std::vector<PointRow> points;
  std::vector<DataSet> sets;  // the points' data sets; none stands for the first set alone
};

// FNV-1a, 64 bits, over `bytes`, going on from `hash` (the offset basis to begin with; prime
// 0x100000001b3): fast, not cryptographic, enough to tell a changed picture file.
inline constexpr std::uint64_t kContentHashBasis = 0xcbf29ce484222325ULL;
std::uint64_t ContentHash(const void* bytes, std::size_t size,
                          std::uint64_t hash = kContentHashBasis);

// Fills `source` (Kind::File) with `path`'s size, modification time and ContentHash. False with
// the system's reason when the file cannot be read.
bool FingerprintFile(const std::string& path, PictureSource& source, std::string& reason);

// The bytes of the file at `path`, refused (with the reason) when it cannot be read or holds more
// than `limit` bytes.
bool ReadWholeFile(const std::string& path, std::size_t limit, std::string& bytes,
                   std::string& reason);

// What a picture file on disk is now, against the source saved: as saved, missing (or not
// readable), or changed (its size or content differs).
enum class PictureCheck { Same, Missing, Changed };
PictureCheck CheckPictureFile(const PictureSource& saved);

class CSession {
 public:
  using Change = SessionChange;

  // The picture, the calibration and the axes; the points and their data sets are Points() (the
  // state's own are empty), and Snapshot() has them all.
  const SessionState& State() const { return m_state; }
  SessionState Snapshot() const;
  // Where the session was last saved or opened as a project; empty before.
  const std::string& ProjectPath() const { return m_projectPath; }

  // Observers are told after every command, in the order they were added; each stays until it
  // is removed (before it goes).
  void AddObserver(ISessionObserver& observer);
  void RemoveObserver(ISessionObserver& observer);

  void SetPicture(PictureSource picture);
  // These two tell no one when nothing changes.
  void SetCalibration(const CalibrationState& calibration);
  void SetAxes(const AxesState& axes);
  // The whole state at once, as a project opened brings it: its points count as saved, and their
  // values as measured on its axes' kinds.
  void Replace(SessionState state, std::string projectPath);
  // The session was written to `projectPath`: every point counts as saved.
  void MarkSaved(std::string projectPath);

  // --- The points (see CPointList): each command tells what it changed, and nothing when it
  // changed nothing.
  const CPointList& Points() const { return m_points; }
  // The axis kinds the rows' values were last measured on, for their texts.
  bool PointsLogX() const { return m_bPointsLogX; }
  bool PointsLogY() const { return m_bPointsLogY; }
  bool AddPoint(const PictureFrame& frame, int x, int y, const AxisMapping& mapping);
  std::size_t AddPositions(const PictureFrame& frame, const std::vector<PicturePosition>& positions,
                           const AxisMapping& mapping);
  std::size_t RemovePoints(const std::vector<std::size_t>& indices);
  bool UndoPoints();
  bool RedoPoints();
  // A new picture: no rows, the first set alone, no history of the list.
  void ClearPoints();
  bool SelectSet(std::size_t i);
  std::size_t AddSet(DataSet set = {});
  bool EditSet(std::size_t i, DataSet set);
  bool RemoveSet(std::size_t i);
  // In the measuring step the rows follow the calibration `mapping` (measured again when it
  // changed); out of it they keep their values.
  void FollowPoints(const AxisMapping& mapping);
  void HoldPoints() { m_points.Hold(); }
  // Rows copied or saved (all when `indices` is empty).
  void MarkExported(const std::vector<std::size_t>& indices) { m_points.MarkExported(indices); }
  // The rows selected in the points table, ascending, without repeats or rows past the end. Rows
  // appended keep it; every other change of the list selects none.
  const std::vector<std::size_t>& Selection() const { return m_selection; }
  void Select(std::vector<std::size_t> rows);

  // --- The history of the edits (CEditHistory): undo and redo are the session's commands. The
  // calibration and axes of an edit are given as the windows hold them (`now`), the calibration
  // points as the calibration stores them.
  const CEditHistory& History() const { return m_history; }
  // A new history: a new picture, or a calibration that a resize restarted.
  void ClearHistory() { m_history.Clear(); }
  // After an edit that may have changed the calibration or the axes since `before`: one step of
  // the history when it did.
  void RecordCalibrationEdit(const CalibrationEditState& before, const CalibrationEditState& now) {
    m_history.RecordCalibration(before, now);
  }
  // The calibration and axes as the windows show them, in the history's terms, told with every
  // change of them: each command that changes the points list or its data sets (an add, a
  // removal, a set added, edited or removed) is one step of the history, recorded against it (a
  // change of the axes not yet kept goes first).
  void SetEditState(const CalibrationEditState& now) { m_editNow = now; }
  // The last edit taken back (Undo), or the last one taken back made again (Redo); false when
  // there is none. A change of the points list the session makes itself, telling its observers;
  // for a change of the calibration or the axes `show` is the state the windows are to show,
  // after which they tell EditShown with what they show.
  bool Undo(const CalibrationEditState& now, std::optional<CalibrationEditState>& show);
  bool Redo(std::optional<CalibrationEditState>& show);
  void EditShown(const CalibrationEditState& now) { m_history.Shown(now); }

 private:
  void Tell(Change change);
  void MeasuredOn(const AxisMapping& mapping);
  // A change of the list as a whole: no row selected, then the observers told.
  void TellList(Change change);
  // A command changed the points list: one step of the history.
  void RecordPoints() { m_history.RecordPoints(m_editNow); }

  SessionState m_state;
  CPointList m_points;
  std::vector<std::size_t> m_selection;
  bool m_bPointsLogX = false, m_bPointsLogY = false;
  std::string m_projectPath;
  std::vector<ISessionObserver*> m_observers;
  CEditHistory m_history;
  CalibrationEditState m_editNow;
};

}  // namespace plotmeter
