#include "TiffReader.h"

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "AlphaOnWhite.h"
#include "FileBytes.h"
#include "MemoryProbe.h"
#include "Orientation.h"
#include "ThreadPool.h"

namespace plotmeter {

namespace {

// What libtiff reads from and reports to.
struct TiffSource {
  const std::uint8_t* data;
  std::size_t size;
  std::uint64_t position;
  bool ranOut;    // a read wanted bytes beyond the end
  bool tooLarge;  // the reader's own check found a buffer beyond the limit or the memory
  char message[256];
};

tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t count) {
  TiffSource* s = static_cast<TiffSource*>(handle);
  if (count <= 0) return 0;
  const std::uint64_t left = s->position < s->size ? s->size - s->position : 0;
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), left);
  if (n < static_cast<std::uint64_t>(count)) s->ranOut = true;
  std::memcpy(out, s->data + s->position, static_cast<std::size_t>(n));
  s->position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  TiffSource* s = static_cast<TiffSource*>(handle);
  const std::uint64_t base = whence == SEEK_CUR ? s->position : whence == SEEK_END ? s->size : 0;
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  s->position = base + offset;
  return s->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// The first error is the one that tells; warnings concern what is not shown.
int OnError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  TiffSource* s = static_cast<TiffSource*>(user);
  if (s->message[0] == '\0') {
    char text[200];
    std::vsnprintf(text, sizeof text, format, args);
    std::snprintf(s->message, sizeof s->message, "%s: %s", module ? module : "libtiff", text);
  }
  return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct CloseTiff {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct FreeOptions {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// libtiff has no error codes: the kind comes from the reader's own source and checks, and is
// damage otherwise (whatever words libtiff's message has).
DecodedPicture RefuseFrom(const TiffSource& s, const char* fallback) {
  const std::string message = s.message[0] ? s.message : fallback;
  if (s.ranOut)
    return RefusePicture(PictureError::Truncated, "the file ends before its page: " + message);
  if (s.tooLarge) return RefusePicture(PictureError::TooLarge, "libtiff: " + message);
  return RefusePicture(PictureError::Damaged, "damaged TIFF: " + message);
}

// CMYK of 8 bits to RGB as libtiff converts it, R = (255 - C) (255 - K) / 255, but rounded
// where libtiff truncates: a picture turned CMYK by that rule (ImageMagick's) comes back exactly.
void PutCmyk8(TIFFRGBAImage* img, std::uint32_t* cp, std::uint32_t, std::uint32_t, std::uint32_t w,
              std::uint32_t h, std::int32_t fromskew, std::int32_t toskew, unsigned char* pp) {
  const int samples = img->samplesperpixel;
  for (; h > 0; --h, cp += toskew, pp += fromskew * samples)
    for (std::uint32_t x = 0; x < w; ++x, pp += samples) {
      const std::uint32_t k = 255 - pp[3];
      const auto channel = [k](std::uint32_t c) { return (k * (255 - c) + 127) / 255; };
      *cp++ = channel(pp[0]) | (channel(pp[1]) << 8) | (channel(pp[2]) << 16) | 0xFF000000u;
    }
}

// 8-bit grey with unassociated alpha, which libtiff passes as it is stored, multiplied by alpha
// as libtiff multiplies RGB with unassociated alpha, (c * a + 127) / 255.
void PutGreyUnassociatedAlpha8(TIFFRGBAImage* img, std::uint32_t* cp, std::uint32_t, std::uint32_t,
                               std::uint32_t w, std::uint32_t h, std::int32_t fromskew,
                               std::int32_t toskew, unsigned char* pp) {
  const int samples = img->samplesperpixel;
  for (; h > 0; --h, cp += toskew, pp += fromskew * samples)
    for (std::uint32_t x = 0; x < w; ++x, pp += samples) {
      const std::uint32_t a = pp[1];
      const std::uint32_t c = ((img->BWmap[pp[0]][0] & 0xFF) * a + 127) / 255;
      *cp++ = c | (c << 8) | (c << 16) | (a << 24);
    }
}

// Alpha of unspecified kind (ExtraSamples 0, GraphicsMagick's for alpha) after grey or RGB is
// taken as unassociated, as its writers mean it; libtiff would take it as associated.
void TakeUnspecifiedAlphaAsUnassociated(TIFF* tif) {
  std::uint16_t photometric = 0, samples = 1, extras = 0;
  std::uint16_t* kinds = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &kinds) || extras == 0 || !kinds ||
      kinds[0] != EXTRASAMPLE_UNSPECIFIED)
    return;
  const int colours =
      photometric == PHOTOMETRIC_RGB                                                   ? 3
      : photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ? 1
                                                                                       : 0;
  if (colours == 0 || samples != colours + extras) return;
  std::vector<std::uint16_t> taken(kinds, kinds + extras);
  taken[0] = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, extras, taken.data());
}

// --- samples libtiff's RGBA interface does not read --------------------------------------
// 16-bit CMYK, 16-bit grey with alpha, integer samples of 32 or 64 bits and floating-point
// samples (16, 32 or 64 bits), grey, RGB or CMYK, with or without alpha, in strips or tiles, in
// one plane or separate ones: each sample is brought to 8 bits here, then the pixel is made as
// libtiff makes 8-bit ones.

struct OwnLayout {
  std::uint16_t photometric = 0, bits = 0, format = SAMPLEFORMAT_UINT, samples = 1;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  int colours = 0;           // 1 grey, 3 RGB, 4 CMYK
  int alpha = -1;            // the sample that is alpha, or -1
  bool associated = false;   // alpha multiplied into the colours
  double low = 0, high = 1;  // the samples' range, mapped to 0..255
  bool rangeGiven = false;   // by SMinSampleValue and SMaxSampleValue
};

// The layout of a page for ReadOwnSamples, or none when libtiff's RGBA interface reads it.
// Refused (NotAPicture) is a page of such samples that is neither grey, RGB nor CMYK.
std::optional<OwnLayout> OwnLayoutOf(TIFF* tif, std::string* refusal) {
  OwnLayout l;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) return std::nullopt;
  const bool floats = l.format == SAMPLEFORMAT_IEEEFP;
  const bool wide = l.bits == 32 || l.bits == 64;
  const bool cmyk16 = l.photometric == PHOTOMETRIC_SEPARATED && l.bits == 16;
  // libtiff shows 16-bit grey without its alpha.
  const bool greyAlpha16 =
      (l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE) &&
      l.bits == 16 && l.samples >= 2;
  if (!floats && !wide && !cmyk16 && !greyAlpha16) return std::nullopt;
  std::uint16_t inks = INKSET_CMYK;
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
  l.colours = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE ? 1
              : l.photometric == PHOTOMETRIC_RGB                                                 ? 3
              : l.photometric == PHOTOMETRIC_SEPARATED && inks == INKSET_CMYK                    ? 4
                                                                              : 0;
  const bool sized = floats ? l.bits == 16 || l.bits == 32 || l.bits == 64
                            : l.bits == 16 || l.bits == 32 || l.bits == 64;
  if (l.colours == 0 || !sized || l.samples < l.colours ||
      (l.format != SAMPLEFORMAT_UINT && l.format != SAMPLEFORMAT_INT && !floats) ||
      (l.planar != PLANARCONFIG_CONTIG && l.planar != PLANARCONFIG_SEPARATE)) {
    *refusal = "libtiff: " + std::to_string(l.bits) + "-bit samples of this kind are not read";
    return l;
  }
  std::uint16_t extras = 0;
  std::uint16_t* kinds = nullptr;
  if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &kinds) && extras > 0 && kinds &&
      l.samples > l.colours) {
    l.alpha = l.colours == 4 ? -1 : l.colours;  // CMYK's alpha is not shown
    l.associated = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
  }
  double low = 0, high = 0;
  if (TIFFGetField(tif, TIFFTAG_SMINSAMPLEVALUE, &low) &&
      TIFFGetField(tif, TIFFTAG_SMAXSAMPLEVALUE, &high) && high > low) {
    l.low = low, l.high = high, l.rangeGiven = true;
  } else if (!floats) {
    l.high = l.format == SAMPLEFORMAT_INT ? std::ldexp(1.0, l.bits - 1) - 1
                                          : std::ldexp(1.0, l.bits) - 1;
  }
  return l;
}

// A half-precision float's value.
double HalfValue(std::uint16_t h) {
  const int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  const double v = exponent == 0    ? std::ldexp(mantissa, -24)
                   : exponent == 31 ? (mantissa ? NAN : INFINITY)
                                    : std::ldexp(mantissa + 1024, exponent - 25);
  return (h & 0x8000) ? -v : v;
}

// Sample i of a decoded block, in native byte order (libtiff swaps them), as a number.
double SampleValue(const std::uint8_t* block, std::size_t i, const OwnLayout& l) {
  const std::uint8_t* p = block + i * (l.bits / 8);
  if (l.format == SAMPLEFORMAT_IEEEFP) {
    if (l.bits == 16) {
      std::uint16_t h;
      std::memcpy(&h, p, 2);
      return HalfValue(h);
    }
    if (l.bits == 32) {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    double d;
    std::memcpy(&d, p, 8);
    return d;
  }
  const bool sign = l.format == SAMPLEFORMAT_INT;
  if (l.bits == 16) {
    std::uint16_t u;
    std::memcpy(&u, p, 2);
    return sign ? double(std::int16_t(u)) : double(u);
  }
  if (l.bits == 32) {
    std::uint32_t u;
    std::memcpy(&u, p, 4);
    return sign ? double(std::int32_t(u)) : double(u);
  }
  std::uint64_t u;
  std::memcpy(&u, p, 8);
  return sign ? double(std::int64_t(u)) : double(u);
}

// A sample as 8 bits: 16-bit integers as the RGBA interface takes them, round(v / 257); others
// from the range low..high (clamped; NaN as low).
std::uint8_t To8Bits(double v, const OwnLayout& l) {
  if (l.format != SAMPLEFORMAT_IEEEFP && l.bits == 16 && !l.rangeGiven)
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) * 255 + 32895) >> 16);
  const double t = (v - l.low) / (l.high - l.low);
  if (!(t > 0)) return 0;
  if (t >= 1) return 255;
  return static_cast<std::uint8_t>(t * 255 + 0.5);
}

// `buffer` made `size` bytes, at most `limit`; false, with a message, when memory refuses it.
bool Reserve(std::vector<std::uint8_t>& buffer, tmsize_t size, std::uint64_t limit,
             TiffSource& source) {
  try {
    if (static_cast<std::uint64_t>(size) > limit) throw std::bad_alloc();
    buffer.resize(static_cast<std::size_t>(size));
    return true;
  } catch (const std::bad_alloc&) {
    source.tooLarge = true;
    std::snprintf(source.message, sizeof source.message,
                  "not enough memory for a strip or tile of %lld bytes",
                  static_cast<long long>(size));
    return false;
  }
}

// Visits every decoded block of the page (strips or tiles, of each plane) as
// visit(block, x0, y0, columns, rows, blockWidth, plane); false on a fault of libtiff.
template <class Visit>
bool ForEachBlock(TIFF* tif, std::uint32_t width, std::uint32_t height, const OwnLayout& l,
                  std::uint64_t limit, std::vector<std::uint8_t>& buffer, TiffSource& source,
                  Visit visit) {
  const int planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
  if (TIFFIsTiled(tif)) {
    std::uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    const tmsize_t size = TIFFTileSize(tif);
    if (tw == 0 || th == 0 || size <= 0) return false;
    if (!Reserve(buffer, size, limit, source)) return false;
    for (int plane = 0; plane < planes; ++plane)
      for (std::uint32_t y = 0; y < height; y += th)
        for (std::uint32_t x = 0; x < width; x += tw) {
          const std::uint32_t tile =
              TIFFComputeTile(tif, x, y, 0, static_cast<std::uint16_t>(plane));
          if (TIFFReadEncodedTile(tif, tile, buffer.data(), size) != size || source.message[0])
            return false;
          visit(buffer.data(), x, y, std::min(tw, width - x), std::min(th, height - y), tw, plane);
        }
    return true;
  }
  std::uint32_t rowsPerStrip = height;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
  const tmsize_t size = TIFFStripSize(tif);
  if (size <= 0) return false;
  if (!Reserve(buffer, size, limit, source)) return false;
  const std::uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
  for (int plane = 0; plane < planes; ++plane)
    for (std::uint32_t s = 0; s < strips; ++s) {
      const std::uint32_t y = s * rowsPerStrip, rows = std::min(rowsPerStrip, height - y);
      const tmsize_t want = static_cast<tmsize_t>(TIFFScanlineSize(tif)) * rows;
      if (TIFFReadEncodedStrip(tif, plane * strips + s, buffer.data(), want) != want ||
          source.message[0])
        return false;
      visit(buffer.data(), 0, y, width, rows, width, plane);
    }
  return true;
}

// The page's samples, each to 8 bits in the byte of its lane (colours 0 to 2, or C, M, Y, K;
// alpha 3), then the pixels made as libtiff makes 8-bit ones, on white.
bool ReadOwnSamples(TIFF* tif, const OwnLayout& layout, std::uint64_t limit, PixelSurface& pixels,
                    TiffSource& source) {
  OwnLayout l = layout;
  const std::uint32_t width = static_cast<std::uint32_t>(pixels.Width());
  const std::uint32_t height = static_cast<std::uint32_t>(pixels.Height());
  const bool contig = l.planar == PLANARCONFIG_CONTIG;
  const int perPixel = contig ? l.samples : 1;
  std::vector<std::uint8_t> buffer;
  // Integers of 32 or 64 bits without a stated range: the smallest of 16 bits or their full
  // range that holds every colour sample (Pillow keeps 16-bit pictures in 32-bit samples).
  if (l.format != SAMPLEFORMAT_IEEEFP && l.bits > 16 && !l.rangeGiven) {
    double largest = 0;
    const bool read = ForEachBlock(
        tif, width, height, l, limit, buffer, source,
        [&](const std::uint8_t* block, std::uint32_t, std::uint32_t, std::uint32_t columns,
            std::uint32_t rows, std::uint32_t blockWidth, int plane) {
          for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < columns; ++c)
              for (int k = 0; k < perPixel; ++k) {
                const int sample = contig ? k : plane;
                if (sample >= l.colours) continue;
                const std::size_t i = (std::size_t{r} * blockWidth + c) * perPixel + k;
                largest = std::max(largest, SampleValue(block, i, l));
              }
        });
    if (!read) return false;
    if (largest <= 65535) l.high = 65535;
  }
  std::fill(pixels.Data(), pixels.Data() + pixels.PixelCount(), 0xFF000000u);
  auto* bytes = reinterpret_cast<std::uint8_t*>(pixels.Data());
  const bool read = ForEachBlock(
      tif, width, height, l, limit, buffer, source,
      [&](const std::uint8_t* block, std::uint32_t x0, std::uint32_t y0, std::uint32_t columns,
          std::uint32_t rows, std::uint32_t blockWidth, int plane) {
        for (std::uint32_t r = 0; r < rows; ++r)
          for (std::uint32_t c = 0; c < columns; ++c) {
            std::uint8_t* out = bytes + ((std::size_t{y0} + r) * width + x0 + c) * 4;
            for (int k = 0; k < perPixel; ++k) {
              const int sample = contig ? k : plane;
              const int lane = sample < l.colours ? sample : sample == l.alpha ? 3 : -1;
              if (lane < 0) continue;
              out[lane] = To8Bits(
                  SampleValue(block, (std::size_t{r} * blockWidth + c) * perPixel + k, l), l);
            }
          }
      });
  if (!read) return false;
  const bool whiteIsZero = l.photometric == PHOTOMETRIC_MINISWHITE;
  for (COLORREF *p = pixels.Data(), *end = p + pixels.PixelCount(); p != end; ++p) {
    const std::uint32_t v = *p, a = v >> 24;
    std::uint32_t rgb = v & 0x00FFFFFFu;
    if (l.colours == 1) {
      const std::uint32_t g = whiteIsZero ? 255 - (v & 0xFF) : v & 0xFF;
      rgb = g | (g << 8) | (g << 16);
    } else if (l.colours == 4) {  // as PutCmyk8
      const std::uint32_t k = 255 - a;
      const auto channel = [k](std::uint32_t c) { return (k * (255 - c) + 127) / 255; };
      *p = channel(v & 0xFF) | (channel((v >> 8) & 0xFF) << 8) | (channel((v >> 16) & 0xFF) << 16);
      continue;
    }
    *p = l.alpha < 0    ? rgb
         : l.associated ? PremultipliedOnWhite(rgb | (a << 24))
                        : OnWhite(rgb | (a << 24));
  }
  return true;
}

// A libtiff handle on the bytes of `source`, which gets its messages, with libtiff's own
// allocations held to `limit` bytes each; null when libtiff cannot read the header (or has no
// memory for the handle).
std::unique_ptr<TIFF, CloseTiff> Open(TiffSource& source, std::uint64_t limit) {
  const std::unique_ptr<TIFFOpenOptions, FreeOptions> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &source);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(limit));
  // "m": no memory mapping; the data is in memory already and read through ReadProc.
  return std::unique_ptr<TIFF, CloseTiff>(
      TIFFClientOpenExt("picture", "rm", &source, ReadProc, WriteProc, SeekProc, CloseProc,
                        SizeProc, MapProc, UnmapProc, options.get()));
}

// An 8-bit RGB page in strips. Each strip is compressed on its own, so the strips are decoded
// on the pool, each worker through a handle of its own on the same bytes, and their samples
// written as the pixels libtiff's RGBA interface makes of them. False for any other layout, a
// small picture, or any fault: the page is then read through that interface by one handle,
// which tells the fault as before.
bool ReadRgbStripsOnThePool(TIFF* tif, const TiffSource& file, std::uint64_t limit,
                            PixelSurface& pixels, ILoadQuestions& questions) {
  ThreadPool& pool = ThreadPool::Shared();
  if (pool.Threads() < 2 || pixels.PixelCount() < (std::size_t{1} << 20) || TIFFIsTiled(tif))
    return false;
  std::uint16_t photometric = 0, planar = 0, bits = 0, samples = 0, format = 0, extras = 0;
  std::uint16_t* extraKinds = nullptr;
  std::uint32_t rowsPerStrip = 0;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_RGB)
    return false;
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extras, &extraKinds);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  if (planar != PLANARCONFIG_CONTIG || bits != 8 || samples != 3 || extras != 0 ||
      format != SAMPLEFORMAT_UINT || rowsPerStrip == 0)
    return false;
  const std::uint64_t width = pixels.Width(), height = pixels.Height();
  const std::uint64_t stripRows = std::min<std::uint64_t>(rowsPerStrip, height);
  const std::uint64_t strips = (height + stripRows - 1) / stripRows;
  const std::uint64_t stripBytes = stripRows * width * 3;
  if (strips < 2 || TIFFNumberOfStrips(tif) != strips || stripBytes > 16 * kMiB ||
      static_cast<std::uint64_t>(TIFFStripSize(tif)) != stripBytes)
    return false;

  struct Worker {
    TiffSource source;
    std::unique_ptr<TIFF, CloseTiff> tif;
    std::vector<std::uint8_t> strip;
  };
  std::vector<Worker> workers(static_cast<std::size_t>(pool.Threads()));
  std::atomic<bool> failed{false};
  RowsDecodedTogether decoded(questions, static_cast<std::int64_t>(height));
  const int perTask = static_cast<int>(std::max<std::uint64_t>(1, 64 / stripRows));
  ForEachRange(pool, static_cast<int>(strips), perTask, [&](int begin, int end, int index) {
    Worker& w = workers[static_cast<std::size_t>(index)];
    if (failed.load(std::memory_order_relaxed)) return;
    if (!w.tif) {
      w.source = {file.data, file.size, 0, false, false, {}};
      w.tif = Open(w.source, limit);
      if (!w.tif) return failed.store(true);
      w.strip.resize(stripBytes);
    }
    const std::uint64_t top = begin * stripRows;
    const std::uint64_t rows = std::min(height, end * stripRows) - top;
    BackWithMemory(pixels.Row(static_cast<int>(top)), rows * width * sizeof(COLORREF));
    for (int strip = begin; strip < end; ++strip) {
      const std::uint64_t first = strip * stripRows;
      const std::uint64_t n = std::min(stripRows, height - first) * width * 3;
      if (TIFFReadEncodedStrip(w.tif.get(), static_cast<std::uint32_t>(strip), w.strip.data(),
                               static_cast<tmsize_t>(n)) != static_cast<tmsize_t>(n) ||
          w.source.message[0] != '\0')
        return failed.store(true);
      const std::uint8_t* in = w.strip.data();
      COLORREF* out = pixels.Row(static_cast<int>(first));  // rows follow one another
      for (std::uint64_t i = 0; i < n; i += 3) *out++ = MakeColor(in[i], in[i + 1], in[i + 2]);
      decoded.Add(static_cast<std::int64_t>(n / (width * 3)));
    }
  });
  return !failed.load();
}

// The page through libtiff's RGBA interface, as TIFFReadRGBAImageOriented reads it, with 8-bit
// CMYK put by PutCmyk8.
bool ReadPage(TIFF* tif, PixelSurface& pixels, TiffSource& source) {
  TIFFRGBAImage img;
  char why[1024] = {};
  if (!TIFFRGBAImageBegin(&img, tif, 1, why)) {
    if (source.message[0] == '\0') {  // the first message wins, cut to what the buffer holds
      const std::size_t n = std::min(std::strlen(why), sizeof source.message - 1);
      std::memcpy(source.message, why, n);
      source.message[n] = '\0';
    }
    return false;
  }
  if (img.isContig && img.photometric == PHOTOMETRIC_SEPARATED && img.bitspersample == 8 &&
      img.put.contig != nullptr)
    img.put.contig = PutCmyk8;
  if (img.isContig &&
      (img.photometric == PHOTOMETRIC_MINISBLACK || img.photometric == PHOTOMETRIC_MINISWHITE) &&
      img.bitspersample == 8 && img.samplesperpixel == 2 && img.alpha == EXTRASAMPLE_UNASSALPHA &&
      img.BWmap != nullptr && img.put.contig != nullptr)
    img.put.contig = PutGreyUnassociatedAlpha8;
  img.req_orientation = ORIENTATION_TOPLEFT;
  const int read = TIFFRGBAImageGet(&img, pixels.Data(), static_cast<std::uint32_t>(pixels.Width()),
                                    static_cast<std::uint32_t>(pixels.Height()));
  TIFFRGBAImageEnd(&img);
  return read != 0;
}

}  // namespace

bool HasTiffSignature(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < 4) return false;
  if (data[0] == 'I' && data[1] == 'I') return (data[2] == 42 || data[2] == 43) && data[3] == 0;
  if (data[0] == 'M' && data[1] == 'M') return data[2] == 0 && (data[3] == 42 || data[3] == 43);
  return false;
}

DecodedPicture DecodeTiff(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions) {
  if (!HasTiffSignature(data, size))
    return RefusePicture(PictureError::NotAPicture, "not a TIFF file");
  TiffSource source = {data, size, 0, false, false, {}};
  // libtiff's own buffers (strips, tiles, tag arrays) are held to what a picture that needs no
  // question could need (twice its pixels, for samples of 16 bits), and never above 1 GiB.
  const std::uint64_t large = questions.LargePictureBytes();
  const std::uint64_t limit =
      std::clamp<std::uint64_t>(large > UINT64_MAX / 2 ? UINT64_MAX : large * 2, 64 * kMiB, kGiB);
  const std::unique_ptr<TIFF, CloseTiff> tif = Open(source, limit);
  if (!tif) return RefuseFrom(source, "cannot read the header");

  std::uint32_t width = 0, height = 0;
  std::uint16_t bitsPerSample = 1, samplesPerPixel = 1;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
  if (width == 0 || height == 0)
    return RefusePicture(PictureError::Damaged, "damaged TIFF: the first page is empty");
  TakeUnspecifiedAlphaAsUnassociated(tif.get());
  std::string unread;
  const std::optional<OwnLayout> own = OwnLayoutOf(tif.get(), &unread);
  if (!unread.empty()) return RefusePicture(PictureError::NotAPicture, unread);
  char why[1024] = {};
  if (!own && !TIFFRGBAImageOK(tif.get(), why))
    return RefusePicture(PictureError::NotAPicture, std::string("libtiff: ") + why);

  // A strip or tile is held whole as it is decoded, by libtiff or here: one beyond libtiff's
  // limit is refused before anything of its size is asked for, and the rest count in what the
  // load takes, one on each of the pool's threads where strips of up to 16 MiB are read at once.
  const std::uint64_t block =
      TIFFIsTiled(tif.get()) ? TIFFTileSize64(tif.get()) : TIFFStripSize64(tif.get());
  if (block > limit)
    return RefusePicture(PictureError::TooLarge, "a strip or tile of " + std::to_string(block) +
                                                     " bytes, beyond the limit of " +
                                                     std::to_string(limit));
  const std::uint64_t blocks =
      block <= 16 * kMiB ? static_cast<std::uint64_t>(ThreadPool::Shared().Threads()) : 1;
  if (auto refused = RefuseBeforeAllocating(PictureNeed{width, height, block * blocks}, questions))
    return std::move(*refused);
  PixelSurface pixels = questions.Memory().Allocate(width, height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  // libtiff mirrors by the Orientation tag but never turns; the page is read as stored and
  // turned upright as JPEG and PNG pictures are.
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
  if (own) {
    if (!ReadOwnSamples(tif.get(), *own, limit, pixels, source))
      return RefuseFrom(source, "cannot read the page");
  } else if (!ReadRgbStripsOnThePool(tif.get(), source, limit, pixels, questions)) {
    FirstTouchInParallel(pixels.Data(), pixels.PixelCount() * sizeof(COLORREF),
                         ThreadPool::Shared());
    TIFFSetField(tif.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (!ReadPage(tif.get(), pixels, source)) return RefuseFrom(source, "cannot read the page");
    ForEachRange(ThreadPool::Shared(), pixels.Height(), 64, [&pixels](int begin, int end, int) {
      COLORREF* const last = pixels.Row(end - 1) + pixels.Width();
      for (COLORREF* p = pixels.Row(begin); p != last; ++p) *p = PremultipliedOnWhite(*p);
    });
  }
  // Orientation values are those of Exif, which took them from TIFF.
  pixels = OrientPicture(std::move(pixels), orientation, questions.Memory());
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  return AcceptPicture(std::move(pixels), bitsPerSample * samplesPerPixel);
}

DecodedPicture LoadTiffFile(const std::string& path, ILoadQuestions& questions) {
  const FileBytes file = ReadFileBytes(path, questions.FileReads());
  if (!file.data) return RefusePicture(file.error, file.reason);
  return DecodeTiff(file.data.get(), file.size, questions);
}

}  // namespace plotmeter
