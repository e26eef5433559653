#include "JpegReader.h"

#include <turbojpeg.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// jpeglib.h needs <cstdio> (FILE) first.
#include <jpeglib.h>
// After jpeglib.h: the message codes.
#include <jerror.h>

#include "FileBytes.h"
#include "Orientation.h"
#include "ThreadPool.h"

namespace plotmeter {

namespace {

struct DestroyHandle {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboJpeg = std::unique_ptr<void, DestroyHandle>;

// Whether the data ends before the start of its first scan, following the marker segments by
// their lengths. The header is read only so far; libjpeg does not stop at a header cut short
// (it pretends an end of image there), so its message may not tell.
bool EndsBeforeFirstScan(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 2;  // after the start-of-image marker
  for (;;) {
    while (at + 1 < size && data[at] == 0xFF && data[at + 1] == 0xFF) ++at;  // fill bytes
    if (at + 4 > size) return true;
    if (data[at] != 0xFF || data[at + 1] == 0xD9) return false;  // damage, or an early end
    if (data[at + 1] == 0xDA)
      return at + 2 + ((std::size_t{data[at + 2]} << 8) | data[at + 3]) > size;
    at += 2 + ((std::size_t{data[at + 2]} << 8) | data[at + 3]);
  }
}

// The orientation in the first Exif APP1 segment before the first scan; 1 without one. Follows
// the marker segments by their lengths and stops at anything else.
int JpegOrientation(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  std::size_t at = 2;  // after the start-of-image marker
  for (;;) {
    while (at + 1 < size && data[at] == 0xFF && data[at + 1] == 0xFF) ++at;  // fill bytes
    if (at + 4 > size || data[at] != 0xFF || data[at + 1] == 0xDA || data[at + 1] == 0xD9) return 1;
    const std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
    if (length < 2 || length > size - at - 2) return 1;
    const std::uint8_t* payload = data + at + 4;
    if (data[at + 1] == 0xE1 && length - 2 >= sizeof kExif &&
        std::memcmp(payload, kExif, sizeof kExif) == 0)
      return ReadExifOrientation(payload + sizeof kExif, length - 2 - sizeof kExif);
    at += 2 + length;
  }
}

// The kind of libjpeg's error codes: a variant of JPEG that is not read, or a picture beyond the
// memory or libjpeg's limits; anything else is damage. A stream that runs out is told by the
// reader's source (Truncated) before its code is looked at.
PictureError KindOfCode(int code) {
  switch (code) {
    case JERR_NO_SOI:
    case JERR_BAD_PRECISION:
    case JERR_SOF_UNSUPPORTED:
    case JERR_ARITH_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
    case JERR_CCIR601_NOTIMPL:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_J_COLORSPACE:
      return PictureError::NotAPicture;
    case JERR_OUT_OF_MEMORY:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
    case JERR_BAD_ALLOC_CHUNK:
    case JERR_NO_BACKING_STORE:
    case JERR_TFILE_CREATE:
    case JERR_TFILE_READ:
    case JERR_TFILE_SEEK:
    case JERR_TFILE_WRITE:
    case JERR_EMS_READ:
    case JERR_EMS_WRITE:
    case JERR_XMS_READ:
    case JERR_XMS_WRITE:
      return PictureError::TooLarge;
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
      return PictureError::Truncated;
    default:
      return PictureError::Damaged;
  }
}

DecodedPicture RefuseAs(PictureError kind, const char* message) {
  return RefusePicture(
      kind, std::string(kind == PictureError::Damaged ? "damaged JPEG: " : "libjpeg: ") + message);
}

// TurboJPEG writes RGBX as bytes R, G, B, 255: little-endian 0xFFBBGGRR. COLORREFs have a 0 top
// byte.
void ClearTopBytes(COLORREF* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) pixels[i] &= 0x00FFFFFFu;
}

// Bytes C, M, Y, K of inverted CMYK, in place, to COLORREFs.
void InvertedCmykToColors(COLORREF* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    const std::uint32_t k = p >> 24;
    const std::uint32_t r = ((p & 0xFF) * k + 127) / 255;
    const std::uint32_t g = (((p >> 8) & 0xFF) * k + 127) / 255;
    const std::uint32_t b = (((p >> 16) & 0xFF) * k + 127) / 255;
    pixels[i] = r | (g << 8) | (b << 16);
  }
}

// --- the libjpeg API, where TurboJPEG gives up ------------------------------------------
// TurboJPEG's header call names the chroma subsampling and refuses layouts it has no name for
// (such as 1x4, or 2x2 luma with 1x1 and 2x1 chroma), and with TJFLAG_STOPONWARNING its decode
// stops at a warning wherever it comes, also after the last row (junk before the end-of-image
// marker, or no such marker). Such files are decoded again through the libjpeg API with
// TurboJPEG's settings (the accurate integer inverse DCT, smooth upsampling, the same output
// colour spaces and scan limit), so the pixels are the same, and a warning refuses the file
// only while rows are still to come.

constexpr int kMaxScans = 500;  // TurboJPEG's TJFLAG_LIMITSCANS

// What libjpeg's callbacks share with the functions that call libjpeg. Plain data only: the
// callbacks leave libjpeg by longjmp.
struct LibjpegSession {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  jpeg_source_mgr source;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  const std::uint8_t* data;
  std::size_t size;
  bool headerRead;
  bool multiScan;                // the whole stream is read before the first row comes out
  bool ranOut;                   // the data ended without an end-of-image marker
  bool scanned[MAX_COMPONENTS];  // components that a scan of a multi-scan stream has held
  PictureError kind;             // of the refusal, once a call has stopped
  char message[JMSG_LENGTH_MAX];
};

LibjpegSession* SessionOf(j_common_ptr cinfo) {
  return static_cast<LibjpegSession*>(cinfo->client_data);
}

[[noreturn]] void Stop(LibjpegSession* s, PictureError kind, const char* message) {
  s->kind = kind;
  std::snprintf(s->message, sizeof s->message, "%s", message);
  std::longjmp(s->jump, 1);
}

[[noreturn]] void StopCut(LibjpegSession* s) {
  Stop(s, PictureError::Truncated, "the file ends before its picture does");
}

bool RowsComplete(const jpeg_decompress_struct& cinfo) {
  return cinfo.output_height > 0 && cinfo.output_scanline >= cinfo.output_height;
}

// An error once the data has run out comes of the cut: the stream goes on past the file's end.
[[noreturn]] void OnLibjpegError(j_common_ptr cinfo) {
  LibjpegSession* s = SessionOf(cinfo);
  if (s->ranOut) StopCut(s);
  s->kind = KindOfCode(cinfo->err->msg_code);
  cinfo->err->format_message(cinfo, s->message);
  std::longjmp(s->jump, 1);
}

// Warnings (level -1) refuse the picture until its last row is out, as corrupt or missing data
// they are; after it, nothing they concern is shown. Junk just before the end-of-image marker
// is no loss either, wherever it is found. Trace messages are dropped.
void OnLibjpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  LibjpegSession* s = SessionOf(cinfo);
  ++cinfo->err->num_warnings;
  if (RowsComplete(s->cinfo)) return;
  // Junk between the last scan and the end-of-image marker: nothing more comes.
  if (cinfo->err->msg_code == JWRN_EXTRANEOUS_DATA && cinfo->err->msg_parm.i[1] == JPEG_EOI) return;
  // Past the end of the data the decoder reads zeros and says so: the file was cut.
  if (s->ranOut) StopCut(s);
  s->kind = PictureError::Damaged;
  cinfo->err->format_message(cinfo, s->message);
  std::longjmp(s->jump, 1);
}

// Called as a multi-scan stream is read, between pieces of each scan: notes the scan's
// components.
void OnProgress(j_common_ptr cinfo) {
  LibjpegSession* s = SessionOf(cinfo);
  if (s->cinfo.input_scan_number > kMaxScans)
    Stop(s, PictureError::Damaged, "a progressive stream of more than 500 scans");
  for (int i = 0; i < s->cinfo.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
    if (const jpeg_component_info* c = s->cinfo.cur_comp_info[i])
      if (c->component_index >= 0 && c->component_index < MAX_COMPONENTS)
        s->scanned[c->component_index] = true;
}

// Whether a multi-scan stream, read to its end, held every scan of the picture: every component
// had a scan and, when progressive, every coefficient of every component reached its last bit
// (libjpeg's coef_bits, -1 for none yet, 0 when complete).
bool EveryScanArrived(const LibjpegSession& s) {
  const jpeg_decompress_struct& cinfo = s.cinfo;
  for (int c = 0; c < cinfo.num_components && c < MAX_COMPONENTS; ++c) {
    if (!s.scanned[c]) return false;
    if (cinfo.progressive_mode && cinfo.coef_bits)
      for (int k = 0; k < DCTSIZE2; ++k)
        if (cinfo.coef_bits[c][k] != 0) return false;
  }
  return true;
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The whole file is in the buffer from the start, so this is only called at its end. A stream
// that ends there after its header may still be whole: the end-of-image marker is supplied, and
// data a scan needs beyond it gives a warning. A stream read whole before the first row
// (progressive, or several scans) is whole when every scan arrived (EveryScanArrived, checked
// once it is read).
boolean FillAtEnd(j_decompress_ptr cinfo) {
  static const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
  LibjpegSession* s = SessionOf(reinterpret_cast<j_common_ptr>(cinfo));
  s->ranOut = true;
  if (!RowsComplete(*cinfo) && !s->headerRead) StopCut(s);
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  const std::size_t n = static_cast<std::size_t>(count);
  if (n <= src->bytes_in_buffer) {
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
  } else {
    src->next_input_byte += src->bytes_in_buffer;
    src->bytes_in_buffer = 0;  // the next read finds the end
  }
}

class LibjpegDecoder {
 public:
  LibjpegDecoder(const std::uint8_t* data, std::size_t size) : s_() {
    s_.data = data;
    s_.size = size;
    s_.cinfo.err = jpeg_std_error(&s_.errors);
    s_.errors.error_exit = OnLibjpegError;
    s_.errors.emit_message = OnLibjpegMessage;
    s_.cinfo.client_data = &s_;
  }
  ~LibjpegDecoder() {
    if (created_) jpeg_destroy_decompress(&s_.cinfo);
  }
  LibjpegDecoder(const LibjpegDecoder&) = delete;
  LibjpegDecoder& operator=(const LibjpegDecoder&) = delete;

  LibjpegSession* session() { return &s_; }
  void Created() { created_ = true; }

 private:
  LibjpegSession s_;
  bool created_ = false;
};

// The functions below call libjpeg, which may longjmp back to their setjmp: they hold no object
// with a destructor.

// Creates the decompressor and reads the header up to the first scan.
bool LibjpegReadHeader(LibjpegDecoder* decoder) {
  LibjpegSession* s = decoder->session();
  if (setjmp(s->jump)) return false;
  jpeg_create_decompress(&s->cinfo);
  decoder->Created();
  s->source.next_input_byte = s->data;
  s->source.bytes_in_buffer = s->size;
  s->source.init_source = InitSource;
  s->source.fill_input_buffer = FillAtEnd;
  s->source.skip_input_data = SkipInput;
  s->source.resync_to_restart = jpeg_resync_to_restart;
  s->source.term_source = TermSource;
  s->cinfo.src = &s->source;
  s->progress.progress_monitor = OnProgress;
  s->cinfo.progress = &s->progress;
  if (jpeg_read_header(&s->cinfo, TRUE) != JPEG_HEADER_OK)
    Stop(s, PictureError::Damaged, "no picture in the stream");
  s->headerRead = true;
  s->multiScan = jpeg_has_multiple_scans(&s->cinfo);
  return true;
}

// The coefficient buffers libjpeg keeps for the whole picture while it decodes a file of several
// scans (a progressive one): one block of 64 coefficients per 8 x 8 samples of each component,
// its rows and columns rounded up to the component's sampling factors, as jdcoefct.c asks for
// them. 0 for a single scan, which is decoded a band of rows at a time. Needs the header read.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& cinfo) {
  if (!jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&cinfo))) return 0;
  std::uint64_t bytes = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& component = cinfo.comp_info[c];
    const auto roundUp = [](std::uint64_t v, std::uint64_t to) { return (v + to - 1) / to * to; };
    bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
             roundUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
  }
  return bytes;
}

// The coefficient buffers of `data` (CoefficientBytes), read from its header through libjpeg; 0
// when libjpeg cannot read the header, which the decode then tells.
std::uint64_t CoefficientBytesOf(const std::uint8_t* data, std::size_t size) {
  LibjpegDecoder decoder(data, size);
  if (!LibjpegReadHeader(&decoder)) return 0;
  return CoefficientBytes(decoder.session()->cinfo);
}

// Starts the decompression with TurboJPEG's settings, 4 bytes a pixel (RGBX, or CMYK). Called
// between a setjmp and libjpeg's longjmp, as the functions below are.
void LibjpegStart(LibjpegSession* s, bool cmyk) {
  jpeg_decompress_struct& cinfo = s->cinfo;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.do_fancy_upsampling = TRUE;
  jpeg_start_decompress(&cinfo);
  // A multi-scan stream has been read to its end now.
  if (s->multiScan && s->ranOut && !EveryScanArrived(*s)) StopCut(s);
  if (cinfo.output_components != 4) Stop(s, PictureError::NotAPicture, "unexpected row layout");
}

// Decodes every row into pixels, 4 bytes a pixel (RGBX, or CMYK), then the rest of the stream.
bool LibjpegReadRows(LibjpegSession* s, COLORREF* pixels, bool cmyk, ILoadQuestions& questions) {
  if (setjmp(s->jump)) return false;
  jpeg_decompress_struct& cinfo = s->cinfo;
  LibjpegStart(s, cmyk);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
    for (JDIMENSION i = 0; i < count; ++i)
      rows[i] = reinterpret_cast<JSAMPROW>(pixels + std::size_t{cinfo.output_scanline + i} *
                                                        cinfo.output_width);
    jpeg_read_scanlines(&cinfo, rows, count);
    questions.RowsDecoded(cinfo.output_scanline, cinfo.output_height);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

// Decoded RGBX or inverted CMYK pixels, in place, to COLORREFs.
void FixColours(COLORREF* pixels, std::size_t count, bool cmyk) {
  if (cmyk)
    InvertedCmykToColors(pixels, count);
  else
    ClearTopBytes(pixels, count);
}

// The colours fixed up, in bands of rows on the pool (unless done already), and the picture
// turned upright.
DecodedPicture Finish(PixelSurface pixels, bool cmyk, bool coloursFixed, int bitsPerPixel,
                      const std::uint8_t* data, std::size_t size, IPixelMemory& memory) {
  const int width = pixels.Width(), height = pixels.Height();
  if (!coloursFixed)
    ForEachRange(ThreadPool::Shared(), height, 64, [&](int begin, int end, int) {
      FixColours(pixels.Row(begin),
                 static_cast<std::size_t>(end - begin) * static_cast<std::size_t>(width), cmyk);
    });
  pixels = OrientPicture(std::move(pixels), JpegOrientation(data, size), memory);
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  return AcceptPicture(std::move(pixels), bitsPerPixel);
}

// The whole decode through the libjpeg API, into `pixels` when it has the picture's sides (the
// user has agreed to them then); otherwise `questions` are asked before the picture is allocated.
DecodedPicture DecodeThroughLibjpeg(const std::uint8_t* data, std::size_t size,
                                    ILoadQuestions& questions, PixelSurface pixels) {
  LibjpegDecoder decoder(data, size);
  LibjpegSession* s = decoder.session();
  if (!LibjpegReadHeader(&decoder)) return RefuseAs(s->kind, s->message);
  const std::uint64_t width = s->cinfo.image_width, height = s->cinfo.image_height;
  if (pixels.IsNull() || std::uint64_t(pixels.Width()) != width ||
      std::uint64_t(pixels.Height()) != height) {
    pixels = PixelSurface();
    const PictureNeed need{static_cast<std::int64_t>(width), static_cast<std::int64_t>(height),
                           CoefficientBytes(s->cinfo)};
    if (auto refused = RefuseBeforeAllocating(need, questions)) return std::move(*refused);
    pixels = questions.Memory().Allocate(static_cast<std::int64_t>(width),
                                         static_cast<std::int64_t>(height));
    if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
    FirstTouchInParallel(pixels.Data(), pixels.PixelCount() * sizeof(COLORREF),
                         ThreadPool::Shared());
  }
  const J_COLOR_SPACE space = s->cinfo.jpeg_color_space;
  const bool cmyk = space == JCS_CMYK || space == JCS_YCCK;
  if (!LibjpegReadRows(s, pixels.Data(), cmyk, questions)) return RefuseAs(s->kind, s->message);
  const int bitsPerPixel = space == JCS_GRAYSCALE ? 8 : cmyk ? 32 : 24;
  return Finish(std::move(pixels), cmyk, false, bitsPerPixel, data, size, questions.Memory());
}

// --- a single-scan stream in bands of rows, one decoder a band -----------------------------
// The rows of a stream with one scan come out in order, and a decoder can skip rows by reading
// only their entropy-coded data (jpeg_skip_scanlines), which takes about 0.4 of the full decode.
// Each band of rows has a decoder of its own on the pool, which skips the rows before its band
// and decodes the band: the same libjpeg, settings and pixels as one decoder for all rows. A
// later band skips more, so later bands are made smaller, for the bands to end together.
// Any warning or error in any band gives up the bands: the whole stream is then decoded again
// by one decoder, which finds and tells the same fault as before.

constexpr double kSkipShare = 0.42;  // skipping a row / decoding it, for 4:2:0, 4:2:2 and 4:4:4
constexpr double kBackShare = 0.25;  // backing a fresh row with memory / decoding it
constexpr std::uint64_t kBandsFrom = 1 << 20;  // pixels: smaller pictures take one decoder

// Decodes rows [begin, end) into pixels and fixes their colours; the last band also reads the
// rest of the stream. Any warning before the band's last row stops it.
bool LibjpegReadBand(LibjpegSession* s, COLORREF* pixels, bool cmyk, JDIMENSION begin,
                     JDIMENSION end, RowsDecodedTogether& decoded) {
  if (setjmp(s->jump)) return false;
  jpeg_decompress_struct& cinfo = s->cinfo;
  LibjpegStart(s, cmyk);
  if (end > cinfo.output_height) Stop(s, PictureError::Damaged, "unexpected row layout");
  if (begin > 0 && jpeg_skip_scanlines(&cinfo, begin) != begin)
    Stop(s, PictureError::Damaged, "rows not skipped");
  const std::size_t width = cinfo.output_width;
  while (cinfo.output_scanline < end) {
    JSAMPROW rows[16];
    const JDIMENSION first = cinfo.output_scanline;
    const JDIMENSION count = std::min<JDIMENSION>(16, end - first);
    for (JDIMENSION i = 0; i < count; ++i)
      rows[i] = reinterpret_cast<JSAMPROW>(pixels + (first + i) * width);
    const JDIMENSION read = jpeg_read_scanlines(&cinfo, rows, count);
    if (read == 0) Stop(s, PictureError::Damaged, "no rows");
    FixColours(pixels + first * width, read * width, cmyk);  // while they are in cache
    decoded.Add(read);
  }
  if (s->errors.num_warnings != 0) Stop(s, PictureError::Damaged, "a warning");
  if (end == cinfo.output_height)
    jpeg_finish_decompress(&cinfo);
  else
    jpeg_abort_decompress(&cinfo);
  return true;
}

// The first row of each band, and the height as the last entry: bands of whole iMCU rows where
// finishing times t = start * kSkipShare + rows * (1 + kBackShare) (in rows decoded) are equal.
std::vector<JDIMENSION> BandStarts(JDIMENSION height, JDIMENSION unit, int threads) {
  std::vector<double> rows;
  double start = 0, sum = 0;
  for (int k = 0; k < threads; ++k) {
    const double band = std::max(0.02, 1 - start * kSkipShare / (1 + kBackShare));
    rows.push_back(band);
    start += band;
    sum += band;
  }
  std::vector<JDIMENSION> starts{0};
  double at = 0;
  for (int k = 0; k + 1 < threads; ++k) {
    at += rows[static_cast<std::size_t>(k)] / sum;
    const JDIMENSION row = static_cast<JDIMENSION>(at * height) / unit * unit;
    if (row > starts.back() && row < height) starts.push_back(row);
  }
  starts.push_back(height);
  return starts;
}

// Decodes a single-scan stream into `pixels` (its sides) in bands on the pool, colours fixed;
// false when the stream has several scans, the picture is small, or anything went wrong.
bool DecodeInBands(const std::uint8_t* data, std::size_t size, PixelSurface& pixels, bool cmyk,
                   ILoadQuestions& questions) {
  ThreadPool& pool = ThreadPool::Shared();
  if (pool.Threads() < 2 || pixels.PixelCount() < kBandsFrom) return false;
  JDIMENSION unit = 0;
  {
    LibjpegDecoder probe(data, size);
    if (!LibjpegReadHeader(&probe) || probe.session()->multiScan) return false;
    unit = static_cast<JDIMENSION>(std::max(1, probe.session()->cinfo.max_v_samp_factor)) * DCTSIZE;
  }
  const JDIMENSION height = static_cast<JDIMENSION>(pixels.Height());
  const std::vector<JDIMENSION> starts = BandStarts(height, unit, pool.Threads());
  const std::size_t bands = starts.size() - 1;
  if (bands < 2) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(pixels.Width()) * sizeof(COLORREF);
  std::vector<char> done(bands, 0);  // each written by its band's task, read after the wait
  RowsDecodedTogether decoded(questions, height);
  {
    TaskGroup group(pool);
    for (std::size_t b = 0; b < bands; ++b)
      group.Run([&, b](int) {
        const JDIMENSION begin = starts[b], end = starts[b + 1];
        BackWithMemory(pixels.Row(static_cast<int>(begin)), (end - begin) * rowBytes);
        LibjpegDecoder decoder(data, size);
        const bool ok =
            LibjpegReadHeader(&decoder) &&
            LibjpegReadBand(decoder.session(), pixels.Data(), cmyk, begin, end, decoded);
        done[b] = ok;
      });
    group.Wait();
  }
  return std::all_of(done.begin(), done.end(), [](char ok) { return ok != 0; });
}

}  // namespace

bool HasJpegSignature(const std::uint8_t* data, std::size_t size) {
  return data != nullptr && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

DecodedPicture DecodeJpeg(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions) {
  if (!HasJpegSignature(data, size))
    return RefusePicture(PictureError::NotAPicture, "not a JPEG file");
  const TurboJpeg tj(tjInitDecompress());
  if (!tj) return RefusePicture(PictureError::TooLarge, "not enough memory for TurboJPEG");
  const unsigned long length = size;
  int width = 0, height = 0, subsampling = -1, colorspace = -1;
  const bool headerRead =
      tjDecompressHeader3(tj.get(), data, length, &width, &height, &subsampling, &colorspace) == 0;
  // A stream without a frame header reads as tables only, leaving the sides unset. TurboJPEG
  // tells no error codes: what it refuses (a layout it has no name for among them) goes to the
  // libjpeg API, which decodes it or refuses it by libjpeg's code.
  if (!headerRead || width <= 0 || height <= 0) {
    if (EndsBeforeFirstScan(data, size))
      return RefusePicture(PictureError::Truncated, "the file ends inside its header");
    return DecodeThroughLibjpeg(data, size, questions, PixelSurface());
  }
  // TurboJPEG decodes through libjpeg, whose coefficient buffers a progressive file needs.
  if (auto refused = RefuseBeforeAllocating(
          PictureNeed{width, height, CoefficientBytesOf(data, size)}, questions))
    return std::move(*refused);

  PixelSurface pixels = questions.Memory().Allocate(width, height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  const int bitsPerPixel = colorspace == TJCS_GRAY ? 8 : cmyk ? 32 : 24;
  if (DecodeInBands(data, size, pixels, cmyk, questions))
    return Finish(std::move(pixels), cmyk, true, bitsPerPixel, data, size, questions.Memory());
  FirstTouchInParallel(pixels.Data(), pixels.PixelCount() * sizeof(COLORREF), ThreadPool::Shared());
  // CMYK converts to nothing else in libjpeg; RGBX is COLORREF's byte order.
  const int format = cmyk ? TJPF_CMYK : TJPF_RGBX;
  if (tjDecompress2(tj.get(), data, length, reinterpret_cast<unsigned char*>(pixels.Data()), width,
                    width * 4, height, format, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
    return DecodeThroughLibjpeg(data, size, questions, std::move(pixels));
  }
  return Finish(std::move(pixels), cmyk, false, bitsPerPixel, data, size, questions.Memory());
}

DecodedPicture LoadJpegFile(const std::string& path, ILoadQuestions& questions) {
  const FileBytes file = ReadFileBytes(path, questions.FileReads());
  if (!file.data) return RefusePicture(file.error, file.reason);
  return DecodeJpeg(file.data.get(), file.size, questions);
}

}  // namespace plotmeter
