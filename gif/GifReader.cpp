#include "GifReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "FileBytes.h"
#include "GifLzw.h"
#include "ThreadPool.h"

namespace plotmeter {

namespace {

constexpr COLORREF kWhite = 0x00FFFFFFu;

// What giflib reads from.
struct GifSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
  bool ranOut;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
  GifSource* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
  const std::size_t n = std::min(wanted, source->size - source->position);
  if (n < wanted) source->ranOut = true;
  std::memcpy(out, source->data + source->position, n);
  source->position += n;
  return static_cast<int>(n);
}

struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, CloseGif>;

// The kind of giflib's error code. A read past the end is told by the source itself; giflib's
// READ_FAILED also stands for a minimum code size above 8 bits, in a whole file: damage.
DecodedPicture RefuseFrom(const GifSource& source, int error) {
  if (source.ranOut)
    return RefusePicture(PictureError::Truncated, "the file ends before its first frame does");
  const char* text = GifErrorString(error);
  const std::string reason = std::string("giflib: ") + (text ? text : "unknown error");
  switch (error) {
    case D_GIF_ERR_NOT_GIF_FILE:
      return RefusePicture(PictureError::NotAPicture, reason);
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return RefusePicture(PictureError::TooLarge, reason);
    default:
      return RefusePicture(PictureError::Damaged, "damaged GIF: " + reason);
  }
}

DecodedPicture RefuseLzw(GifLzwDecoder::Status status, bool terminated) {
  if (status == GifLzwDecoder::Status::kRanOut && !terminated)
    return RefusePicture(PictureError::Truncated, "the file ends before its first frame does");
  if (status == GifLzwDecoder::Status::kBadCode)
    return RefusePicture(PictureError::Damaged,
                         "damaged GIF: the first frame's data holds a code its table does not");
  return RefusePicture(PictureError::Damaged,
                       "damaged GIF: the first frame's data ends before its last pixel");
}

// The rows of an interlaced frame in the order the file holds them: every 8th from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = starts[pass]; y < height; y += steps[pass]) order.push_back(y);
  return order;
}

}  // namespace

bool HasGifSignature(const std::uint8_t* data, std::size_t size) {
  return data != nullptr && size >= 6 &&
         (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

DecodedPicture DecodeGif(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions) {
  if (!HasGifSignature(data, size))
    return RefusePicture(PictureError::NotAPicture, "not a GIF file");
  GifSource source = {data, size, 0, false};
  int error = 0;
  const GifFile gif(DGifOpen(&source, ReadBytes, &error));
  if (!gif) return RefuseFrom(source, error);

  // The records up to the first frame; the last graphic control extension before it holds its
  // transparent colour.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return RefuseFrom(source, gif->Error);
    if (record == IMAGE_DESC_RECORD_TYPE) break;
    if (record == TERMINATE_RECORD_TYPE)
      return RefusePicture(PictureError::Damaged, "damaged GIF: no frame before the trailer");
    if (record != EXTENSION_RECORD_TYPE)
      return RefusePicture(PictureError::Damaged, "damaged GIF: an unknown record");
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
      return RefuseFrom(source, gif->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
      GraphicsControlBlock control = {};
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        transparent = control.TransparentColor;
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
        return RefuseFrom(source, gif->Error);
    }
  }
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return RefuseFrom(source, gif->Error);

  // The frame's LZW data: giflib has read its minimum code size; its sub-blocks are joined here
  // up to the terminator or, when the file ends first, up to the last whole one.
  const int codeSize = data[source.position - 1];
  std::vector<std::uint8_t> lzw;
  lzw.reserve(size - source.position);
  bool terminated = false;
  for (std::size_t at = source.position; at < size;) {
    const std::size_t n = data[at];
    if (n == 0) {
      terminated = true;
      break;
    }
    if (n > size - at - 1) break;
    lzw.insert(lzw.end(), data + at + 1, data + at + 1 + n);
    at += 1 + n;
  }

  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr || colours->Colors == nullptr || colours->ColorCount <= 0)
    return RefusePicture(PictureError::Damaged, "damaged GIF: the first frame has no colour table");
  if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
    return RefusePicture(PictureError::Damaged, "damaged GIF: the first frame is empty");
  std::int64_t width = gif->SWidth, height = gif->SHeight;
  if (width <= 0 || height <= 0) {
    width = std::int64_t{frame.Left} + frame.Width;
    height = std::int64_t{frame.Top} + frame.Height;
  }

  // The colour table, the transparent entry white, and white beyond the table's end for the
  // check below.
  COLORREF palette[256];
  const int count = std::min(colours->ColorCount, 256);
  for (int i = 0; i < 256; ++i) {
    const GifColorType c = i < count ? colours->Colors[i] : GifColorType{255, 255, 255};
    palette[i] = i == transparent ? kWhite : MakeColor(c.Red, c.Green, c.Blue);
  }

  if (auto refused = RefuseBeforeAllocating(width, height, questions)) return std::move(*refused);
  PixelSurface pixels = questions.Memory().Allocate(width, height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  ThreadPool& pool = ThreadPool::Shared();
  // Rows written by the colour bands below are backed with memory there, just before; a frame
  // that leaves some of the screen uncovered has the whole screen made white first, in bands on
  // the pool (page faults one by one would cost as much as the decoding).
  const bool covers = !frame.Interlace && frame.Left == 0 && frame.Top == 0 &&
                      frame.Width >= width && frame.Height >= height;
  if (!covers)
    ForEachRange(pool, pixels.Height(), 64, [&pixels](int begin, int end, int) {
      const std::size_t count = static_cast<std::size_t>(end - begin) * pixels.Width();
      BackWithMemory(pixels.Row(begin), count * sizeof(COLORREF));
      std::fill_n(pixels.Row(begin), count, kWhite);
    });
  // The frame's rows in the order the file holds them, decoded in bands that stay in the cache,
  // the part on the screen kept. A band is turned into colours on the pool while the next one is
  // decoded into the other buffer.
  const int shownWidth =
      static_cast<int>(std::clamp<std::int64_t>(width - frame.Left, 0, frame.Width));
  const std::vector<int> order = RowOrder(frame.Height, frame.Interlace);
  const std::size_t frameWidth = static_cast<std::size_t>(frame.Width);
  const int bandRows =
      static_cast<int>(std::max<std::size_t>(1, (std::size_t{1} << 20) / frameWidth));
  const std::size_t bandBytes =
      static_cast<std::size_t>(std::min(bandRows, frame.Height)) * frameWidth;
  std::vector<std::uint8_t> bands[2] = {std::vector<std::uint8_t>(bandBytes),
                                        std::vector<std::uint8_t>(bandBytes)};
  const auto decoder = std::make_unique<GifLzwDecoder>(codeSize, lzw.data(), lzw.size());
  std::atomic<unsigned> beyond{0};
  std::atomic<int> nextRange{0};
  // Colours for rows [first, first + rows) of the file's order, from `band`, in ranges of 16
  // rows taken in turn.
  const auto colour = [&](const std::uint8_t* band, int first, int rows) {
    const int ranges = (rows + 15) / 16;
    unsigned outside = 0;
    for (int i; (i = nextRange.fetch_add(1, std::memory_order_relaxed)) < ranges;) {
      const int end = std::min(rows, i * 16 + 16);
      // A frame that covers the screen is not interlaced: the range's rows are the screen's rows
      // first + i * 16 on, whole and one after the other.
      const std::int64_t top = first + i * 16;
      const std::int64_t onScreen = std::min<std::int64_t>(end - i * 16, height - top);
      if (covers && onScreen > 0)
        BackWithMemory(pixels.Row(static_cast<int>(top)),
                       static_cast<std::size_t>(onScreen) * pixels.Width() * sizeof(COLORREF));
      for (int r = i * 16; r < end; ++r) {
        const int y = order[static_cast<std::size_t>(first + r)];
        if (std::int64_t{frame.Top} + y >= height || shownWidth == 0) continue;
        const std::uint8_t* line = band + static_cast<std::size_t>(r) * frameWidth;
        COLORREF* row = pixels.Row(frame.Top + y) + frame.Left;
        for (int x = 0; x < shownWidth; ++x) {
          outside |= line[x] >= count;
          row[x] = palette[line[x]];
        }
      }
    }
    beyond.fetch_or(outside, std::memory_order_relaxed);
  };
  // The decoding thread keeps a core of its own where the pool has several.
  const int workers = std::max(1, pool.Threads() - 1);
  TaskGroup group(pool);
  for (int first = 0, k = 0; first < frame.Height; first += bandRows, k ^= 1) {
    const int rows = std::min(bandRows, frame.Height - first);
    std::uint8_t* band = bands[k].data();
    if (!decoder->Decode(band, static_cast<std::size_t>(rows) * frameWidth)) {
      group.Wait();
      return RefuseLzw(decoder->status(), terminated);
    }
    group.Wait();  // the band before is in colours: its buffer is free for the next band
    questions.RowsDecoded(first + rows, frame.Height);
    nextRange.store(0, std::memory_order_relaxed);
    for (int t = 0; t < workers; ++t)
      group.Run([&colour, band, first, rows](int) { colour(band, first, rows); });
  }
  group.Wait();
  if (!terminated) return RefuseLzw(GifLzwDecoder::Status::kRanOut, false);
  if (beyond)
    return RefusePicture(PictureError::Damaged,
                         "damaged GIF: a pixel uses a colour beyond the colour table");
  return AcceptPicture(std::move(pixels), colours->BitsPerPixel);
}

DecodedPicture LoadGifFile(const std::string& path, ILoadQuestions& questions) {
  const FileBytes file = ReadFileBytes(path, questions.FileReads());
  if (!file.data) return RefusePicture(file.error, file.reason);
  return DecodeGif(file.data.get(), file.size, questions);
}

}  // namespace plotmeter
