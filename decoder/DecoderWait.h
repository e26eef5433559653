// How the program waits for its decoder process. Standard library only.
#pragma once

namespace plotmeter {

// The windows keep answering while the decoder works, and the user may cancel.
class IDecoderWait {
 public:
  virtual ~IDecoderWait() = default;
  // Blocks until `fd` is readable or closed (true), or until the user cancels the load (false).
  virtual bool WaitReadable(int fd) = 0;
};

}  // namespace plotmeter
