#include "JpegReader.h"

#include <turbojpeg.h>

#include <cstring>
#include <memory>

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

// The kind of a refusal, from libjpeg's message (their wording has been stable for decades).
// Decoding stops at the first warning, so a stream cut short says so before anything else.
DecodedPicture RefuseFrom(const char* message) {
  const auto says = [message](const char* text) { return std::strstr(message, text) != nullptr; };
  PictureError error = PictureError::Damaged;
  if (says("Premature end of JPEG file"))
    error = PictureError::Truncated;
  else if (says("Not a JPEG file") || says("Unsupported JPEG process") ||
           says("Unsupported JPEG data precision") || says("Unsupported color conversion") ||
           says("Could not determine"))
    error = PictureError::NotAPicture;
  else if (says("memory") || says("Maximum supported image dimension") ||
           says("Backing store not supported"))
    error = PictureError::TooLarge;
  return RefusePicture(
      error,
      std::string(error == PictureError::Damaged ? "damaged JPEG: " : "libjpeg: ") + message);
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

}  // namespace

bool HasJpegSignature(const std::uint8_t* data, std::size_t size) {
  return data != nullptr && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

DecodedPicture DecodeJpeg(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels) {
  if (!HasJpegSignature(data, size))
    return RefusePicture(PictureError::NotAPicture, "not a JPEG file");
  const TurboJpeg tj(tjInitDecompress());
  if (!tj) return RefusePicture(PictureError::TooLarge, "not enough memory for TurboJPEG");
  const unsigned long length = size;
  int width = 0, height = 0, subsampling = -1, colorspace = -1;
  const bool headerRead =
      tjDecompressHeader3(tj.get(), data, length, &width, &height, &subsampling, &colorspace) == 0;
  // A stream without a frame header reads as tables only, leaving the sides unset.
  if (!headerRead || width <= 0 || height <= 0) {
    if (EndsBeforeFirstScan(data, size))
      return RefusePicture(PictureError::Truncated, "the file ends inside its header");
    return RefuseFrom(headerRead ? "no picture in the stream" : tjGetErrorStr2(tj.get()));
  }
  if (width > PixelSurface::kMaxSide || height > PixelSurface::kMaxSide ||
      std::uint64_t(width) * std::uint64_t(height) > maxPixels)
    return RefusePicture(PictureError::TooLarge, "picture of " + std::to_string(width) + " x " +
                                                     std::to_string(height) +
                                                     " pixels, above the limit");

  PixelSurface pixels = PixelSurface::Allocate(width, height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  ThreadPool& pool = ThreadPool::Shared();
  FirstTouchInParallel(pixels.Data(), pixels.PixelCount() * sizeof(COLORREF), pool);
  const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  // CMYK converts to nothing else in libjpeg; RGBX is COLORREF's byte order.
  const int format = cmyk ? TJPF_CMYK : TJPF_RGBX;
  if (tjDecompress2(tj.get(), data, length, reinterpret_cast<unsigned char*>(pixels.Data()), width,
                    width * 4, height, format, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
    return RefuseFrom(tjGetErrorStr2(tj.get()));
  // The colours are fixed up in bands of rows on the pool: a pass over the whole picture.
  ForEachRange(pool, height, 64, [&](int begin, int end, int) {
    COLORREF* from = pixels.Row(begin);
    const std::size_t count =
        static_cast<std::size_t>(end - begin) * static_cast<std::size_t>(width);
    if (cmyk)
      InvertedCmykToColors(from, count);
    else
      ClearTopBytes(from, count);
  });

  pixels = OrientPicture(std::move(pixels), JpegOrientation(data, size));
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  return AcceptPicture(std::move(pixels), colorspace == TJCS_GRAY ? 8 : cmyk ? 32 : 24);
}

DecodedPicture LoadJpegFile(const std::string& path) {
  const FileBytes file = ReadFileBytes(path);
  if (!file.data) return RefusePicture(file.error, file.reason);
  return DecodeJpeg(file.data.get(), file.size);
}

}  // namespace plotmeter
