// libFuzzer harness for the GIF reader: any input decodes to a consistent picture or is refused
// with a kind and a reason, without a sanitizer report; and the reader agrees with giflib's own
// decode of the first frame (DGifGetLine) on the pixels or on the kind of refusal. Where the
// data holds a code the table does not, giflib may go on with made-up pixels and the reader
// refuses: only then may they differ.
#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CheckPicture.h"
#include "FuzzQuestions.h"
#include "GifReader.h"

namespace {

using namespace plotmeter;

// The read cursor giflib gets as its UserData. ranOut stays set once a read came up short, so that
// Refuse can tell cut-off data from damaged data whatever code giflib reports.
struct Source {
  const std::uint8_t* data;
  std::size_t size, position;
  bool ranOut;
};

// Hands over what is left when less than `count` remains and returns that smaller number, giflib's
// sign of a failed read. n is capped by the remainder, so position cannot pass size.
int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
  Source* source = static_cast<Source*>(gif->UserData);
  const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
  const std::size_t n = std::min(wanted, source->size - source->position);
  if (n < wanted) source->ranOut = true;
  std::memcpy(out, source->data + source->position, n);
  source->position += n;
  return static_cast<int>(n);
}

// Lets unique_ptr close the file on the early returns too; the close's own error is dropped
// because the verdict is settled by then.
struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// A read past the end is the source's to tell; giflib's READ_FAILED without one is a minimum code
// size above 8 bits, damage.
DecodedPicture Refuse(const Source& source, int error) {
  if (source.ranOut) return RefusePicture(PictureError::Truncated, "giflib");
  if (error == D_GIF_ERR_NOT_GIF_FILE) return RefusePicture(PictureError::NotAPicture, "giflib");
  if (error == D_GIF_ERR_NOT_ENOUGH_MEM) return RefusePicture(PictureError::TooLarge, "giflib");
  return RefusePicture(PictureError::Damaged, "giflib");
}

// The reader's rules for the picture, with the frame's rows from DGifGetLine.
DecodedPicture DecodeWithGiflib(const std::uint8_t* data, std::size_t size) {
  if (!HasGifSignature(data, size)) return RefusePicture(PictureError::NotAPicture, "giflib");
  Source source = {data, size, 0, false};
  int error = 0;
  const std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&source, ReadBytes, &error));
  // Without a file object there is no gif->Error to read, so the code comes from DGifOpen's out
  // parameter.
  if (!gif) return Refuse(source, error);
  // Matches no colour index, so without a graphics control block nothing is transparent. A later
  // control block before the frame replaces an earlier one's answer.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return Refuse(source, gif->Error);
    if (record == IMAGE_DESC_RECORD_TYPE) break;
    if (record != EXTENSION_RECORD_TYPE) return RefusePicture(PictureError::Damaged, "giflib");
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return Refuse(source, gif->Error);
    GraphicsControlBlock control = {};
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 &&
        DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
      transparent = control.TransparentColor;
    // The remaining sub-blocks have to be read through to the null block, or the next
    // DGifGetRecordType would start inside the extension.
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return Refuse(source, gif->Error);
    }
  }
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Refuse(source, gif->Error);
  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr || colours->Colors == nullptr || colours->ColorCount <= 0 ||
      frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
    return RefusePicture(PictureError::Damaged, "giflib");
  // A logical screen without a width or height gives way to the frame's extent: Left 10 and Width
  // 20 make a picture 30 wide. The sum is done in 64 bits so that it cannot overflow.
  std::int64_t width = gif->SWidth, height = gif->SHeight;
  if (width <= 0 || height <= 0) {
    width = std::int64_t{frame.Left} + frame.Width;
    height = std::int64_t{frame.Top} + frame.Height;
  }
  const int count = std::min(colours->ColorCount, 256);
  // Comes before Allocate, and with the same Questions object as the reader under test, so that
  // both sides put a large picture to the same limit and answer.
  if (auto refused = RefuseBeforeAllocating(width, height, fuzz::Questions()))
    return std::move(*refused);
  PixelSurface pixels = PixelSurface::Allocate(width, height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  // Pixels the frame does not cover stay white, the colour transparent ones get below.
  std::fill_n(pixels.Data(), pixels.PixelCount(), 0x00FFFFFFu);
  std::vector<int> order;
  // DGifGetLine delivers rows in stored order, so `order` maps the nth line to its place. Ten
  // interlaced rows come as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < (frame.Interlace ? 4 : 1); ++pass)
    for (int y = frame.Interlace ? starts[pass] : 0; y < frame.Height;
         y += frame.Interlace ? steps[pass] : 1)
      order.push_back(y);
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  // Set by an index past the colour table at a pixel inside the picture; clipped pixels are
  // skipped before the test. The refusal waits until the rows are read, so a stream that breaks
  // off later is still reported as its own kind.
  bool beyond = false;
  for (const int y : order) {
    if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
      return Refuse(source, gif->Error);
    for (int x = 0; x < frame.Width; ++x) {
      if (frame.Top + y >= height || frame.Left + x >= width) continue;
      const int i = line[static_cast<std::size_t>(x)];
      beyond |= i >= count;
      const GifColorType c = i < count ? colours->Colors[i] : GifColorType{255, 255, 255};
      pixels.SetPixel(frame.Left + x, frame.Top + y,
                      i == transparent ? 0x00FFFFFFu : MakeColor(c.Red, c.Green, c.Blue));
    }
  }
  if (beyond) return RefusePicture(PictureError::Damaged, "giflib");
  return AcceptPicture(std::move(pixels), colours->BitsPerPixel);
}

// Two refusals match on their kind alone, since the reasons are worded differently. For pictures
// the sides are compared first, which keeps std::equal within both pixel buffers.
bool Same(const DecodedPicture& a, const DecodedPicture& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull() && a.error == b.error;
  return a.bitsPerPixel == b.bitsPerPixel && a.pixels.Width() == b.pixels.Width() &&
         a.pixels.Height() == b.pixels.Height() &&
         std::equal(a.pixels.Data(), a.pixels.Data() + a.pixels.PixelCount(), b.pixels.Data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DecodedPicture ours = DecodeGif(data, size, fuzz::Questions());
  fuzz::CheckPicture(ours, [](int bpp) { return bpp >= 1 && bpp <= 8; });
  // Recognises the permitted difference by the wording of the reader's reason: if that text
  // changes there, it has to change here, or such inputs will be compared with giflib and may
  // abort.
  const bool unknownCode = ours.reason.find("a code its table does not") != std::string::npos;
  if (!unknownCode && !Same(ours, DecodeWithGiflib(data, size))) std::abort();
  return 0;
}
