/*
 * Builds Windows bitmap files in memory and writes them to disk. Pixel data is made first, as
 * padded raw rows or as an RLE stream, and BmpFile then puts the headers, masks and palette in
 * front of it. BmpFile copies that data unread, so the layout given to it has to match the one the
 * data was made from. No state is kept between calls; the layout and the byte vectors carry
 * everything.
 */
#include "BmpWriter.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace plotmeter::test {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kSrgb = 0x73524742;  // 'sRGB', the colour space of V4 and V5 headers

// Bytes per stored row, rounded up to a multiple of 4: 3 pixels at 24 bpp are 72 bits, (72 + 31) /
// 32 = 3 words, so 12 bytes.
std::size_t Stride(const BmpLayout& layout) {
  return (static_cast<std::size_t>(layout.width) * layout.bpp + 31) / 32 * 4;
}

// Appends one RLE row: runs where an index repeats, absolute runs over other stretches.
void EncodeRleRow(int bpp, const std::vector<std::uint8_t>& row, Bytes& out) {
  // At 8 bpp, indices 7 7 7 1 2 3 3 become the pairs 03 07, 01 01, 01 02, 02 03.
  const std::size_t n = row.size();
  std::size_t p = 0;
  while (p < n) {
    std::size_t run = 1;
    while (p + run < n && run < 255 && row[p + run] == row[p]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(run));
      // RLE4 alternates between the two nibbles of the byte, so times 17 puts the index in both: 5
      // gives 0x55. Indices must stay below 16.
      out.push_back(static_cast<std::uint8_t>(bpp == 4 ? row[p] * 17 : row[p]));
      p += run;
      continue;
    }
    // A stretch up to the next repeat; shorter than 3 it has no absolute form.
    std::size_t end = p + 1;
    while (end < n && end - p < 255 && !(end + 1 < n && row[end] == row[end + 1])) ++end;
    const std::size_t count = end - p;
    // After a zero byte, the counts 0, 1 and 2 mean end of line, end of bitmap and delta, so short
    // stretches go out as runs of one.
    if (count < 3) {
      for (std::size_t k = p; k < end; ++k) {
        out.push_back(1);
        out.push_back(static_cast<std::uint8_t>(bpp == 4 ? row[k] << 4 : row[k]));
      }
    } else {
      out.push_back(0);
      out.push_back(static_cast<std::uint8_t>(count));
      const std::size_t start = out.size();
      for (std::size_t k = p; k < end; ++k) {
        if (bpp == 8)
          out.push_back(row[k]);
        else if ((k - p) % 2 == 0)
          out.push_back(static_cast<std::uint8_t>(row[k] << 4));
        else
          out.back() = static_cast<std::uint8_t>(out.back() | row[k]);
      }
      // Absolute data must fill whole 16-bit words. In RLE4, indices 1 to 5 give 00 05 12 34 50
      // 00, the last byte being this padding.
      if ((out.size() - start) % 2) out.push_back(0);
    }
    p = end;
  }
}

}  // namespace

void Put16(Bytes& file, std::size_t at, std::uint32_t v) {
  file[at] = static_cast<std::uint8_t>(v);
  file[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& file, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes BmpFile(const BmpLayout& layout, const Bytes& bits) {
  const std::uint32_t hs = layout.headerSize;
  const bool core = hs == 12;
  // Only a 40-byte header is followed by separate masks; with three of them and two palette
  // entries the pixels start at 14 + 40 + 12 + 8 = 74.
  const std::size_t masksAfter = hs == 40 ? 4 * layout.masks.size() : 0;
  const std::size_t entry = core ? 3 : 4;
  const std::size_t paletteAt = kFileHeaderSize + hs + masksAfter;
  const std::size_t offBits = paletteAt + entry * layout.palette.size();
  Bytes b(offBits + bits.size(), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offBits));
  const std::size_t h = kFileHeaderSize;
  Put32(b, h, hs);
  if (core) {
    Put16(b, h + 4, static_cast<std::uint32_t>(layout.width));
    Put16(b, h + 6, static_cast<std::uint32_t>(layout.height));
    Put16(b, h + 8, 1);
    Put16(b, h + 10, static_cast<std::uint32_t>(layout.bpp));
  } else {
    // The fields that follow each other in every longer header, as far as this one reaches.
    const std::uint32_t fields[] = {static_cast<std::uint32_t>(layout.width),
                                    static_cast<std::uint32_t>(layout.height),
                                    0,
                                    layout.compression,
                                    static_cast<std::uint32_t>(bits.size()),
                                    2835,
                                    2835,
                                    static_cast<std::uint32_t>(layout.palette.size())};
    // Field i ends 8 + 4 * i bytes into the header, so a 16-byte header takes only the first three
    // and nothing spills into the palette.
    for (std::size_t i = 0; i < 8 && 8 + 4 * i <= hs; ++i) Put32(b, h + 4 + 4 * i, fields[i]);
    // Planes and bit depth share the third slot, which the loop filled with 0, so they must be
    // written after it.
    Put16(b, h + 12, 1);
    Put16(b, h + 14, static_cast<std::uint32_t>(layout.bpp));
  }
  // Right after a 40-byte header, and at the same place inside the longer ones.
  for (std::size_t i = 0; i < layout.masks.size(); ++i) Put32(b, h + 40 + 4 * i, layout.masks[i]);
  if (hs >= 108) Put32(b, h + 56, kSrgb);
  std::size_t p = paletteAt;
  // Blue goes first: 0x00302010 is stored as 30 20 10. The fourth byte of a longer entry keeps its
  // initial 0.
  for (std::uint32_t c : layout.palette) {
    b[p] = static_cast<std::uint8_t>(c >> 16);
    b[p + 1] = static_cast<std::uint8_t>(c >> 8);
    b[p + 2] = static_cast<std::uint8_t>(c);
    p += entry;
  }
  std::copy(bits.begin(), bits.end(), b.begin() + static_cast<std::ptrdiff_t>(offBits));
  return b;
}

Bytes StoreRows(const BmpLayout& layout, const std::function<std::uint32_t(int, int)>& value) {
  const int w = layout.width, h = std::abs(layout.height);
  const std::size_t stride = Stride(layout);
  // The zero fill matters: the 1 and 4 bpp cases OR into these bytes, and row padding is never
  // written.
  Bytes bits(stride * static_cast<std::size_t>(h), 0);
  for (int stored = 0; stored < h; ++stored) {
    // With height 3 the first stored row is y = 2; with height -3 it is y = 0.
    const int y = layout.height < 0 ? stored : h - 1 - stored;
    std::uint8_t* row = bits.data() + stride * static_cast<std::size_t>(stored);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = value(x, y);
      switch (layout.bpp) {
        case 1:
          // The leftmost pixel takes the highest bit: x = 10 lands in byte 1, bit 5.
          row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (v & 1) << (7 - x % 8));
          break;
        case 4:
          row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (v & 15) << (x % 2 ? 0 : 4));
          break;
        default:
          // Little-endian bytes; a colour 0x00BBGGRR goes out as blue, green, red.
          const int bytes = layout.bpp / 8;
          const std::uint32_t little =
              bytes >= 3 ? (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16 : v;
          for (int k = 0; k < bytes; ++k)
            row[x * bytes + k] = static_cast<std::uint8_t>(little >> (8 * k));
          break;
      }
    }
  }
  return bits;
}

Bytes EncodeRle(int bpp, const std::vector<std::vector<std::uint8_t>>& rows) {
  Bytes out;
  // Testing before the decrement lets the unsigned index stop after row 0. With no rows the stream
  // is empty, without even an end of bitmap.
  for (std::size_t y = rows.size(); y-- > 0;) {  // the stream runs bottom-up
    EncodeRleRow(bpp, rows[y], out);
    out.push_back(0);
    out.push_back(y == 0 ? 1 : 0);
  }
  return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Flushing pushes buffered bytes out before the state is read; a failed open also ends up here
  // as false, since the stream stays failed.
  return static_cast<bool>(out.flush());
}

bool WriteBmp24(const std::string& path, int width, int height,
                const std::function<std::uint32_t(int, int)>& colour) {
  // The defaults supply the rest: a 40-byte header, 24 bpp and no compression.
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  return WriteFile(path, BmpFile(layout, StoreRows(layout, colour)));
}

}  // namespace plotmeter::test
