#include "BmpReader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "AlphaOnWhite.h"
#include "FileBytes.h"
#include "ThreadPool.h"

namespace plotmeter {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
// The headers, colour masks and palette all lie within a file's first bytes: 14 + 124 + 12 +
// 256 * 4 of them at the most.
constexpr std::size_t kHeadBytes = 4096;

// A density ratio beyond this (X against Y pixels per metre, either way) describes no picture
// that can be shown; the corpus of damaged files uses it to mark corrupted headers.
constexpr std::int64_t kMaxDensityRatio = 1000;

enum class HeaderKind { kCore, kOs2, kWindows };
enum class Coding { kRgb, kRle8, kRle4, kBitfields };

// One colour channel of a 16- or 32-bit pixel: the bits under `mask`, shifted down by `shift`,
// range 0..max.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
};

// What the headers say, checked against the file.
struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, always positive
  bool topDown = false;
  int bpp = 0;
  Coding coding = Coding::kRgb;
  Channel channels[3];  // red, green, blue
  Channel alpha;        // mask 0: no alpha
  COLORREF palette[256] = {};
  unsigned paletteCount = 0;
  std::uint64_t bitsOffset = 0;        // where the pixel data starts in the file
  const std::uint8_t* bits = nullptr;  // the pixel data in memory: the file's, or the RLE stream
  std::size_t bitsSize = 0;            // bytes of pixel data available (RLE: the stream)
  std::uint64_t stride = 0;            // bytes per uncompressed row, padded to 32 bits
};

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

std::int32_t I32(const std::uint8_t* p) {
  const std::uint32_t u = U32(p);
  return u <= 0x7FFFFFFFu ? static_cast<std::int32_t>(u)
                          : static_cast<std::int32_t>(u - 0x80000000u) - 0x7FFFFFFF - 1;
}

// Why a file is refused: the kind a user is told and a one-line reason.
struct Refusal {
  PictureError error = PictureError::None;
  std::string reason;
};

bool Fail(Refusal* why, PictureError error, std::string reason) {
  why->error = error;
  why->reason = std::move(reason);
  return false;
}

bool IsRle(const Layout& L) { return L.coding == Coding::kRle8 || L.coding == Coding::kRle4; }

// OS/2 2.x headers may stop after any of their fields; these sizes are not also Windows ones.
bool IsOs2HeaderSize(std::uint32_t size) {
  switch (size) {
    case 16:
    case 20:
    case 24:
    case 28:
    case 32:
    case 36:
    case 42:
    case 44:
    case 46:
    case 48:
    case 60:
    case 64:
      return true;
    default:
      return false;
  }
}

bool IsWindowsHeaderSize(std::uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

int CountTrailingZeros(std::uint32_t v) {
  int n = 0;
  while ((v & 1u) == 0) {
    v >>= 1;
    ++n;
  }
  return n;
}

bool MakeChannel(std::uint32_t mask, int bpp, Channel* out, Refusal* why) {
  if (mask == 0) return Fail(why, PictureError::Damaged, "a colour mask is empty");
  if (bpp == 16 && mask > 0xFFFFu)
    return Fail(why, PictureError::Damaged, "a colour mask lies outside the 16-bit pixel");
  const int shift = CountTrailingZeros(mask);
  const std::uint32_t value = mask >> shift;
  if ((value & (value + 1)) != 0)
    return Fail(why, PictureError::Damaged, "a colour mask is not contiguous");
  *out = Channel{mask, shift, value};
  return true;
}

// Channel value v (0..max) on the full 8-bit range, rounded to nearest.
std::uint8_t Scale(std::uint32_t v, std::uint32_t max) {
  return static_cast<std::uint8_t>((std::uint64_t{v} * 255u + max / 2) / max);
}

// --- headers, in the order a file holds them ----------------------------------------------
// `data` holds at least the first min(size, kHeadBytes) bytes of a file of `size` bytes: every
// header field, mask and palette entry lies within them.

// The fields of an info header; those a shorter header lacks are 0.
struct InfoHeader {
  HeaderKind kind = HeaderKind::kWindows;
  std::uint32_t size = 0;
  std::int64_t width = 0, height = 0;
  unsigned planes = 0, bpp = 0;
  std::uint32_t compression = 0, sizeImage = 0, colorsUsed = 0;
  std::int64_t xDensity = 0, yDensity = 0;
};

// The 14-byte file header: the signature, the file size and the pixel data offset.
bool ReadFileHeader(const std::uint8_t* data, std::size_t size, std::uint32_t* offBits,
                    Refusal* why) {
  if (size >= 2 && (data[0] != 'B' || data[1] != 'M'))
    return Fail(why, PictureError::NotAPicture, "no \"BM\" signature: not a Windows bitmap");
  if (size < kFileHeaderSize + 4)
    return Fail(why, PictureError::Truncated, "file too short for a bitmap header");
  // The file size field is often wrong on the small side; a larger one means the file was cut.
  if (U32(data + 2) > size)
    return Fail(why, PictureError::Truncated, "file is shorter than its header says");
  *offBits = U32(data + 10);
  return true;
}

// The info header: its kind from its size, then the fields that size holds.
bool ReadInfoHeader(const std::uint8_t* data, std::size_t size, InfoHeader* info, Refusal* why) {
  const std::uint32_t headerSize = U32(data + kFileHeaderSize);
  if (headerSize == kCoreHeaderSize)
    info->kind = HeaderKind::kCore;
  else if (IsWindowsHeaderSize(headerSize))
    info->kind = HeaderKind::kWindows;
  else if (IsOs2HeaderSize(headerSize))
    info->kind = HeaderKind::kOs2;
  else
    return Fail(why, PictureError::NotAPicture,
                "unknown info-header size " + std::to_string(headerSize));
  if (headerSize > size - kFileHeaderSize)
    return Fail(why, PictureError::Truncated, "file ends inside its info header");
  info->size = headerSize;
  const std::uint8_t* h = data + kFileHeaderSize;

  if (info->kind == HeaderKind::kCore) {
    info->width = U16(h + 4);
    info->height = U16(h + 6);
    info->planes = U16(h + 8);
    info->bpp = U16(h + 10);
    return true;
  }
  info->width = I32(h + 4);
  info->height = I32(h + 8);
  info->planes = U16(h + 12);
  info->bpp = U16(h + 14);
  if (headerSize >= 20) info->compression = U32(h + 16);
  if (headerSize >= 24) info->sizeImage = U32(h + 20);
  if (headerSize >= 28) info->xDensity = I32(h + 24);
  if (headerSize >= 32) info->yDensity = I32(h + 28);
  if (headerSize >= 36) info->colorsUsed = U32(h + 32);
  if (info->kind == HeaderKind::kOs2) {
    if (headerSize >= 46 && U16(h + 44) != 0)
      return Fail(why, PictureError::NotAPicture, "OS/2 rows not recorded bottom to top");
    if (headerSize >= 60 && U32(h + 56) != 0)
      return Fail(why, PictureError::NotAPicture, "OS/2 colour encoding other than RGB");
  }
  return true;
}

// Planes, width and height, and the row order that the height's sign gives.
bool ReadGeometry(const InfoHeader& info, Layout* L, Refusal* why) {
  if (info.planes != 1)
    return Fail(why, PictureError::Damaged, "planes must be 1, not " + std::to_string(info.planes));
  if (info.width <= 0) return Fail(why, PictureError::Damaged, "width must be positive");
  if (info.height == 0) return Fail(why, PictureError::Damaged, "height must not be 0");
  if (info.height < 0 && info.kind != HeaderKind::kWindows)
    return Fail(why, PictureError::Damaged, "negative height in an OS/2 header");
  L->topDown = info.height < 0;
  L->width = info.width;
  L->height = info.height < 0 ? -info.height : info.height;
  if (L->width > PixelSurface::kMaxSide || L->height > PixelSurface::kMaxSide)
    return Fail(why, PictureError::TooLarge,
                "picture larger than " + std::to_string(PixelSurface::kMaxSide) + " pixels a side");
  return true;
}

// The bit depth and the compression, which must suit each other and the header kind.
bool ReadDepthAndCoding(const InfoHeader& info, Layout* L, Refusal* why) {
  const bool windows = info.kind == HeaderKind::kWindows;
  const unsigned bpp = info.bpp;
  switch (bpp) {
    case 1:
    case 4:
    case 8:
    case 24:
      break;
    case 16:
    case 32:
      if (!windows)
        return Fail(why, PictureError::Damaged,
                    std::to_string(bpp) + " bits per pixel in an OS/2 header");
      break;
    case 0:
      return Fail(why, PictureError::NotAPicture,
                  "0 bits per pixel: a JPEG or PNG payload, which only printers take");
    case 2:
      return Fail(why, PictureError::NotAPicture, "2 bits per pixel is a Windows CE format");
    case 64:
      return Fail(why, PictureError::NotAPicture,
                  "64 bits per pixel is not a bitmap Windows loads");
    default:
      return Fail(why, PictureError::Damaged,
                  "bit count " + std::to_string(bpp) + " is not a bitmap depth");
  }
  L->bpp = static_cast<int>(bpp);

  switch (info.compression) {
    case 0:
      L->coding = Coding::kRgb;
      break;
    case 1:
      if (bpp != 8) return Fail(why, PictureError::Damaged, "RLE8 needs 8 bits per pixel");
      L->coding = Coding::kRle8;
      break;
    case 2:
      if (bpp != 4) return Fail(why, PictureError::Damaged, "RLE4 needs 4 bits per pixel");
      L->coding = Coding::kRle4;
      break;
    case 3:
      if (!windows)
        return Fail(why, PictureError::NotAPicture, "OS/2 Huffman 1D compression is not supported");
      if (bpp != 16 && bpp != 32)
        return Fail(why, PictureError::Damaged, "bit fields need 16 or 32 bits per pixel");
      L->coding = Coding::kBitfields;
      break;
    case 4:
      if (!windows)
        return Fail(why, PictureError::NotAPicture, "OS/2 RLE24 compression is not supported");
      return Fail(why, PictureError::NotAPicture, "JPEG payload, which only printers take");
    case 5:
      return Fail(why, PictureError::NotAPicture, "PNG payload, which only printers take");
    case 6:
      return Fail(why, PictureError::NotAPicture, "alpha bit fields are a Windows CE format");
    default:
      return Fail(why, PictureError::NotAPicture,
                  "unknown compression " + std::to_string(info.compression));
  }
  if (IsRle(*L) && L->topDown)
    return Fail(why, PictureError::Damaged, "RLE bitmaps cannot be top-down");
  return true;
}

bool CheckDensity(const InfoHeader& info, Refusal* why) {
  const std::int64_t x = info.xDensity, y = info.yDensity;
  if (x > 0 && y > 0 && (x / y > kMaxDensityRatio || y / x > kMaxDensityRatio))
    return Fail(why, PictureError::Damaged, "absurd pixel density");
  return true;
}

// The colour masks of a 16- or 32-bit picture: after a 40-byte header, inside the longer ones,
// or the defaults of BI_RGB. Sets *headersEnd to where the headers and masks end.
bool ReadMasks(const std::uint8_t* data, std::size_t size, const InfoHeader& info, Layout* L,
               std::size_t* headersEnd, Refusal* why) {
  *headersEnd = kFileHeaderSize + info.size;
  if (L->coding == Coding::kBitfields) {
    const std::uint8_t* masks = data + kFileHeaderSize + 40;
    if (info.size == 40) {
      if (size - *headersEnd < 12)
        return Fail(why, PictureError::Truncated, "file ends inside its colour masks");
      masks = data + *headersEnd;
      *headersEnd += 12;
    }
    for (int c = 0; c < 3; ++c) {
      if (!MakeChannel(U32(masks + 4 * c), L->bpp, &L->channels[c], why)) return false;
    }
    const std::uint32_t r = L->channels[0].mask, g = L->channels[1].mask, b = L->channels[2].mask;
    if ((r & g) || (r & b) || (g & b))
      return Fail(why, PictureError::Damaged, "colour masks overlap");
    // The headers from 56 bytes on hold an alpha mask after the colour masks. One that is not
    // a channel of its own is left out, as before alpha was read.
    Refusal ignored;
    Channel alpha;
    if (info.size >= 56 && MakeChannel(U32(masks + 12), L->bpp, &alpha, &ignored) &&
        (alpha.mask & (r | g | b)) == 0)
      L->alpha = alpha;
  } else if (L->bpp == 16) {
    L->channels[0] = Channel{0x7C00u, 10, 31};
    L->channels[1] = Channel{0x03E0u, 5, 31};
    L->channels[2] = Channel{0x001Fu, 0, 31};
  } else if (L->bpp == 32) {
    L->channels[0] = Channel{0xFF0000u, 16, 255};
    L->channels[1] = Channel{0x00FF00u, 8, 255};
    L->channels[2] = Channel{0x0000FFu, 0, 255};
  }
  return true;
}

// The palette, and the pixel data offset that bounds it. A core header always implies 2^bpp
// entries of 3 bytes; the others give a count (0 meaning 2^bpp) of 4-byte entries. A count the
// file states must fit in the file; an implied one, and any beyond 2^bpp, is cut to what lies
// before the pixel data.
bool ReadPalette(const std::uint8_t* data, std::size_t size, const InfoHeader& info,
                 std::uint32_t offBits, std::size_t headersEnd, Layout* L, Refusal* why) {
  const std::size_t entrySize = info.kind == HeaderKind::kCore ? 3 : 4;
  const std::uint64_t fullPalette = L->bpp <= 8 ? (std::uint64_t{1} << L->bpp) : 0;
  const bool implied = info.kind == HeaderKind::kCore || info.colorsUsed == 0;
  const std::uint64_t declared = implied ? fullPalette : std::uint64_t{info.colorsUsed};
  if (!implied && declared * entrySize > size - headersEnd)
    // Up to 256 entries a palette may hold; a count beyond them is no palette that was cut.
    return Fail(why, declared > 256 ? PictureError::Damaged : PictureError::Truncated,
                "palette larger than the file");
  if (offBits < headersEnd)
    return Fail(why, PictureError::Damaged, "pixel data offset points inside the headers");
  if (offBits > size)  // the file ends before its pixel data begins
    return Fail(why, PictureError::Truncated, "pixel data offset lies past the end of the file");
  if (L->bpp > 8) return true;
  const std::uint64_t room = (offBits - headersEnd) / entrySize;
  L->paletteCount = static_cast<unsigned>(std::min({declared, fullPalette, room}));
  if (L->paletteCount == 0) return Fail(why, PictureError::Damaged, "palette is empty");
  const std::uint8_t* p = data + headersEnd;
  for (unsigned i = 0; i < L->paletteCount; ++i, p += entrySize)
    L->palette[i] = MakeColor(p[2], p[1], p[0]);
  return true;
}

// Where the pixel data lies and how much of it the file holds: an RLE stream as long as the
// image size field says (or the rest of the file), uncompressed rows whole to the last pixel.
bool ReadPixelExtent(std::size_t size, const InfoHeader& info, std::uint32_t offBits, Layout* L,
                     Refusal* why) {
  L->bitsOffset = offBits;
  const std::size_t available = size - offBits;
  if (info.sizeImage > available)
    return Fail(why, PictureError::Truncated,
                "image size field claims more data than the file holds");
  // Both factors are at most 2^20 and 32: the products fit easily in 64 bits.
  const std::uint64_t rowBits = static_cast<std::uint64_t>(L->width) * L->bpp;
  L->stride = (rowBits + 31) / 32 * 4;
  if (IsRle(*L)) {
    L->bitsSize = info.sizeImage != 0 ? info.sizeImage : available;
    return true;
  }
  const std::uint64_t needed =
      L->stride * static_cast<std::uint64_t>(L->height - 1) + (rowBits + 7) / 8;
  if (needed > available) return Fail(why, PictureError::Truncated, "pixel data is cut short");
  L->bitsSize = available;
  return true;
}

// Reads and checks the headers, masks and palette, step by step as the file holds them.
bool ReadLayout(const std::uint8_t* data, std::size_t size, Layout* L, Refusal* why) {
  std::uint32_t offBits = 0;
  InfoHeader info;
  std::size_t headersEnd = 0;
  return ReadFileHeader(data, size, &offBits, why) && ReadInfoHeader(data, size, &info, why) &&
         ReadGeometry(info, L, why) && ReadDepthAndCoding(info, L, why) &&
         CheckDensity(info, why) && ReadMasks(data, size, info, L, &headersEnd, why) &&
         ReadPalette(data, size, info, offBits, headersEnd, L, why) &&
         ReadPixelExtent(size, info, offBits, L, why);
}

// --- uncompressed rows -------------------------------------------------------------------

bool DecodeIndexedRow(const Layout& L, const std::uint8_t* src, COLORREF* dst, Refusal* why) {
  const int w = static_cast<int>(L.width);
  const unsigned count = L.paletteCount;
  unsigned bad = 0;  // OR of every index's "beyond the palette" test, checked once per row
  switch (L.bpp) {
    case 1:
      for (int x = 0; x < w; ++x) {
        const unsigned i = (src[x >> 3] >> (7 - (x & 7))) & 1u;
        bad |= i >= count;
        dst[x] = L.palette[i];
      }
      break;
    case 4:
      for (int x = 0; x < w; ++x) {
        const unsigned i = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
        bad |= i >= count;
        dst[x] = L.palette[i];
      }
      break;
    default:
      for (int x = 0; x < w; ++x) {
        const unsigned i = src[x];
        bad |= i >= count;
        dst[x] = L.palette[i];
      }
      break;
  }
  if (bad)
    return Fail(why, PictureError::Damaged, "a pixel uses a palette index beyond the palette");
  return true;
}

void DecodeRgb24Row(const std::uint8_t* src, COLORREF* dst, int w) {
  for (int x = 0; x < w; ++x, src += 3)
    dst[x] = COLORREF{src[2]} | (COLORREF{src[1]} << 8) | (COLORREF{src[0]} << 16);
}

// Per-channel tables from channel value to 8 bits, for channels of at most 16 bits: red, green,
// blue and, when there is one, alpha.
struct ChannelTables {
  std::vector<std::uint8_t> table[4];
  explicit ChannelTables(const Layout& L) {
    const Channel* channels[4] = {&L.channels[0], &L.channels[1], &L.channels[2], &L.alpha};
    for (int c = 0; c < 4; ++c) {
      const Channel& channel = *channels[c];
      if (channel.mask == 0) continue;
      table[c].resize(std::size_t{channel.max} + 1);
      for (std::uint32_t v = 0; v <= channel.max; ++v) table[c][v] = Scale(v, channel.max);
    }
  }
};

// Rows with an alpha channel are decoded with the 8-bit alpha in each pixel's top byte, laid on
// white once the whole picture is known (LayOnWhite).
void DecodeRgb16Row(const Layout& L, const ChannelTables& t, const std::uint8_t* src,
                    COLORREF* dst) {
  const Channel& r = L.channels[0];
  const Channel& g = L.channels[1];
  const Channel& b = L.channels[2];
  const Channel& a = L.alpha;
  for (int x = 0; x < static_cast<int>(L.width); ++x, src += 2) {
    const std::uint32_t p = U16(src);
    dst[x] = MakeColor(t.table[0][(p & r.mask) >> r.shift], t.table[1][(p & g.mask) >> g.shift],
                       t.table[2][(p & b.mask) >> b.shift]);
    if (a.mask != 0) dst[x] |= COLORREF{t.table[3][(p & a.mask) >> a.shift]} << 24;
  }
}

void DecodeRgb32Row(const Layout& L, const std::uint8_t* src, COLORREF* dst) {
  const Channel& r = L.channels[0];
  const Channel& g = L.channels[1];
  const Channel& b = L.channels[2];
  const Channel& a = L.alpha;
  const int w = static_cast<int>(L.width);
  if (r.max == 255 && g.max == 255 && b.max == 255 && a.mask == 0) {
    for (int x = 0; x < w; ++x, src += 4) {
      const std::uint32_t p = U32(src);
      dst[x] = COLORREF{(p & r.mask) >> r.shift} | (COLORREF{(p & g.mask) >> g.shift} << 8) |
               (COLORREF{(p & b.mask) >> b.shift} << 16);
    }
    return;
  }
  for (int x = 0; x < w; ++x, src += 4) {
    const std::uint32_t p = U32(src);
    dst[x] = MakeColor(Scale((p & r.mask) >> r.shift, r.max), Scale((p & g.mask) >> g.shift, g.max),
                       Scale((p & b.mask) >> b.shift, b.max));
    if (a.mask != 0) dst[x] |= COLORREF{Scale((p & a.mask) >> a.shift, a.max)} << 24;
  }
}

// Decodes row y of the file's order (y = 0 first) from src into its place in the picture.
bool DecodeRow(const Layout& L, const ChannelTables* tables, const std::uint8_t* src, int y,
               PixelSurface& out, Refusal* why) {
  const int h = static_cast<int>(L.height);
  COLORREF* dst = out.Row(L.topDown ? y : h - 1 - y);
  switch (L.bpp) {
    case 1:
    case 4:
    case 8:
      return DecodeIndexedRow(L, src, dst, why);
    case 16:
      DecodeRgb16Row(L, *tables, src, dst);
      return true;
    case 24:
      DecodeRgb24Row(src, dst, static_cast<int>(L.width));
      return true;
    default:
      DecodeRgb32Row(L, src, dst);
      return true;
  }
}

// Uncompressed rows are decoded in chunks of whole rows of about kChunkBytes, the chunks spread
// over the program's pool: the copying and the first touch of the picture's fresh memory,
// which costs more than the decoding itself, go on all the cores the process has.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Rows in a chunk; a row is at most 2^20 pixels of 4 bytes, so a chunk always fits memory.
int RowsPerChunk(const Layout& L) {
  return static_cast<int>(
      std::clamp<std::uint64_t>(kChunkBytes / L.stride, 1, static_cast<std::uint64_t>(L.height)));
}

// The refusal that decoding row after row would stop at, among the refusals of chunks decoded
// at the same time: the first in the file's order, a row's read before its decoding.
class FirstRefusal {
 public:
  static std::int64_t ReadOf(std::int64_t y) { return 2 * y; }
  static std::int64_t DecodingOf(std::int64_t y) { return 2 * y + 1; }

  // Whether a refusal earlier than `step` is known already: what follows it need not be done.
  bool KnownBefore(std::int64_t step) const {
    return first_.load(std::memory_order_relaxed) < step;
  }
  void Offer(std::int64_t step, Refusal why) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (step >= first_.load(std::memory_order_relaxed)) return;
    first_.store(step, std::memory_order_relaxed);
    why_ = std::move(why);
  }
  // After the chunks: false with the refusal, or true when there is none.
  bool Result(Refusal* why) {
    if (first_.load() == kNone) return true;
    *why = std::move(why_);
    return false;
  }

 private:
  static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
  std::atomic<std::int64_t> first_{kNone};
  std::mutex mutex_;
  Refusal why_;
};

// Calls chunk(first row, rows, worker index, refusals) for every chunk, on the pool's threads,
// and tells `questions` of the rows of each chunk done.
template <class Chunk>
bool ForEachChunk(const Layout& L, Chunk&& chunk, Refusal* why, ILoadQuestions& questions) {
  const int h = static_cast<int>(L.height);
  const int perChunk = RowsPerChunk(L);
  const int chunks = (h - 1) / perChunk + 1;
  FirstRefusal refusals;
  RowsDecodedTogether decoded(questions, h);
  ForEachRange(ThreadPool::Shared(), chunks, 1, [&](int begin, int end, int worker) {
    for (int c = begin; c < end; ++c) {
      const int y0 = c * perChunk;
      if (refusals.KnownBefore(FirstRefusal::ReadOf(y0))) return;
      chunk(y0, std::min(perChunk, h - y0), worker, refusals);
      decoded.Add(std::min(perChunk, h - y0));
    }
  });
  return refusals.Result(why);
}

// Decodes `rows` rows from row y0 on, the first of them at src, the others stride bytes apart.
void DecodeChunk(const Layout& L, const ChannelTables* tables, const std::uint8_t* src, int y0,
                 int rows, PixelSurface& out, FirstRefusal& refusals) {
  // The chunk's rows of the fresh picture, backed with memory in one call just before they are
  // written, rather than a page fault at a time.
  const int first = L.topDown ? y0 : static_cast<int>(L.height) - y0 - rows;
  BackWithMemory(out.Row(first), static_cast<std::size_t>(rows) * out.Width() * sizeof(COLORREF));
  for (int y = y0; y < y0 + rows; ++y, src += L.stride) {
    Refusal why;
    if (!DecodeRow(L, tables, src, y, out, &why)) {
      refusals.Offer(FirstRefusal::DecodingOf(y), std::move(why));
      return;
    }
  }
}

// --- RLE ---------------------------------------------------------------------------------

// Plays an RLE8 or RLE4 stream onto a surface already filled with palette entry 0. Rows of the
// stream run bottom-up. Common writers encode whole rows to their 32-bit boundary, so runs may
// reach into a row's padding (the width rounded up as an uncompressed row is); what lands there
// is dropped. Every run, move and index is checked against that row, the picture and the
// palette.
bool DecodeRle(const Layout& L, PixelSurface& out, Refusal* why) {
  const bool rle4 = L.coding == Coding::kRle4;
  const std::uint8_t* s = L.bits;
  const std::size_t n = L.bitsSize;
  const std::int64_t w = L.width, h = L.height;
  const std::int64_t paddedWidth = static_cast<std::int64_t>(L.stride * 8 / L.bpp);
  const unsigned count = L.paletteCount;
  std::size_t i = 0;
  std::int64_t x = 0, y = 0;
  // Writes pixel x + k of the current row, unless it lies in the padding.
  auto put = [&](unsigned k, unsigned index) {
    if (x + k < w) out.Row(static_cast<int>(h - 1 - y))[x + k] = L.palette[index];
  };
  auto outside = [&] {
    return Fail(why, PictureError::Damaged, "an RLE run writes outside the picture");
  };
  auto badIndex = [&] {
    return Fail(why, PictureError::Damaged, "an RLE run uses a palette index beyond the palette");
  };

  for (;;) {
    if (n - i < 2) {
      // Data over without an end-of-bitmap marker: acceptable only once every pixel is reached.
      if (y >= h || (y == h - 1 && x >= w)) return true;
      return Fail(why, PictureError::Truncated, "RLE data ends before its end-of-bitmap marker");
    }
    const unsigned a = s[i], b = s[i + 1];
    i += 2;
    if (a != 0) {  // a pixels of one colour (RLE4: two alternating colours)
      if (y >= h || x + a > paddedWidth) return outside();
      const unsigned hi = rle4 ? b >> 4 : b, lo = rle4 ? b & 15u : b;
      if (hi >= count || (a > 1 && lo >= count)) return badIndex();
      for (unsigned k = 0; k < a; ++k) put(k, (k & 1) ? lo : hi);
      x += a;
    } else if (b == 0) {  // end of line
      x = 0;
      if (++y > h)
        return Fail(why, PictureError::Damaged,
                    "an RLE end of line moves past the top of the picture");
    } else if (b == 1) {  // end of bitmap
      return true;
    } else if (b == 2) {  // move right and up
      if (n - i < 2) return Fail(why, PictureError::Truncated, "RLE data ends inside a delta");
      x += s[i];
      y += s[i + 1];
      i += 2;
      if (x > w || y > h)
        return Fail(why, PictureError::Damaged, "an RLE delta moves outside the picture");
    } else {  // b pixels given one by one, padded to a whole number of 16-bit words
      const std::size_t bytes = rle4 ? (b + 1) / 2 : b;
      if (n - i < bytes)
        return Fail(why, PictureError::Truncated, "RLE data ends inside an absolute run");
      if (y >= h || x + b > paddedWidth) return outside();
      for (unsigned k = 0; k < b; ++k) {
        const unsigned index = rle4 ? (s[i + k / 2] >> ((k & 1) ? 0 : 4)) & 15u : s[i + k];
        if (index >= count) return badIndex();
        put(k, index);
      }
      x += b;
      i += std::min(n - i, bytes + (bytes & 1));
    }
  }
}

// Lays the alpha in the pixels' top bytes on white, as the PNG reader does. A picture whose
// alpha is 0 everywhere is opaque instead: its writer left the byte unused (its top bytes are
// 0 already).
void LayOnWhite(PixelSurface& pixels) {
  ThreadPool& pool = ThreadPool::Shared();
  std::atomic<bool> anyAlpha{false};
  ForEachRange(pool, pixels.Height(), 64, [&](int begin, int end, int) {
    COLORREF top = 0;
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < pixels.Width(); ++x) top |= pixels.Row(y)[x];
    if (top >> 24) anyAlpha.store(true, std::memory_order_relaxed);
  });
  if (!anyAlpha.load()) return;
  ForEachRange(pool, pixels.Height(), 64, [&](int begin, int end, int) {
    for (int y = begin; y < end; ++y) {
      COLORREF* row = pixels.Row(y);
      for (int x = 0; x < pixels.Width(); ++x) row[x] = OnWhite(row[x]);
    }
  });
}

BmpImage Refused(Refusal why) {
  BmpImage image;
  image.error = why.error;
  image.reason = std::move(why.reason);
  return image;
}

// Allocates the picture, once `questions` agree to its size, and decodes into it: uncompressed
// rows with decodeRows(tables, pixels, &why), an RLE stream from L.bits.
template <class DecodeRows>
BmpImage DecodePixels(const Layout& layout, ILoadQuestions& questions, DecodeRows&& decodeRows) {
  if (auto refused = RefuseBeforeAllocating(layout.width, layout.height, questions))
    return std::move(*refused);
  PixelSurface pixels = questions.Memory().Allocate(layout.width, layout.height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(layout.width, layout.height);
  Refusal why;
  bool ok;
  if (IsRle(layout)) {
    std::fill(pixels.Data(), pixels.Data() + pixels.PixelCount(), layout.palette[0]);
    ok = DecodeRle(layout, pixels, &why);
  } else {
    std::unique_ptr<ChannelTables> tables;
    if (layout.bpp == 16) tables = std::make_unique<ChannelTables>(layout);
    ok = decodeRows(tables.get(), pixels, &why);
  }
  if (!ok) return Refused(std::move(why));
  if (layout.alpha.mask != 0) LayOnWhite(pixels);
  return AcceptPicture(std::move(pixels), layout.bpp);
}

}  // namespace

BmpImage DecodeBmp(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions) {
  if (data == nullptr) size = 0;
  Layout layout;
  Refusal why;
  if (!ReadLayout(data, size, &layout, &why)) return Refused(std::move(why));
  layout.bits = data + layout.bitsOffset;
  return DecodePixels(
      layout, questions, [&](const ChannelTables* tables, PixelSurface& out, Refusal* why) {
        return ForEachChunk(
            layout,
            [&](int y0, int rows, int, FirstRefusal& refusals) {
              DecodeChunk(layout, tables,
                          layout.bits + layout.stride * static_cast<std::uint64_t>(y0), y0, rows,
                          out, refusals);
            },
            why, questions);
      });
}

namespace {

// Reads the file's uncompressed rows chunk by chunk into a buffer of each worker's, and
// decodes them from there, so that loading needs no more memory than the picture itself and
// a chunk per thread.
bool ReadRows(FileReader& file, const Layout& L, const ChannelTables* tables, PixelSurface& out,
              Refusal* why, ILoadQuestions& questions) {
  const std::size_t chunkBytes = static_cast<std::size_t>(L.stride) * RowsPerChunk(L);
  std::vector<std::unique_ptr<std::uint8_t[]>> buffers(
      static_cast<std::size_t>(ThreadPool::Shared().Threads()));
  return ForEachChunk(
      L,
      [&](int y0, int rows, int worker, FirstRefusal& refusals) {
        std::unique_ptr<std::uint8_t[]>& buffer = buffers[static_cast<std::size_t>(worker)];
        if (!buffer) buffer.reset(new (std::nothrow) std::uint8_t[chunkBytes]);
        if (!buffer) {
          refusals.Offer(FirstRefusal::ReadOf(y0),
                         {PictureError::TooLarge, "not enough memory to read the file"});
          return;
        }
        const std::uint64_t offset = L.bitsOffset + L.stride * static_cast<std::uint64_t>(y0);
        // The last row's padding may be missing from the file; the headers' check ensured its
        // pixels are there.
        const std::uint64_t bytes = std::min<std::uint64_t>(
            L.stride * static_cast<std::uint64_t>(rows), file.size() - offset);
        const char* reason = nullptr;
        const PictureError error =
            file.ReadAtShared(offset, buffer.get(), static_cast<std::size_t>(bytes), &reason);
        (void)reason;
        if (error != PictureError::None) {
          // The file shrank (or failed) since its size was taken.
          refusals.Offer(FirstRefusal::ReadOf(y0),
                         {PictureError::Truncated, "cannot read the whole file"});
          return;
        }
        DecodeChunk(L, tables, buffer.get(), y0, rows, out, refusals);
      },
      why, questions);
}

// The picture of an open file, decoded as DecodeBmp decodes the same bytes.
BmpImage ReadBmp(FileReader& file, ILoadQuestions& questions) {
  std::uint8_t head[kHeadBytes];
  if (!file.ReadAt(0, head, std::min(file.size(), kHeadBytes)))
    return Refused({file.error(), file.reason()});
  Layout layout;
  Refusal why;
  if (!ReadLayout(head, file.size(), &layout, &why)) return Refused(std::move(why));

  if (IsRle(layout)) {
    // An RLE stream is played as a whole; it is never larger than the file.
    std::unique_ptr<std::uint8_t[]> stream(new (std::nothrow) std::uint8_t[layout.bitsSize]);
    if (!stream) return Refused({PictureError::TooLarge, "not enough memory to read the file"});
    if (!file.ReadAt(layout.bitsOffset, stream.get(), layout.bitsSize))
      return Refused({file.error(), file.reason()});
    layout.bits = stream.get();
    return DecodePixels(layout, questions,
                        [](const ChannelTables*, PixelSurface&, Refusal*) { return false; });
  }
  return DecodePixels(layout, questions,
                      [&](const ChannelTables* tables, PixelSurface& out, Refusal* why) {
                        return ReadRows(file, layout, tables, out, why, questions);
                      });
}

}  // namespace

BmpImage LoadBmpFile(const std::string& path, ILoadQuestions& questions) {
  // Rows are read, not mapped: a mapped file that another program shortens while it is decoded
  // would kill the process with SIGBUS.
  FileReader file(path, questions.FileReads());
  if (file.error() != PictureError::None) return Refused({file.error(), file.reason()});
  BmpImage image = ReadBmp(file, questions);
  if (!image.IsNull() && !file.Unchanged()) return Refused({file.error(), file.reason()});
  return image;
}

}  // namespace plotmeter
