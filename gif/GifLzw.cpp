/*
 * Turns a GIF image's LZW codes into colour indices, in pieces of whatever length the caller asks
 * for. The bit buffer, the code table and the tail of an unfinished string persist between Decode
 * calls, so successive calls continue one stream. A table entry holds a prefix chain and the
 * position of an earlier copy in the output; Write uses the copy while it lies in the current
 * buffer. A failure is final: later calls return false at once.
 */
#include "GifLzw.h"

#include <algorithm>
#include <cstring>

namespace plotmeter {

GifLzwDecoder::GifLzwDecoder(int minCodeSize, const std::uint8_t* data, std::size_t size)
    : data_(data),
      end_(data + size),
      minCodeSize_(static_cast<unsigned>(std::clamp(minCodeSize, 0, 8))),
      clear_(1u << minCodeSize_) {
  for (unsigned code = 0; code < clear_; ++code) {
    length_[code] = 1;
    suffix_[code] = first_[code] = static_cast<std::uint8_t>(code);
  }
  Clear();
}

void GifLzwDecoder::Clear() {
  width_ = minCodeSize_ + 1;
  limit_ = 1u << width_;
  running_ = next_ = clear_ + 2;
  previous_ = kNone;
}

bool GifLzwDecoder::Fail(Status status) {
  status_ = status;
  return false;
}

// `base` is the stream position of window[0]. A copy that starts before it went to an earlier
// call's buffer, so the string is rebuilt from its last byte backwards along the prefixes.
void GifLzwDecoder::Write(unsigned code, std::uint8_t* out, const std::uint8_t* window,
                          std::uint64_t base) {
  const std::size_t n = length_[code];
  if (at_[code] >= base) {
    std::memcpy(out, window + (at_[code] - base), n);
    return;
  }
  for (std::size_t k = n; k-- > 0; code = prefix_[code]) out[k] = suffix_[code];
}

bool GifLzwDecoder::Decode(std::uint8_t* out, std::size_t count) {
  if (status_ != Status::kDecoding) return false;
  std::size_t i = std::min(pendingTo_ - pendingFrom_, count);
  std::memcpy(out, pending_.data() + pendingFrom_, i);
  pendingFrom_ += i;
  // position_ already counts the pending bytes, so stepping back by those just delivered gives the
  // stream position of out[0].
  const std::uint64_t base = position_ - i;
  while (i < count) {
    if (bitCount_ < static_cast<int>(width_)) {
      for (; bitCount_ <= 56 && data_ != end_; bitCount_ += 8)
        bits_ |= std::uint64_t{*data_++} << bitCount_;
      if (bitCount_ < static_cast<int>(width_)) return Fail(Status::kRanOut);
    }
    const unsigned code = static_cast<unsigned>(bits_) & ((1u << width_) - 1);
    bits_ >>= width_;
    bitCount_ -= static_cast<int>(width_);
    // The width grows as giflib's does, counting the codes read since the clear.
    if (running_ < kCodes + 1 && ++running_ > limit_ && width_ < 12) {
      // With a minimum code size of 2, width_ starts at 3, limit_ at 8 and running_ at 6. The
      // third code after a clear takes running_ to 9, so the fourth is read with 4 bits.
      limit_ <<= 1;
      ++width_;
    }

    if (code == clear_) {
      Clear();
      continue;
    }
    if (code == clear_ + 1) return Fail(Status::kEndCode);
    const bool made = code == next_ && previous_ != kNone;  // KwKwK: the entry it makes
    if (code >= next_ && !made) return Fail(Status::kBadCode);
    if (previous_ != kNone && next_ < kCodes) {
      prefix_[next_] = static_cast<std::uint16_t>(previous_);
      suffix_[next_] = first_[made ? previous_ : code];
      first_[next_] = first_[previous_];
      length_[next_] = static_cast<std::uint16_t>(length_[previous_] + 1);
      at_[next_] = previousAt_;
      ++next_;
    }

    const std::size_t n = length_[code];
    std::uint8_t* to = out + i;
    // A string longer than the room left is built in pending_ first. With 5 bytes and room for 2,
    // two go out now and the next call starts with the other three.
    if (n > count - i) to = pending_.data();
    if (code < clear_) {
      *to = static_cast<std::uint8_t>(code);
    } else if (made) {
      Write(previous_, to, out, base);
      to[n - 1] = first_[previous_];
    } else {
      Write(code, to, out, base);
    }
    if (to != out + i) {
      std::memcpy(out + i, to, count - i);
      pendingFrom_ = count - i;
      pendingTo_ = n;
    }
    at_[code] = previousAt_ = position_;
    previous_ = code;
    position_ += n;
    i += n;
  }
  return true;
}

}  // namespace plotmeter
