// Windows bitmap files for tests and benchmarks. Every field is written as given, so that a
// damaged file is as easy to make as a good one. Standard library only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plotmeter::test {

using Bytes = std::vector<std::uint8_t>;

// What the headers say. Colours are 0x00BBGGRR.
struct BmpLayout {
  std::uint32_t headerSize = 40;  // 12 core; 16..64 OS/2 2.x; 40, 52, 56, 108 (V4), 124 (V5)
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: rows stored from the top
  int bpp = 24;
  std::uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  // Red, green, blue (and alpha) masks: after a 40-byte header, inside the longer ones.
  std::vector<std::uint32_t> masks;
  // Entries of 3 bytes after a core header, of 4 otherwise; their number is also written as
  // the count of colours used (0, no palette, means 2^bpp).
  std::vector<std::uint32_t> palette;
};

// A whole file: file header, info header, masks and palette, then `bits` as given (stored rows
// or an RLE stream). The file size, pixel offset and image size fields count what is written;
// the densities are 2835 pixels per metre (72 dpi).
Bytes BmpFile(const BmpLayout& layout, const Bytes& bits);

// Uncompressed rows in the file's order (bottom-up unless the height is negative), each padded
// to 4 bytes. value(x, y), column and row from the top-left, is the palette index at 1, 4 and
// 8 bits per pixel, the 16-bit pixel at 16, and a 0x00BBGGRR colour at 24 and 32.
Bytes StoreRows(const BmpLayout& layout, const std::function<std::uint32_t(int, int)>& value);

// An RLE8 (bpp 8) or RLE4 (bpp 4) stream of rows of palette indices, rows[0] the top row, as
// common writers encode them: every row as long as given (longer than the picture reaches into
// its padding), runs of an index as runs, other stretches of 3 or more as absolute runs, an
// end of line after each row but the last and an end of bitmap after it.
Bytes EncodeRle(int bpp, const std::vector<std::vector<std::uint8_t>>& rows);

// Overwrite the little-endian 16- or 32-bit field at byte `at` of a file, to damage it.
void Put16(Bytes& file, std::size_t at, std::uint32_t v);
void Put32(Bytes& file, std::size_t at, std::uint32_t v);

// Writes bytes to a new file at path; false when it cannot.
bool WriteFile(const std::string& path, const Bytes& bytes);

// A 24-bit bitmap file of width x height pixels, rows bottom-up, whose colour at (x, y) from the
// top-left is colour(x, y); false when it cannot be written.
bool WriteBmp24(const std::string& path, int width, int height,
                const std::function<std::uint32_t(int, int)>& colour);

}  // namespace plotmeter::test
