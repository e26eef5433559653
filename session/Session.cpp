#include "Session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace plotmeter {

std::uint64_t ContentHash(const void* bytes, std::size_t size, std::uint64_t hash) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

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
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    reason = "The file is larger than " + std::to_string(limit >> 20) + " MiB";
    ::close(fd);
    return false;
  }
  bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (true) {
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

PictureCheck CheckPictureFile(const PictureSource& saved) {
  PictureSource now;
  std::string reason;
  if (!FingerprintFile(saved.path, now, reason)) return PictureCheck::Missing;
  return now.fileBytes == saved.fileBytes && now.hash == saved.hash ? PictureCheck::Same
                                                                    : PictureCheck::Changed;
}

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

void CSession::SetPoints(std::vector<PointRow> points) {
  m_state.points = std::move(points);
  Tell(Change::Points);
}

void CSession::Replace(SessionState state, std::string projectPath) {
  m_state = std::move(state);
  m_projectPath = std::move(projectPath);
  Tell(Change::All);
}

void CSession::MarkSaved(std::string projectPath) {
  m_projectPath = std::move(projectPath);
  for (PointRow& row : m_state.points) row.bExported = true;
  Tell(Change::Saved);
}

}  // namespace plotmeter
