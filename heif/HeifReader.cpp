#include "HeifReader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "AlphaOnWhite.h"
#include "FileBytes.h"
#include "ThreadPool.h"

namespace plotmeter {

namespace {

// libheif's own limit on the sides of every item (the primary picture, its tiles, its alpha
// picture, thumbnails), checked as the file is read, before anything is decoded: sides below it.
constexpr int kMaxItemSide = 32768 + 1;
// The largest coding block (AV1's superblock) and the sides of the tiles phones write.
constexpr int kBlock = 128;
constexpr int kLargestTile = 512;

struct FreeContext {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct ReleaseHandle {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ReleaseImage {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct FreeOptions {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

bool IsHeifBrand(const std::uint8_t* brand) {
  static const char kBrands[][5] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                    "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
  for (const char* known : kBrands)
    if (std::memcmp(brand, known, 4) == 0) return true;
  return false;
}

std::uint64_t BigEndian(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// Whether the file's top-level boxes run past the end of data[0, size): a file cut short. libheif
// reads a cut box as a missing one and says so.
bool BoxesRunPastEnd(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {  // every box takes at least 8 bytes
    if (size - at < 8) return true;
    std::uint64_t box = BigEndian(data + at, 4);
    if (box == 1) {  // a 64-bit size follows the type
      if (size - at < 16) return true;
      box = BigEndian(data + at + 8, 8);
    } else if (box == 0) {  // to the end of the file
      return false;
    }
    if (box < 8) return false;
    if (box > size - at) return true;
    at += static_cast<std::size_t>(box);
  }
  return false;
}

DecodedPicture RefuseFrom(const heif_error& error, const std::uint8_t* data, std::size_t size) {
  const std::string message = error.message && error.message[0] ? error.message : "unknown error";
  if (BoxesRunPastEnd(data, size) ||
      (error.code == heif_error_Invalid_input && error.subcode == heif_suberror_End_of_data))
    return RefusePicture(PictureError::Truncated,
                         "the file ends before its picture does: " + message);
  // libheif's own limits (sides, grid tiles, boxes) are told as a limit, whatever error code
  // they come with.
  if (error.subcode == heif_suberror_Security_limit_exceeded)
    return RefusePicture(PictureError::TooLarge, "libheif's limit: " + message);
  switch (error.code) {
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
      return RefusePicture(PictureError::NotAPicture, "libheif: " + message);
    case heif_error_Memory_allocation_error:
      return RefusePicture(PictureError::TooLarge, "libheif: " + message);
    default:
      return RefusePicture(PictureError::Damaged, "damaged HEIF: " + message);
  }
}

// A little-endian sample of `bits` bits (8 to 16) as 8 bits, the way the PNG reader takes
// heif-convert's 16-bit PNG of it: shifted up to 16 bits, then round(v / 257).
std::uint32_t To8Bits(const std::uint8_t* sample, int bits) {
  const std::uint32_t v = ((sample[0] | (std::uint32_t{sample[1]} << 8)) << (16 - bits)) & 0xFFFF;
  return (v * 255 + 32895) >> 16;
}

// A row of libheif's interleaved samples, R, G, B, A, of 8 bits or 16-bit words of `range` bits,
// laid on white by Lay as COLORREFs.
template <COLORREF (*Lay)(std::uint32_t)>
void PutRow(const std::uint8_t* in, COLORREF* out, int width, bool deep, int range) {
  if (deep) {
    for (int x = 0; x < width; ++x, in += 8)
      out[x] = Lay(To8Bits(in, range) | (To8Bits(in + 2, range) << 8) |
                   (To8Bits(in + 4, range) << 16) | (To8Bits(in + 6, range) << 24));
  } else {
    // R, G, B, A bytes: 0xAABBGGRR read little-endian, as Lay takes it.
    for (int x = 0; x < width; ++x, in += 4)
      out[x] = Lay(std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) |
                   (std::uint32_t{in[2]} << 16) | (std::uint32_t{in[3]} << 24));
  }
}

}  // namespace

bool HasHeifSignature(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < 12 || std::memcmp(data + 4, "ftyp", 4) != 0) return false;
  // The box's size, then major brand, minor version and compatible brands.
  const std::size_t box = (std::size_t{data[0]} << 24) | (data[1] << 16) | (data[2] << 8) | data[3];
  if (IsHeifBrand(data + 8)) return true;
  for (std::size_t at = 16; at + 4 <= std::min(box, size); at += 4)
    if (IsHeifBrand(data + at)) return true;
  return false;
}

DecodedPicture DecodeHeif(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions) {
  if (!HasHeifSignature(data, size))
    return RefusePicture(PictureError::NotAPicture, "not a HEIF file");
  const std::unique_ptr<heif_context, FreeContext> context(heif_context_alloc());
  if (!context) return RefusePicture(PictureError::TooLarge, "not enough memory for libheif");
  heif_context_set_maximum_image_size_limit(context.get(), kMaxItemSide);
  heif_error error = heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr);
  if (error.code != heif_error_Ok) return RefuseFrom(error, data, size);
  heif_image_handle* primary = nullptr;
  error = heif_context_get_primary_image_handle(context.get(), &primary);
  const std::unique_ptr<heif_image_handle, ReleaseHandle> handle(primary);
  if (error.code != heif_error_Ok) return RefuseFrom(error, data, size);

  // The sides after the transformations, as decoded.
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  if (width < 1 || height < 1)
    return RefusePicture(PictureError::Damaged, "damaged HEIF: the primary picture is empty");
  // libheif's working memory beside the picture: the decoder's YCbCr planes and reference
  // frames, libheif's planes converted from them and the interleaved RGBA picture it hands over
  // (8 bytes a pixel for deeper samples), and an alpha picture's planes. Measured as this load's
  // peak less the picture's 4 bytes a pixel on 4096 x 4096 pictures (LoadMemoryTest in
  // tests/picture): 4.5 bytes a pixel for 8-bit HEVC, 7 for 8-bit AV1, 19 for 10-bit HEVC (where
  // heif-convert's own peak grows by 7.5, 6.7 and 12.9 bytes a pixel from 1024 x 1024 to 4096 x
  // 4096, handing over 3 and 6 bytes a pixel); counted with a margin. An alpha picture is a
  // second decode of one plane.
  const bool deepLuma = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8;
  const std::uint64_t perPixel =
      (deepLuma ? 22 : 8) + (heif_image_handle_has_alpha_channel(handle.get()) ? 4 : 0);
  const PictureNeed need{
      width, height,
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * perPixel};
  if (std::optional<DecodedPicture> refusal = RefuseBeforeAllocating(need, questions))
    return std::move(*refusal);
  // What is decoded (the grid the picture is laid out in, its tiles, its alpha picture) is held to
  // the picture's own sides as the file gives them, before and after its transformations, in whole
  // coding blocks: libheif checks each coded size, and encoders code whole blocks (HEVC up to 64,
  // AV1 up to 128 pixels a side) and tiles (phones' are 512 a side) past the picture's sides and
  // crop them. libheif takes sides below the limit.
  const int side = std::max({width, height, heif_image_handle_get_ispe_width(handle.get()),
                             heif_image_handle_get_ispe_height(handle.get())});
  heif_context_set_maximum_image_size_limit(
      context.get(), 1 + std::min(kMaxItemSide - 1,
                                  std::max(kLargestTile, (side + kBlock - 1) / kBlock * kBlock)));

  // Deeper samples are asked for as 16-bit words, to be brought to 8 bits here.
  const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
  const bool deep = bits > 8;
  const std::unique_ptr<heif_decoding_options, FreeOptions> options(heif_decoding_options_alloc());
  if (!options) return RefusePicture(PictureError::TooLarge, "not enough memory for libheif");
  heif_image* decoded = nullptr;
  error = heif_decode_image(
      handle.get(), &decoded, heif_colorspace_RGB,
      deep ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA, options.get());
  const std::unique_ptr<heif_image, ReleaseImage> image(decoded);
  if (error.code != heif_error_Ok) return RefuseFrom(error, data, size);
  int stride = 0;
  const std::uint8_t* samples =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int range = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  if (samples == nullptr || stride < width * (deep ? 8 : 4) || range < 8 || range > 16 ||
      heif_image_get_width(image.get(), heif_channel_interleaved) != width ||
      heif_image_get_height(image.get(), heif_channel_interleaved) != height)
    return RefusePicture(PictureError::Damaged,
                         "damaged HEIF: the decoded picture is not the one the file describes");

  // Colours multiplied by alpha already (avifenc -p, heif-enc --premultiplied-alpha) are laid on
  // white as such; libheif gives them as stored.
  const bool premultiplied = heif_image_is_premultiplied_alpha(image.get()) ||
                             heif_image_handle_is_premultiplied_alpha(handle.get());
  PixelSurface pixels = questions.Memory().Allocate(width, height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  ForEachRange(ThreadPool::Shared(), height, 64, [&](int begin, int end, int) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* in = samples + static_cast<std::size_t>(y) * stride;
      if (premultiplied)
        PutRow<PremultipliedOnWhite>(in, pixels.Row(y), width, deep, range);
      else
        PutRow<OnWhite>(in, pixels.Row(y), width, deep, range);
    }
  });

  const int channels = heif_image_handle_has_alpha_channel(handle.get()) ? 4 : 3;
  return AcceptPicture(std::move(pixels), (bits > 0 ? bits : 8) * channels);
}

DecodedPicture LoadHeifFile(const std::string& path, ILoadQuestions& questions) {
  const FileBytes file = ReadFileBytes(path, questions.FileReads());
  if (!file.data) return RefusePicture(file.error, file.reason);
  return DecodeHeif(file.data.get(), file.size, questions);
}

}  // namespace plotmeter
