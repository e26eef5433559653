#include "HeifReader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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

// libheif's samples of red, green, blue and (where there is one) alpha: bytes or 16-bit words
// of `range` bits, `step` bytes apart in a row, in four planes (step 1 or 2) or interleaved in
// one (step 4 or 8, each channel's first sample at its own offset); no alpha is opaque.
struct Planes {
  const std::uint8_t* plane[4] = {};
  int stride[4] = {};
  int step = 1;
  bool deep = false;
  int range = 8;
};

// Row y of the samples laid on white by Lay as COLORREFs: R, G, B, A read as 0xAABBGGRR, as Lay
// takes it.
template <COLORREF (*Lay)(std::uint32_t), int kStep>
void PutRow(const Planes& in, int y, COLORREF* out, int width) {
  const auto row = [&in, y](int c) {
    return in.plane[c] + static_cast<std::size_t>(y) * in.stride[c];
  };
  const std::uint8_t *r = row(0), *g = row(1), *b = row(2);
  const std::uint8_t* a = in.plane[3] ? row(3) : nullptr;
  if (in.deep) {
    const int bits = in.range;
    for (int x = 0, i = 0; x < width; ++x, i += kStep) {
      const std::uint32_t alpha = a ? To8Bits(a + i, bits) << 24 : 0xFF000000u;
      out[x] = Lay(To8Bits(r + i, bits) | (To8Bits(g + i, bits) << 8) |
                   (To8Bits(b + i, bits) << 16) | alpha);
    }
  } else if (a) {
    for (int x = 0, i = 0; x < width; ++x, i += kStep)
      out[x] = Lay(std::uint32_t{r[i]} | (std::uint32_t{g[i]} << 8) | (std::uint32_t{b[i]} << 16) |
                   (std::uint32_t{a[i]} << 24));
  } else {  // opaque: the colour as it is
    for (int x = 0, i = 0; x < width; ++x, i += kStep)
      out[x] = std::uint32_t{r[i]} | (std::uint32_t{g[i]} << 8) | (std::uint32_t{b[i]} << 16);
  }
}

template <COLORREF (*Lay)(std::uint32_t)>
void PutRow(const Planes& in, int y, COLORREF* out, int width) {
  switch (in.step) {
    case 1:
      return PutRow<Lay, 1>(in, y, out, width);
    case 2:
      return PutRow<Lay, 2>(in, y, out, width);
    case 4:
      return PutRow<Lay, 4>(in, y, out, width);
    default:
      return PutRow<Lay, 8>(in, y, out, width);
  }
}

// libheif's planes of red, green, blue and alpha in `image`, width x height: all of the same
// depth, or false.
bool PlanesOf(const heif_image* image, int width, int height, Planes& planes) {
  const heif_channel channel[4] = {heif_channel_R, heif_channel_G, heif_channel_B,
                                   heif_channel_Alpha};
  planes.deep = heif_image_get_bits_per_pixel(image, heif_channel_R) > 8;
  planes.step = planes.deep ? 2 : 1;
  planes.range = heif_image_get_bits_per_pixel_range(image, heif_channel_R);
  if (planes.range < 8 || planes.range > 16) return false;
  for (int c = 0; c < 4; ++c) {
    if (c == 3 && !heif_image_has_channel(image, channel[c])) break;
    planes.plane[c] = heif_image_get_plane_readonly(image, channel[c], &planes.stride[c]);
    if (planes.plane[c] == nullptr || planes.stride[c] < width * planes.step ||
        heif_image_get_bits_per_pixel(image, channel[c]) != planes.step * 8 ||
        heif_image_get_bits_per_pixel_range(image, channel[c]) != planes.range ||
        heif_image_get_width(image, channel[c]) != width ||
        heif_image_get_height(image, channel[c]) != height)
      return false;
  }
  return true;
}

// libheif's interleaved RGBA (16-bit words for deeper samples) in `image`, width x height, or
// false.
bool InterleavedOf(const heif_image* image, int width, int height, bool deep, Planes& planes) {
  int stride = 0;
  const std::uint8_t* samples =
      heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  planes.deep = deep;
  planes.step = deep ? 8 : 4;
  planes.range = heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved);
  if (samples == nullptr || stride < width * planes.step || planes.range < 8 || planes.range > 16 ||
      heif_image_get_width(image, heif_channel_interleaved) != width ||
      heif_image_get_height(image, heif_channel_interleaved) != height)
    return false;
  for (int c = 0; c < 4; ++c) {
    planes.plane[c] = samples + c * (deep ? 2 : 1);
    planes.stride[c] = stride;
  }
  return true;
}

// Gives the memory of rows [begin, end) of the planes back to the system, in the whole pages
// they cover, once they are laid into the picture: libheif frees its planes only with the
// picture they make, and until then they would count beside the picture's pixels. The pages
// read as zeros afterwards, and nothing reads them again; the allocator's bookkeeping lies
// before a plane's first byte and after its last row, on pages not given back.
void GiveBackRows(const Planes& in, int begin, int end) {
#if defined(__linux__) && defined(MADV_DONTNEED)
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (int c = 0; c < 4; ++c) {
    if (!in.plane[c]) continue;
    const auto at = [&](int y) {
      return reinterpret_cast<std::uintptr_t>(in.plane[c]) +
             static_cast<std::uintptr_t>(y) * static_cast<std::uintptr_t>(in.stride[c]);
    };
    const std::uintptr_t from = (at(begin) + page - 1) / page * page;
    const std::uintptr_t to = at(end) / page * page;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  }
#else
  (void)in, (void)begin, (void)end;
#endif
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
  // frames, and libheif's planes of red, green and blue converted from them (6 bytes a pixel
  // for deeper samples), which shrink as the picture is laid; an alpha picture's planes.
  // Measured as this load's peak less the picture's 4 bytes a pixel on 4096 x 4096 pictures
  // (LoadMemoryTest in tests/picture): 1.8 bytes a pixel for 8-bit HEVC, 3 for 8-bit AV1, 5 for
  // 10-bit HEVC (where heif-convert's own peak grows by 7.5, 6.7 and 12.9 bytes a pixel from
  // 1024 x 1024 to 4096 x 4096, handing over 3 and 6 bytes a pixel); counted with a margin. An
  // alpha picture is a second decode of one plane.
  const bool deepLuma = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8;
  const std::uint64_t perPixel =
      (deepLuma ? 12 : 8) + (heif_image_handle_has_alpha_channel(handle.get()) ? 4 : 0);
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

  // libheif converts what it decodes into planes of red, green and blue (and alpha) before it
  // interleaves them: the planes are asked for, and interleaved and laid on white here, so that
  // the picture is not copied once more. Deeper samples come as 16-bit words, to be brought to
  // 8 bits here.
  const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
  const std::unique_ptr<heif_decoding_options, FreeOptions> options(heif_decoding_options_alloc());
  if (!options) return RefusePicture(PictureError::TooLarge, "not enough memory for libheif");
  heif_image* decoded = nullptr;
  error = heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_444,
                            options.get());
  std::unique_ptr<heif_image, ReleaseImage> image(decoded);
  if (error.code != heif_error_Ok) return RefuseFrom(error, data, size);
  Planes planes;
  // Planes of different depths (an alpha picture deeper or shallower than the colours) are
  // interleaved by libheif, as it does it.
  if (!PlanesOf(image.get(), width, height, planes)) {
    image.reset();
    const bool deep = bits > 8;
    decoded = nullptr;
    error = heif_decode_image(
        handle.get(), &decoded, heif_colorspace_RGB,
        deep ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA, options.get());
    image.reset(decoded);
    if (error.code != heif_error_Ok) return RefuseFrom(error, data, size);
    planes = Planes();
    if (!InterleavedOf(image.get(), width, height, deep, planes))
      return RefusePicture(PictureError::Damaged,
                           "damaged HEIF: the decoded picture is not the one the file describes");
  }

  // Colours multiplied by alpha already (avifenc -p, heif-enc --premultiplied-alpha) are laid on
  // white as such; libheif gives them as stored.
  const bool premultiplied = heif_image_is_premultiplied_alpha(image.get()) ||
                             heif_image_handle_is_premultiplied_alpha(handle.get());
  PixelSurface pixels = questions.Memory().Allocate(width, height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  // In bands on the pool, each band's fresh pixels backed with memory at once and its rows of
  // the planes given back when laid: the picture grows as the planes shrink.
  ForEachRange(ThreadPool::Shared(), height, 16, [&](int begin, int end, int) {
    BackWithMemory(pixels.Row(begin), static_cast<std::size_t>(end - begin) * width * 4);
    for (int y = begin; y < end; ++y) {
      if (premultiplied)
        PutRow<PremultipliedOnWhite>(planes, y, pixels.Row(y), width);
      else
        PutRow<OnWhite>(planes, y, pixels.Row(y), width);
    }
    if (planes.step <= 2) GiveBackRows(planes, begin, end);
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
