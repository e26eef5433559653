#include "PngReader.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "Adler32.h"
#include "AlphaOnWhite.h"
#include "FileBytes.h"
#include "Orientation.h"
#include "ThreadPool.h"

namespace plotmeter {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Signature, then the IHDR chunk: length, type, 13 bytes of data, CRC.
constexpr std::size_t kHeaderEnd = 8 + 8 + 13 + 4;

std::uint32_t U32BigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// The CRC of PNG chunks (ISO 3309), bit by bit: it is taken of one small chunk.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The orientation in the first eXIf chunk, before the image data or after it (where ImageMagick
// writes it), as photo viewers take it; 1 without one, or when its CRC is wrong (libpng drops the
// chunk then). Follows the chunks by their lengths; libpng checks them as it reads the file.
int PngOrientation(const std::uint8_t* data, std::size_t size) {
  std::size_t at = sizeof kSignature;
  while (size - at >= 12) {
    const std::size_t length = U32BigEndian(data + at);
    if (length > size - at - 12 || std::memcmp(data + at + 4, "IEND", 4) == 0) return 1;
    if (std::memcmp(data + at + 4, "eXIf", 4) == 0)
      return Crc32(data + at + 4, 4 + length) == U32BigEndian(data + at + 8 + length)
                 ? ReadExifOrientation(data + at + 8, length)
                 : 1;
    at += 12 + length;
  }
  return 1;
}

// The zlib stream of a picture that is not interlaced, as the run of IDAT chunks holds it: the
// spans of the chunks' data, and the most bytes its rows inflate to (a filter byte and the
// row's bytes each). Empty where the chunks cannot be followed or the stream is not one that
// the check below takes (a preset dictionary): libpng then checks its checksum itself.
struct ImageData {
  std::vector<std::pair<const std::uint8_t*, std::size_t>> spans;
  std::uint64_t inflatedBytes = 0;
  std::size_t end = 0;  // the offset in the file of the last chunk's end
  bool Checkable() const { return !spans.empty(); }
};

ImageData FindImageData(const std::uint8_t* data, std::size_t size) {
  ImageData found;
  if (size < kHeaderEnd || data[8 + 8 + 12] != 0) return found;  // interlaced
  const std::uint64_t width = U32BigEndian(data + 16), height = U32BigEndian(data + 20);
  const int bitDepth = data[24], colorType = data[25];
  const int channels = colorType == 0 || colorType == 3 ? 1
                       : colorType == 2                 ? 3
                       : colorType == 4                 ? 2
                       : colorType == 6                 ? 4
                                                        : 0;
  if (channels == 0 || bitDepth < 1 || bitDepth > 16) return found;
  found.inflatedBytes = height * (1 + (width * channels * bitDepth + 7) / 8);
  std::size_t at = kHeaderEnd;
  while (size - at >= 12) {
    const std::size_t length = U32BigEndian(data + at);
    if (length > size - at - 12) break;
    const bool idat = std::memcmp(data + at + 4, "IDAT", 4) == 0;
    if (!idat && !found.spans.empty()) break;
    if (idat && length > 0) found.spans.emplace_back(data + at + 8, length);
    at += 12 + length;
    if (idat) found.end = at;
  }
  // The stream's header: deflate with at most a 32 KiB window, its check bits right, no preset
  // dictionary.
  std::uint8_t header[2];
  std::size_t got = 0;
  for (const auto& span : found.spans)
    for (std::size_t i = 0; i < span.second && got < 2; ++i) header[got++] = span.first[i];
  if (got < 2 || (header[0] & 0x0F) != 8 || (header[0] >> 4) > 7 ||
      (header[0] * 256u + header[1]) % 31 != 0 || (header[1] & 0x20) != 0)
    found.spans.clear();
  return found;
}

// The checksum of the image data's zlib stream, taken on the pool while libpng decodes it
// (told not to take it): libpng's zlib spends a quarter of the decoding on it, where the inflate
// here and a checksum in vector instructions on another thread end before libpng does.
class ImageDataCheck {
 public:
  // Where `pool` has a thread beside the decoding one and the rows are more than a task's
  // handing over is worth; otherwise libpng checks.
  static bool Worthwhile(const ImageData& stream, ThreadPool& pool) {
    constexpr std::uint64_t kLeast = 64 * 1024;
    return stream.Checkable() && stream.inflatedBytes >= kLeast && pool.Threads() > 1;
  }
  ImageDataCheck(const ImageData& stream, ThreadPool& pool) : m_group(pool) {
    m_group.Run([this, &stream](int) { m_result = Check(stream); });
  }
  ~ImageDataCheck() {
    m_stop = true;
    m_group.Wait();
  }
  ImageDataCheck(const ImageDataCheck&) = delete;
  ImageDataCheck& operator=(const ImageDataCheck&) = delete;

  // Waits for the check: true when the whole stream came and its checksum is not its data's.
  bool Mismatch() {
    m_group.Wait();
    return m_result == Result::Mismatch;
  }

 private:
  enum class Result { Match, Mismatch, Unknown };

  // Unknown for a stream that does not inflate, ends early, inflates to more than the rows or
  // lacks its checksum: libpng refuses those itself.
  Result Check(const ImageData& stream) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return Result::Unknown;
    constexpr std::size_t kOut = 64 * 1024;
    std::unique_ptr<std::uint8_t[]> out(new (std::nothrow) std::uint8_t[kOut]);
    std::uint32_t adler = 1;
    std::uint64_t inflated = 0;
    int status = Z_OK;
    std::size_t span = 0, skip = 2;  // past the stream's header
    while (out && status == Z_OK && span < stream.spans.size() && !m_stop) {
      const auto& [bytes, length] = stream.spans[span];
      if (skip >= length) {
        skip -= length;
        ++span;
        continue;
      }
      z.next_in = const_cast<Bytef*>(bytes + skip);
      z.avail_in = static_cast<uInt>(length - skip);
      skip = 0;
      while (z.avail_in > 0 && status == Z_OK && !m_stop) {
        z.next_out = out.get();
        z.avail_out = kOut;
        status = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = kOut - z.avail_out;
        inflated += produced;
        adler = Adler32(adler, out.get(), produced);
        if (inflated > stream.inflatedBytes || (status != Z_OK && status != Z_STREAM_END))
          status = Z_DATA_ERROR;
      }
      if (status == Z_OK)
        ++span;
      else
        skip = length - z.avail_in;  // where the checksum begins, in this span
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END || m_stop) return Result::Unknown;
    // The four bytes after the deflate data, across chunks where they are split.
    std::uint32_t expected = 0;
    int got = 0;
    for (; span < stream.spans.size() && got < 4; ++span, skip = 0)
      for (std::size_t i = skip; i < stream.spans[span].second && got < 4; ++i, ++got)
        expected = (expected << 8) | stream.spans[span].first[i];
    if (got < 4) return Result::Unknown;
    return expected == adler ? Result::Match : Result::Mismatch;
  }

  TaskGroup m_group;
  std::atomic<bool> m_stop{false};
  Result m_result = Result::Unknown;
};

// What libpng reads from and reports to. Plain data only: libpng leaves its calls by longjmp on
// an error, through every frame that touches this.
struct PngSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
  bool ranOut;
  bool allocationFailed;  // libpng asked for memory that was refused
  char message[160];
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->size - source->position < count) {
    source->ranOut = true;
    png_error(png, "the file ends early");
  }
  std::memcpy(out, source->data + source->position, count);
  source->position += count;
}

void OnError(png_structp png, png_const_charp message) {
  PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

// libpng's allocations, through which a refused one is told from damage.
png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  void* p = std::malloc(size);
  if (p == nullptr) static_cast<PngSource*>(png_get_mem_ptr(png))->allocationFailed = true;
  return p;
}
void Free(png_structp, png_voidp p) { std::free(p); }

// Warnings concern what is not shown (ignored chunks, profiles); errors are what matters.
void OnWarning(png_structp, png_const_charp) {}

struct PngHeader {
  png_uint_32 width;
  png_uint_32 height;
  int bitsPerPixel;
  int passes;
  bool opaque;  // no alpha channel and no tRNS: every alpha libpng gives is 255
  // Opaque and not interlaced: libpng gives rows of R, G, B bytes, widened to pixels on the pool.
  bool threeBytes;
  // Palette pictures are read as one index byte per pixel and coloured here rather than by
  // libpng, which gives indices beyond the palette black without a word; on the pool where the
  // picture is not interlaced.
  bool indexed;
  unsigned paletteCount;
  COLORREF palette[256];  // already on white
};

// Colours a row of index bytes, held at the start of the row's own pixels, from the last pixel
// back, so that no index is overwritten before it is read. False if an index lies beyond the
// palette.
bool ColourIndices(COLORREF* row, std::size_t width, const PngHeader& header) {
  const std::uint8_t* indices = reinterpret_cast<const std::uint8_t*>(row);
  unsigned beyond = 0;
  for (std::size_t x = width; x-- > 0;) {
    const unsigned i = indices[x];
    beyond |= i >= header.paletteCount;
    row[x] = header.palette[i];
  }
  return beyond == 0;
}

// The functions below call libpng, which may longjmp back to their setjmp: they hold no object
// with a destructor.

// Reads the chunks before the image data and asks libpng for rows of 8-bit R, G, B, A, of R, G, B
// for an opaque picture that is not interlaced, or of index bytes for a palette picture, whose
// palette it puts on white.
bool ReadHeader(png_structp png, png_infop info, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  header->bitsPerPixel = png_get_bit_depth(png, info) * png_get_channels(png, info);
  const int colorType = png_get_color_type(png, info);
  header->indexed = colorType == PNG_COLOR_TYPE_PALETTE;
  header->opaque =
      (colorType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS);
  if (header->indexed) {
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &palette, &count);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    header->paletteCount = static_cast<unsigned>(count);
    for (int i = 0; i < count; ++i) {
      const std::uint32_t a = i < alphaCount ? alpha[i] : 255;
      header->palette[i] =
          OnWhite(palette[i].red | (palette[i].green << 8) | (palette[i].blue << 16) | (a << 24));
    }
    png_set_packing(png);  // indices below 8 bits to one byte each
  } else {
    png_set_expand(png);    // grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);  // 16 bits to 8, rounded
    png_set_gray_to_rgb(png);
    header->threeBytes = header->opaque && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
    // Where the file has no alpha, the filler byte is the COLORREF's top byte, 0, and the rows
    // come out final; otherwise it is never used.
    if (!header->threeBytes) png_set_filler(png, header->opaque ? 0x00 : 0xFF, PNG_FILLER_AFTER);
  }
  header->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t pixelBytes = header->indexed ? 1 : header->threeBytes ? 3 : 4;
  if (png_get_rowbytes(png, info) != std::size_t{header->width} * pixelBytes)
    png_error(png, "unexpected row layout");
  return true;
}

// Reads every pass into the width x height pixels, colouring each row as soon as it is complete,
// then the chunks up to IEND.
// The pixels are fresh memory, first touched by `touch` ahead of the rows.
bool ReadPixels(png_structp png, const PngHeader& header, COLORREF* pixels, FirstTouchAhead* touch,
                ILoadQuestions& questions) {
  if (setjmp(png_jmpbuf(png))) return false;
  const std::size_t width = header.width;
  for (int pass = 0; pass < header.passes; ++pass) {
    const bool last = pass == header.passes - 1;
    for (png_uint_32 y = 0; y < header.height; ++y) {
      COLORREF* row = pixels + width * y;
      touch->Reach((width * y + width) * sizeof(COLORREF));
      png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
      questions.RowsDecoded(
          (pass * std::int64_t{header.height} + y + header.passes) / header.passes,
          header.height);  // the passes' rows as rows of the whole, rounded up
      if (!last) continue;
      if (header.indexed) {
        if (!ColourIndices(row, width, header))
          png_error(png, "a pixel uses a palette index beyond the palette");
      } else if (!header.opaque) {
        for (std::size_t x = 0; x < width; ++x) row[x] = OnWhite(row[x]);
      }
    }
  }
  png_read_end(png, nullptr);
  return true;
}

// Rows of R, G, B bytes or of palette indices from libpng, a slot of rows at a time, turned into
// the picture's pixels on the pool while libpng decodes the next ones: the widening or colouring
// and the first touch of the picture's fresh memory go off the decoding thread, which libpng's
// inflating keeps busy. A slot holds some 16 rows, more in a small picture, so that handing
// slots over (each may wake a worker) costs the decoding thread little.
class RowsOnPool {
 public:
  // Rows of R, G, B bytes, or of index bytes where `palette` is given, of `paletteCount` colours
  // (256 of them, those beyond the count black).
  RowsOnPool(PixelSurface& pixels, ThreadPool& pool, const COLORREF* palette, unsigned paletteCount)
      : m_pixels(pixels),
        m_pPalette(palette),
        m_nPaletteCount(paletteCount),
        m_nPixelBytes(palette ? 1 : 3),
        m_nRows(SlotRows(pixels, m_nPixelBytes, pool.Threads())),
        m_group(pool),
        m_slots(static_cast<std::size_t>(pool.Threads()) + 1) {
    const std::size_t bytes = static_cast<std::size_t>(pixels.Width()) * m_nPixelBytes * m_nRows;
    for (Slot& slot : m_slots) {
      slot.bytes.reset(new (std::nothrow) std::uint8_t[bytes]);
      if (!slot.bytes) m_bOk = false;
    }
  }
  ~RowsOnPool() { m_group.Wait(); }
  RowsOnPool(const RowsOnPool&) = delete;
  RowsOnPool& operator=(const RowsOnPool&) = delete;
  bool ok() const { return m_bOk; }

  // Where the bytes of row y go; rows come in order from 0, each told once in (RowIn). The
  // first row of a slot waits until the slot's last rows are turned into pixels.
  std::uint8_t* Row(int y) {
    Slot& slot = SlotOf(y);
    if (y % m_nRows == 0) {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_free.wait(lock, [&] { return !slot.bBusy; });
    }
    return slot.bytes.get() +
           static_cast<std::size_t>(y % m_nRows) * m_pixels.Width() * m_nPixelBytes;
  }

  // Row y is in; the end of a slot or of the picture hands the slot over (Hand).
  void RowIn(int y) {
    m_nRowsIn = y + 1;
    if (m_nRowsIn % m_nRows == 0 || m_nRowsIn == m_pixels.Height())
      Hand(y - y % m_nRows, y % m_nRows + 1, m_nRowsIn == m_pixels.Height());
  }

  // After libpng stopped at a fault: the rows that came in whole before it and were not handed
  // over yet, turned into pixels here, so that an index beyond the palette in them is found as
  // it would be without the fault.
  void TurnRowsIn() {
    const int start = m_nRowsIn - m_nRowsIn % m_nRows;
    if (m_nRowsIn > start) Turn(SlotOf(start), start, m_nRowsIn - start);
  }

  // Rows y0 .. y0 + rows - 1, a slot's, are in: turned into pixels on the pool, or here for the
  // last slot, which nothing is decoded beside.
  void Hand(int y0, int rows, bool last) {
    Slot& slot = SlotOf(y0);
    if (last) return Turn(slot, y0, rows);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      slot.bBusy = true;
    }
    m_group.Run([this, &slot, y0, rows](int) {
      Turn(slot, y0, rows);
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        slot.bBusy = false;
      }
      m_free.notify_one();
    });
  }

  // Waits for the rows handed over; then whether a pixel of theirs uses an index beyond the
  // palette.
  bool WaitBeyondPalette() {
    m_group.Wait();
    return m_bBeyondPalette.load(std::memory_order_relaxed);
  }

 private:
  struct Slot {
    std::unique_ptr<std::uint8_t[]> bytes;
    bool bBusy = false;  // being turned into pixels; guarded by m_mutex
  };

  // Rows a slot: 16, or as many as make some 4 slots a thread of a small picture, up to 256 KiB.
  static int SlotRows(const PixelSurface& pixels, std::size_t pixelBytes, int threads) {
    constexpr std::size_t kMaxBytes = 256 * 1024;
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.Width()) * pixelBytes;
    const int byThreads = pixels.Height() / (4 * threads);
    const int byBytes = static_cast<int>(std::min<std::size_t>(kMaxBytes / rowBytes, 1 << 20));
    return std::max(16, std::min(byThreads, byBytes));
  }
  Slot& SlotOf(int y) { return m_slots[static_cast<std::size_t>(y / m_nRows) % m_slots.size()]; }

  void Turn(Slot& slot, int y0, int rows) {
    const std::size_t count = static_cast<std::size_t>(m_pixels.Width()) * rows;
    COLORREF* const out = m_pixels.Row(y0);
    BackWithMemory(out, count * sizeof(COLORREF));
    const std::uint8_t* in = slot.bytes.get();
    if (m_pPalette) {
      unsigned beyond = 0;
      for (std::size_t i = 0; i < count; ++i) {
        const unsigned index = in[i];
        beyond |= index >= m_nPaletteCount;
        out[i] = m_pPalette[index];
      }
      if (beyond) m_bBeyondPalette.store(true, std::memory_order_relaxed);
    } else {
      for (std::size_t i = 0; i < count; ++i, in += 3)
        out[i] = COLORREF{in[0]} | (COLORREF{in[1]} << 8) | (COLORREF{in[2]} << 16);
    }
  }

  PixelSurface& m_pixels;
  const COLORREF* m_pPalette;
  unsigned m_nPaletteCount;
  std::size_t m_nPixelBytes;
  int m_nRows;        // a slot's
  int m_nRowsIn = 0;  // rows 0 .. m_nRowsIn - 1 came in whole
  TaskGroup m_group;
  std::vector<Slot> m_slots;
  std::mutex m_mutex;
  std::condition_variable m_free;  // a slot was turned into pixels
  std::atomic<bool> m_bBeyondPalette{false};
  bool m_bOk = true;
};

// Reads the rows of a picture that is not interlaced, of R, G, B or of index bytes, into `rows`,
// then the chunks up to IEND.
bool ReadRowsOnPool(png_structp png, const PngHeader& header, RowsOnPool* rows,
                    ILoadQuestions& questions) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int height = static_cast<int>(header.height);
  for (int y = 0; y < height; ++y) {
    png_read_row(png, rows->Row(y), nullptr);
    rows->RowIn(y);
    questions.RowsDecoded(y + 1, height);
  }
  png_read_end(png, nullptr);
  return true;
}

class PngReadStruct {
 public:
  explicit PngReadStruct(PngSource* source) {
    png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, source, OnError, OnWarning, source,
                                    Allocate, Free);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngReadStruct() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  PngReadStruct(const PngReadStruct&) = delete;
  PngReadStruct& operator=(const PngReadStruct&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// libpng has no error codes: the kind comes from the reader's own source and allocator, and is
// damage otherwise.
DecodedPicture RefuseFrom(const PngSource& source) {
  if (source.ranOut)
    return RefusePicture(PictureError::Truncated, "the file ends before its picture");
  if (source.allocationFailed)
    return RefusePicture(PictureError::TooLarge, std::string("libpng: ") + source.message);
  return RefusePicture(PictureError::Damaged, std::string("damaged PNG: ") + source.message);
}

}  // namespace

bool HasPngSignature(const std::uint8_t* data, std::size_t size) {
  return data != nullptr && size >= sizeof kSignature &&
         std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

DecodedPicture DecodePng(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions) {
  if (!HasPngSignature(data, size))
    return RefusePicture(PictureError::NotAPicture, "not a PNG file");
  // The sides are checked here, before libpng allocates anything for them.
  if (size < kHeaderEnd)
    return RefusePicture(PictureError::Truncated, "the file ends inside its header");
  if (U32BigEndian(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
    return RefusePicture(PictureError::Damaged,
                         "damaged PNG: the first chunk is not a 13-byte IHDR");
  const std::uint64_t width = U32BigEndian(data + 16);
  const std::uint64_t height = U32BigEndian(data + 20);
  if (width > PixelSurface::kMaxSide || height > PixelSurface::kMaxSide)
    return RefusePicture(
        PictureError::TooLarge,
        "picture larger than " + std::to_string(PixelSurface::kMaxSide) + " pixels a side");

  PngSource source = {data, size, 0, false, false, {}};
  const PngReadStruct reader(&source);
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (!info) return RefusePicture(PictureError::TooLarge, "not enough memory for libpng");
  png_set_read_fn(png, &source, ReadBytes);
  png_set_user_limits(png, PixelSurface::kMaxSide, PixelSurface::kMaxSide);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Mutated inputs reach the decoder, rather than stop at a chunk's CRC or the zlib checksum.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#else
  // A critical chunk with a bad CRC refuses the file; an ancillary one is dropped, as libpng's
  // own tools drop it (a tRNS chunk with a bad CRC leaves the picture opaque).
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_WARN_DISCARD);
#endif
  // The image data's checksum taken beside the decoding (ImageDataCheck), where it can be; in a
  // fuzz build too, so that its reading of the chunks is fuzzed (it refuses only once the rows
  // are decoded).
  const ImageData stream = FindImageData(data, size);
  const bool checkBeside = ImageDataCheck::Worthwhile(stream, ThreadPool::Shared());
  if (checkBeside) png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_set_benign_errors(png, 0);
  // Only tRNS of the ancillary chunks changes what is shown; the others are skipped unread, so
  // that a faulty colour profile or text chunk, or its CRC, cannot refuse a sound picture.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  // libpng refuses any chunk over 8,000,000 bytes by default, skipped ones too, such as a large
  // text chunk. Skipped chunks are never held in memory, and the chunks used have limits of
  // their own (IHDR 13 bytes, PLTE 768, tRNS the palette's size, the image data its own):
  // other chunks may be as long as PNG allows.
  png_set_chunk_malloc_max(png, 0);

  PngHeader header = {};
  if (!ReadHeader(png, info, &header)) return RefuseFrom(source);
  if (auto refused = RefuseBeforeAllocating(header.width, header.height, questions))
    return std::move(*refused);
  PixelSurface pixels = questions.Memory().Allocate(header.width, header.height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(header.width, header.height);
  std::optional<ImageDataCheck> check;
  if (checkBeside) check.emplace(stream, ThreadPool::Shared());
  bool read;
  if (header.threeBytes || (header.indexed && header.passes == 1)) {
    RowsOnPool rows(pixels, ThreadPool::Shared(), header.indexed ? header.palette : nullptr,
                    header.paletteCount);
    if (!rows.ok()) return RefuseNoMemoryFor(header.width, header.height);
    read = ReadRowsOnPool(png, header, &rows, questions);
    if (!read) rows.TurnRowsIn();
    // The rows that came in came before any fault libpng found later in the file.
    if (rows.WaitBeyondPalette())
      return RefusePicture(PictureError::Damaged,
                           "damaged PNG: a pixel uses a palette index beyond the palette");
  } else {
    FirstTouchAhead touch(pixels.Data(), pixels.PixelCount() * sizeof(COLORREF),
                          ThreadPool::Shared());
    read = ReadPixels(png, header, pixels.Data(), &touch, questions);
  }
  // The checksum comes at the stream's end, before anything libpng reads after it; a fault
  // libpng found before the end comes first (and the check is stopped).
  if (check && (read || source.position >= stream.end) && check->Mismatch())
    return RefusePicture(PictureError::Damaged,
                         "damaged PNG: the image data's zlib checksum is wrong");
  if (!read) return RefuseFrom(source);
  pixels = OrientPicture(std::move(pixels), PngOrientation(data, size), questions.Memory());
  if (pixels.IsNull()) return RefuseNoMemoryFor(header.width, header.height);

  return AcceptPicture(std::move(pixels), header.bitsPerPixel);
}

DecodedPicture LoadPngFile(const std::string& path, ILoadQuestions& questions) {
  const FileBytes file = ReadFileBytes(path, questions.FileReads());
  if (!file.data) return RefusePicture(file.error, file.reason);
  return DecodePng(file.data.get(), file.size, questions);
}

}  // namespace plotmeter
