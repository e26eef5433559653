// Decoder of a GIF frame's LZW image data into colour indices, as giflib decodes it. Standard
// library only.
//
// The data is the frame's sub-blocks joined, without their size bytes. Codes are read least
// significant bit first, from the minimum code size plus one bit, a bit wider each time the
// table fills the current width, up to 12 bits; a clear code starts the table again, and once it
// holds 4096 entries it is kept as it is until one comes (the deferred clear). The first code
// after a clear must be a pixel; a code the table does not hold yet (other than the one about to
// be made, the KwKwK case) and the end code before the last pixel are damage. What follows the
// last pixel asked for is not read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace plotmeter {

class GifLzwDecoder {
 public:
  enum class Status { kDecoding, kRanOut, kEndCode, kBadCode };

  // minCodeSize is the frame's LZW minimum code size, 0 to 8; data[0, size) must outlive the
  // decoder.
  GifLzwDecoder(int minCodeSize, const std::uint8_t* data, std::size_t size);

  // Writes the next count indices to out[0, count). False when the data ends first (kRanOut),
  // holds the end code (kEndCode) or a code the table does not hold (kBadCode), the decoder then
  // staying in that status; out's content is then unspecified.
  bool Decode(std::uint8_t* out, std::size_t count);
  Status status() const { return status_; }

 private:
  static constexpr int kCodes = 4096;
  static constexpr std::uint16_t kNone = 0xFFFF;

  void Clear();
  // The string of code, length_[code] long, written to out (a copy of where it was last written
  // when that is still in the window starting at absolute position base, else by its prefixes).
  void Write(unsigned code, std::uint8_t* out, const std::uint8_t* window, std::uint64_t base);
  bool Fail(Status status);

  const std::uint8_t* data_;
  const std::uint8_t* end_;
  std::uint64_t bits_ = 0;  // the unread bits, least significant first
  int bitCount_ = 0;
  unsigned minCodeSize_, clear_, width_;
  unsigned limit_, running_;  // counted as giflib counts them
  unsigned next_ = 0;         // the first code the table does not hold
  unsigned previous_ = kNone;
  std::uint64_t previousAt_ = 0, position_ = 0;  // absolute output positions
  Status status_ = Status::kDecoding;
  std::array<std::uint16_t, kCodes> prefix_{}, length_{};
  std::array<std::uint8_t, kCodes> suffix_{}, first_{};
  std::array<std::uint64_t, kCodes> at_{};  // where each code's string was last written
  // The rest of a string cut short by the end of the last Decode.
  std::array<std::uint8_t, kCodes> pending_{};
  std::size_t pendingFrom_ = 0, pendingTo_ = 0;
};

}  // namespace plotmeter
