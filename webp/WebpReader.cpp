#include "WebpReader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "AlphaOnWhite.h"
#include "FileBytes.h"
#include "Orientation.h"
#include "ThreadPool.h"

namespace plotmeter {

namespace {

constexpr COLORREF kWhite = 0x00FFFFFFu;

struct DeleteDemuxer {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
// Releases what the iterator holds but not the iterator itself, which is a local variable.
struct ReleaseFrame {
  void operator()(WebPIterator* frame) const { WebPDemuxReleaseIterator(frame); }
};

DecodedPicture RefuseTruncated() {
  return RefusePicture(PictureError::Truncated, "the file ends before its first frame does");
}

// A refusal for what libwebp said of the first frame's data, all of which is in the file.
DecodedPicture RefuseFrom(VP8StatusCode status) {
  // Too little data counts as damage, not truncation, because the caller has already refused
  // frames that the file cuts short.
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return RefusePicture(PictureError::TooLarge, "libwebp: out of memory");
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return RefusePicture(PictureError::NotAPicture, "libwebp: a feature it does not decode");
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return RefusePicture(PictureError::Damaged,
                           "damaged WebP: the first frame's data ends before its picture does");
    default:
      return RefusePicture(PictureError::Damaged, "damaged WebP: libwebp finds the data invalid");
  }
}

// The orientation in the file's EXIF chunk (the TIFF structure, after "Exif\0\0" where a writer
// puts that first); 1 without one.
int WebpOrientation(const WebPDemuxer* demux) {
  static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  WebPChunkIterator chunk = {};
  if (!WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) return 1;
  const std::uint8_t* exif = chunk.chunk.bytes;
  std::size_t size = chunk.chunk.size;
  if (size >= sizeof kExif && std::memcmp(exif, kExif, sizeof kExif) == 0)
    exif += sizeof kExif, size -= sizeof kExif;
  const int orientation = ReadExifOrientation(exif, size);
  WebPDemuxReleaseChunkIterator(&chunk);
  return orientation;
}

struct DeleteIncrementalDecoder {
  void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

// Decodes a frame's data, data[0, size), into the output `config` gives, a part of the data at a
// time, and calls rowsDone(begin, end) for each run of the frame's rows finished since the last;
// libwebp writes no row again once it is finished. What WebPDecode would say of the whole data.
template <class RowsDone>
VP8StatusCode DecodeInParts(const std::uint8_t* data, std::size_t size, WebPDecoderConfig* config,
                            RowsDone rowsDone) {
  // Some 64 parts, of at least 64 KiB: the picture's rows come in as many runs, while each call
  // costs libwebp little.
  const std::size_t part = std::max<std::size_t>(size / 64, 64 * 1024);
  const std::unique_ptr<WebPIDecoder, DeleteIncrementalDecoder> decoder(
      WebPIDecode(nullptr, 0, config));
  if (!decoder) return VP8_STATUS_OUT_OF_MEMORY;
  VP8StatusCode status = VP8_STATUS_SUSPENDED;
  int done = 0;
  for (std::size_t given = 0; status == VP8_STATUS_SUSPENDED && given < size;) {
    given += std::min(part, size - given);
    // The data so far, in place: libwebp keeps no copy of it.
    status = WebPIUpdate(decoder.get(), data, given);
    int finished = 0;
    if ((status == VP8_STATUS_OK || status == VP8_STATUS_SUSPENDED) &&
        WebPIDecGetRGB(decoder.get(), &finished, nullptr, nullptr, nullptr) != nullptr &&
        finished > done) {
      rowsDone(done, finished);
      done = finished;
    }
  }
  // All of the data given and the frame not finished: it ends early.
  return status == VP8_STATUS_SUSPENDED ? VP8_STATUS_NOT_ENOUGH_DATA : status;
}

}  // namespace

bool HasWebpSignature(const std::uint8_t* data, std::size_t size) {
  // The size test comes first so that the comparisons stay inside the data. Bytes 4 to 7, the RIFF
  // length, are not compared.
  return data != nullptr && size >= 12 && std::memcmp(data, "RIFF", 4) == 0 &&
         std::memcmp(data + 8, "WEBP", 4) == 0;
}

DecodedPicture DecodeWebp(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions) {
  if (!HasWebpSignature(data, size))
    return RefusePicture(PictureError::NotAPicture, "not a WebP file");
  // The demuxer finds the canvas and the first frame's chunks without copying or decoding; it
  // takes a cut file and says how far it got.
  const WebPData input = {data, size};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  const std::unique_ptr<WebPDemuxer, DeleteDemuxer> demux(WebPDemuxPartial(&input, &state));
  if (state == WEBP_DEMUX_PARSE_ERROR)
    return RefusePicture(PictureError::Damaged, "damaged WebP: its chunks do not make a WebP file");
  if (!demux || state == WEBP_DEMUX_PARSING_HEADER) return RefuseTruncated();
  WebPIterator frame = {};
  if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) {
    if (state == WEBP_DEMUX_DONE)
      return RefusePicture(PictureError::Damaged, "damaged WebP: no frame");
    return RefuseTruncated();
  }
  const std::unique_ptr<WebPIterator, ReleaseFrame> releaseFrame(&frame);
  if (!frame.complete) return RefuseTruncated();

  const std::int64_t width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const std::int64_t height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  WebPBitstreamFeatures features = {};
  const VP8StatusCode header =
      WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features);
  if (header != VP8_STATUS_OK) return RefuseFrom(header);
  if (features.width != frame.width || features.height != frame.height || frame.x_offset < 0 ||
      frame.y_offset < 0 || frame.width < 1 || frame.height < 1 ||
      frame.x_offset + std::int64_t{frame.width} > width ||
      frame.y_offset + std::int64_t{frame.height} > height)
    return RefusePicture(PictureError::Damaged,
                         "damaged WebP: the first frame does not fit its canvas");
  if (std::optional<DecodedPicture> refusal = RefuseBeforeAllocating(width, height, questions))
    return std::move(*refusal);
  PixelSurface pixels = questions.Memory().Allocate(width, height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  ThreadPool& pool = ThreadPool::Shared();

  // libwebp writes R, G, B, A bytes: 0xAABBGGRR in a COLORREF's place, alpha on top, which
  // OnWhite takes as it is.
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config))
    return RefusePicture(PictureError::NotAPicture, "libwebp: the decoder does not start");
  // One thread: libwebp's second thread (filtering beside the parsing of a lossy frame) made
  // a decode take from 0.8 to 1.15 of one thread's time, by where the system ran it; one thread
  // is steady, and the rows it has finished are laid on white on the pool meanwhile.
  config.options.use_threads = 0;
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  WebPRGBABuffer& out = config.output.u.RGBA;
  out.rgba = reinterpret_cast<std::uint8_t*>(pixels.Row(frame.y_offset) + frame.x_offset);
  out.stride = static_cast<int>(width * 4);
  out.size = static_cast<std::size_t>(out.stride) * (frame.height - 1) +
             static_cast<std::size_t>(frame.width) * 4;

  // Canvas rows [begin, end) of the frame's rows, once decoded, on white; the canvas around
  // the frame is transparent, so white.
  const auto layFrameRows = [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      COLORREF* const row = pixels.Row(y);
      COLORREF* const left = row + frame.x_offset;
      COLORREF* const right = left + frame.width;
      std::fill(row, left, kWhite);
      std::transform(left, right, left, OnWhite);
      std::fill(right, row + pixels.Width(), kWhite);
    }
  };
  VP8StatusCode status = VP8_STATUS_OK;
  {
    // The fresh picture is backed with memory on the pool while libwebp decodes into it.
    const BackMemoryAlongside backing(pixels.Data(), pixels.PixelCount() * sizeof(COLORREF), pool);
    if (features.format == 1) {
      // A lossy frame is decoded a part of its data at a time, and the rows finished so far
      // are laid on white on the pool while the next are decoded.
      TaskGroup group(pool);
      status = DecodeInParts(frame.fragment.bytes, frame.fragment.size, &config,
                             [&](int begin, int end) {
                               questions.RowsDecoded(end, frame.height);
                               group.Run([&layFrameRows, &frame, begin, end](int) {
                                 layFrameRows(frame.y_offset + begin, frame.y_offset + end);
                               });
                             });
    } else {
      status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
      if (status == VP8_STATUS_OK)
        ForEachRange(pool, frame.height, 64, [&](int begin, int end, int) {
          layFrameRows(frame.y_offset + begin, frame.y_offset + end);
        });
    }
  }
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return RefuseFrom(status);
  // The rows above and below the frame, white.
  ForEachRange(pool, pixels.Height() - frame.height, 64, [&](int begin, int end, int) {
    for (int i = begin; i < end; ++i) {
      COLORREF* const row = pixels.Row(i < frame.y_offset ? i : i + frame.height);
      std::fill(row, row + pixels.Width(), kWhite);
    }
  });
  pixels = OrientPicture(std::move(pixels), WebpOrientation(demux.get()), questions.Memory());
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  return AcceptPicture(std::move(pixels), features.has_alpha ? 32 : 24);
}

DecodedPicture LoadWebpFile(const std::string& path, ILoadQuestions& questions) {
  const FileBytes file = ReadFileBytes(path, questions.FileReads());
  if (!file.data) return RefusePicture(file.error, file.reason);
  return DecodeWebp(file.data.get(), file.size, questions);
}

}  // namespace plotmeter
