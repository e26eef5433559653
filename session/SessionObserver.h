// What shows the session (a window, or a test) implements to be told of its changes: the session
// calls each observer after every command that changed it, with what the command changed.
// Standard library only.
#pragma once

namespace plotmeter {

enum class SessionChange { Picture, Calibration, Axes, Points, Saved, All };

class ISessionObserver {
 public:
  virtual ~ISessionObserver() = default;
  virtual void OnSessionChanged(SessionChange change) = 0;
};

}  // namespace plotmeter
