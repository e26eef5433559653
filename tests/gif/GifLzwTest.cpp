// The LZW decoder on code streams built here, code by code: the table's growth, its KwKwK entry,
// the full table kept without a clear, and the streams it refuses.
#include "GifLzw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace plotmeter {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Status = GifLzwDecoder::Status;

// Packs codes least significant bit first at the width a GIF encoder uses: one bit more than
// the minimum code size after a clear, a bit more once the table's last entry at the current
// width is made (every code but the first after a clear makes one), at most 12 bits.
Bytes Pack(int minCodeSize, const std::vector<unsigned>& codes) {
  const unsigned clear = 1u << minCodeSize;
  Bytes out;
  std::uint64_t bits = 0;
  int count = 0, width = minCodeSize + 1;
  unsigned next = clear + 2;
  bool first = true;
  for (const unsigned code : codes) {
    bits |= std::uint64_t{code} << count;
    for (count += width; count >= 8; count -= 8, bits >>= 8)
      out.push_back(static_cast<std::uint8_t>(bits));
    if (code == clear) {
      width = minCodeSize + 1;
      next = clear + 2;
      first = true;
    } else if (first) {
      first = false;
    } else if (next < 4096 && next++ == (1u << width) - 1 && width < 12) {
      ++width;
    }
  }
  if (count > 0) out.push_back(static_cast<std::uint8_t>(bits));
  return out;
}

struct Decoded {
  Bytes pixels;
  Status status;
};

// The first count pixels, asked for in pieces of piece pixels.
Decoded Decode(int minCodeSize, const Bytes& data, std::size_t count, std::size_t piece) {
  GifLzwDecoder decoder(minCodeSize, data.data(), data.size());
  Decoded d{Bytes(count), Status::kDecoding};
  for (std::size_t at = 0; at < count; at += piece) {
    if (!decoder.Decode(d.pixels.data() + at, std::min(piece, count - at))) {
      d.pixels.clear();
      break;
    }
  }
  d.status = decoder.status();
  return d;
}

// 8-bit literals, each making an entry: past 512, 1024, 2048 and the full table of 4096.
std::vector<unsigned> Literals(int n) {
  std::vector<unsigned> codes = {256};
  for (int k = 0; k < n; ++k) codes.push_back(static_cast<unsigned>(k * 7 % 256));
  return codes;
}

Bytes Pixels(const std::vector<unsigned>& literals) {
  Bytes p;
  for (std::size_t k = 1; k < literals.size(); ++k)
    p.push_back(static_cast<std::uint8_t>(literals[k]));
  return p;
}

TEST(GifLzw, DecodesStreamsInAnyPieces) {
  // After 3900 literals (entries up to 4095, the table full), no clear: code 4095 is the pair of
  // the literals that made it, code 258 the first pair, and a literal still makes no entry; then
  // a clear at 12 bits and a literal at 9.
  std::vector<unsigned> full = Literals(3900);
  Bytes fullPixels = Pixels(full);
  const std::uint8_t a = fullPixels[3837], b = fullPixels[3838];
  for (const unsigned code : {4095u, 258u, 5u, 4095u, 256u, 9u}) full.push_back(code);
  for (const std::uint8_t p :
       {a, b, fullPixels[0], fullPixels[1], std::uint8_t{5}, a, b, std::uint8_t{9}})
    fullPixels.push_back(p);

  struct Case {
    const char* name;
    int minCodeSize;
    std::vector<unsigned> codes;
    Bytes pixels;
  } cases[] = {
      {"a clear, then literals", 2, {4, 1, 2, 3, 5}, {1, 2, 3}},
      {"literals without a clear first", 2, {1, 6, 2, 5}, {1, 1, 1, 2}},
      {"KwKwK: the code about to be made", 2, {4, 1, 6, 7}, {1, 1, 1, 1, 1, 1}},
      {"a string of a string", 3, {8, 1, 2, 10, 12, 3}, {1, 2, 1, 2, 1, 2, 1, 3}},
      {"a clear in the middle", 2, {4, 1, 2, 6, 4, 3, 6}, {1, 2, 1, 2, 3, 3}},
      {"past 512", 8, Literals(300), Pixels(Literals(300))},
      {"past 2048, at 12 bits", 8, Literals(2000), Pixels(Literals(2000))},
      {"the table full without a clear", 8, full, fullPixels},
      {"what follows the last pixel is not read", 2, {4, 1, 2, 7, 7, 7}, {1, 2}},
  };
  for (const Case& c : cases) {
    const Bytes data = Pack(c.minCodeSize, c.codes);
    for (const std::size_t piece : {c.pixels.size(), std::size_t{1}, std::size_t{3}}) {
      const Decoded d = Decode(c.minCodeSize, data, c.pixels.size(), piece);
      EXPECT_EQ(d.status, Status::kDecoding) << c.name << " in pieces of " << piece;
      EXPECT_EQ(d.pixels, c.pixels) << c.name << " in pieces of " << piece;
    }
  }
}

TEST(GifLzw, RefusesStreamsThatEndEarlyOrHoldUnknownCodes) {
  struct Case {
    const char* name;
    std::vector<unsigned> codes;
    std::size_t pixels;
    Status status;
  } cases[] = {
      {"the data ends (its last byte's spare bits two pixels)", {4, 1, 2}, 5, Status::kRanOut},
      {"the end code before the last pixel", {4, 1, 2, 5}, 3, Status::kEndCode},
      {"a code past the one about to be made", {4, 1, 7}, 3, Status::kBadCode},
      {"a string first after a clear", {4, 1, 2, 4, 6}, 3, Status::kBadCode},
      {"a string first of all", {6, 1}, 2, Status::kBadCode},
  };
  for (const Case& c : cases) {
    const Decoded d = Decode(2, Pack(2, c.codes), c.pixels, c.pixels);
    EXPECT_EQ(d.status, c.status) << c.name;
    EXPECT_TRUE(d.pixels.empty()) << c.name;
  }
  EXPECT_EQ(Decode(8, {}, 1, 1).status, Status::kRanOut);
}

}  // namespace
}  // namespace plotmeter
