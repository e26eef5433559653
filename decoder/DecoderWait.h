// How the program waits for its decoder process. Standard library only.
#pragma once

namespace plotmeter {

// The windows keep answering while the decoder works, and the user may cancel.
class IDecoderWait {
 public:
  virtual ~IDecoderWait() = default;
  // Blocks until `fd` is readable or closed (true), or until the user cancels the load (false).
  virtual bool WaitReadable(int fd) = 0;
  // The decoder's word of how far it has come: `rows` of the picture's `of` rows decoded
  // (1 <= rows <= of, rising through a load). Nothing.
  virtual void RowsDecoded(int rows, int of) {
    (void)rows;
    (void)of;
  }
};

}  // namespace plotmeter
