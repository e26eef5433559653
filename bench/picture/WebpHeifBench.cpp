// Loading a chart from WebP and HEIF files written to a temporary folder at start, from the page
// cache, one load a run:
//   BM_LoadWebpFile, BM_LoadLosslessWebpFile  our reader from the path, 8000 x 6000 lossy
//                                     (quality 90) and lossless WebP
//   BM_LoadHeifFile, BM_LoadAvifFile  our reader from the path, an 8000 x 6000 HEIC (quality 90,
//                                     4:2:0, x265) and the same as AVIF (libaom); ...Screen...
//                                     the same at 1920 x 1080
//   BM_OpenCv*, BM_Vips*, BM_Pillow*  the peers' readers on the same files (peers.h); OpenCV and
//                                     Pillow read no HEIF here
//   BM_Libwebp*ReusedBuffer           libwebp's WebPDecodeRGBAInto of the file's bytes in memory
//                                     into a buffer touched before: the limit of a WebP load;
//                                     ...Threaded... the same with libwebp's threads
//   BM_LibheifDecode, ...AvifDecode   libheif's decode of the file's bytes in memory to RGBA, in
//                                     the buffer libheif allocates: the limit of a HEIF load, in
//                                     time and in peak memory; ...Screen... at 1920 x 1080
// Loads run 20 times each and stand by their median; ours are compared with each peer and with
// the fastest.
#include <benchmark/benchmark.h>
#include <libheif/heif.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HeifReader.h"
#include "WebpReader.h"
#include "chart.h"
#include "figures.h"
#include "peers.h"
#include "picture_files.h"

namespace plotmeter {
namespace {

using bench::ChartRgb;
using bench::Sides;
constexpr Sides kWebp = {8000, 6000};
constexpr Sides kHeif = {8000, 6000};
constexpr Sides kScreenHeif = {1920, 1080};

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// libwebp's encoder as cwebp drives it: quality 90 lossy, or lossless at its fastest level.
void WriteWebp(const std::string& path, const std::vector<unsigned char>& rgb, bool lossless) {
  WebPConfig config;
  WebPConfigInit(&config);
  if (lossless)
    WebPConfigLosslessPreset(&config, 0);
  else
    config.quality = 90;
  WebPPicture picture;
  WebPPictureInit(&picture);
  picture.use_argb = lossless;
  picture.width = kWebp.width;
  picture.height = kWebp.height;
  WebPPictureImportRGB(&picture, rgb.data(), kWebp.width * 3);
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  WebPEncode(&config, &picture);
  WriteFile(path, writer.mem, writer.size);
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&picture);
}

// libheif's HEVC encoder (x265) as heif-enc drives it, quality 90, or its AV1 encoder (libaom)
// as heif-enc -A does. Without the encoder no file is written, and the loads skip.
void WriteHeif(const std::string& path, const std::vector<unsigned char>& rgb, Sides sides,
               heif_compression_format format = heif_compression_HEVC) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  if (heif_context_get_encoder_for_format(context, format, &encoder).code != heif_error_Ok) {
    heif_context_free(context);
    return;
  }
  heif_encoder_set_lossy_quality(encoder, 90);
  heif_image* image = nullptr;
  heif_image_create(sides.width, sides.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                    &image);
  heif_image_add_plane(image, heif_channel_interleaved, sides.width, sides.height, 8);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < sides.height; ++y)
    std::copy_n(&rgb[std::size_t(y) * sides.width * 3], sides.width * 3,
                plane + std::size_t(y) * stride);
  heif_context_encode_image(context, image, encoder, nullptr, nullptr);
  heif_context_write_to_file(context, path.c_str());
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
}

// The bench files, written once and removed at exit.
class BenchFiles {
 public:
  BenchFiles()
      : folder_("plotmeter_webp_heif_bench_"),
        webp_(folder_.File("chart-8000x6000.webp")),
        losslessWebp_(folder_.File("chart-8000x6000-lossless.webp")),
        heif_(folder_.File("chart-8000x6000.heic")),
        avif_(folder_.File("chart-8000x6000.avif")),
        screenHeif_(folder_.File("chart-1920x1080.heic")),
        screenAvif_(folder_.File("chart-1920x1080.avif")) {
    const std::vector<unsigned char> chart = ChartRgb(kWebp);
    WriteWebp(webp_, chart, false);
    WriteWebp(losslessWebp_, chart, true);
    WriteHeif(heif_, chart, kHeif);
    WriteHeif(avif_, chart, kHeif, heif_compression_AV1);
    const std::vector<unsigned char> screen = ChartRgb(kScreenHeif);
    WriteHeif(screenHeif_, screen, kScreenHeif);
    WriteHeif(screenAvif_, screen, kScreenHeif, heif_compression_AV1);
  }
  const std::string& Webp() const { return webp_; }
  const std::string& LosslessWebp() const { return losslessWebp_; }
  const std::string& Heif() const { return heif_; }
  const std::string& Avif() const { return avif_; }
  const std::string& ScreenHeif() const { return screenHeif_; }
  const std::string& ScreenAvif() const { return screenAvif_; }

 private:
  bench::TempFolder folder_;
  std::string webp_, losslessWebp_, heif_, avif_, screenHeif_, screenAvif_;
};

const BenchFiles& Files() {
  static const BenchFiles files;
  return files;
}

DecodedPicture LoadLosslessWebpFile(const std::string& path, ILoadQuestions& questions) {
  return LoadWebpFile(path, questions);
}

// libwebp's simple decode of the file's bytes, read once, into one buffer touched before.
void LibwebpReusedBuffer(benchmark::State& state, const std::string& path) {
  const std::vector<std::uint8_t> webp = ReadFile(path);
  std::vector<std::uint8_t> out(kWebp.Pixels() * 4, 0);
  for (auto _ : state) {
    if (!WebPDecodeRGBAInto(webp.data(), webp.size(), out.data(), out.size(), kWebp.width * 4))
      return state.SkipWithError("libwebp did not decode the bench file");
    benchmark::DoNotOptimize(out.data());
  }
  bench::SetPixelRate(state, kWebp.Pixels());
}

// libwebp's advanced decode with its threads (filtering beside parsing) of the file's bytes,
// read once, into one buffer touched before.
void LibwebpThreadedReusedBuffer(benchmark::State& state, const std::string& path) {
  const std::vector<std::uint8_t> webp = ReadFile(path);
  std::vector<std::uint8_t> out(kWebp.Pixels() * 4, 0);
  for (auto _ : state) {
    WebPDecoderConfig config;
    WebPInitDecoderConfig(&config);
    config.options.use_threads = 1;
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out.data();
    config.output.u.RGBA.stride = kWebp.width * 4;
    config.output.u.RGBA.size = out.size();
    if (WebPDecode(webp.data(), webp.size(), &config) != VP8_STATUS_OK)
      return state.SkipWithError("libwebp did not decode the bench file");
    benchmark::DoNotOptimize(out.data());
  }
  bench::SetPixelRate(state, kWebp.Pixels());
}

// libheif's decode of the file's bytes, read once, to interleaved RGBA in a picture of its own.
void LibheifDecode(benchmark::State& state, const std::string& path, Sides sides) {
  const std::vector<std::uint8_t> heif = ReadFile(path);
  bench::TrimHeap();
  const bool peakReset = bench::ResetPeak();
  const double before = bench::StatusKiB("VmRSS");
  for (auto _ : state) {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    const bool decoded =
        heif_context_read_from_memory_without_copy(context, heif.data(), heif.size(), nullptr)
                .code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          nullptr)
                .code == heif_error_Ok;
    if (decoded) benchmark::DoNotOptimize(image);
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    if (!decoded) return state.SkipWithError("libheif did not decode the bench file");
  }
  // As LoadEachIteration reports ours: the peak of resident memory over the picture's 4 bytes a
  // pixel.
  if (peakReset)
    state.counters["peak/raw"] =
        (bench::StatusKiB("VmHWM") - before) * 1024 / (4.0 * sides.Pixels());
  bench::SetPixelRate(state, sides.Pixels());
}

#define PLOTMETER_BENCH_OURS(Load, file, sides)                            \
  void BM_##Load(benchmark::State& state) {                                \
    bench::LoadEachIteration<Load>(state, Files().file(), sides.Pixels()); \
  }                                                                        \
  BENCHMARK(BM_##Load)->Apply([](auto* b) { bench::Repeated(b); })
// A peer's reader, warm and on a fresh heap (peers.h); manualTime for the peers that time
// themselves (Pillow).
#define PLOTMETER_BENCH_PEER(Peer, Kind, file, sides, manualTime)                         \
  void BM_##Peer##Kind(benchmark::State& state) {                                         \
    bench::Peer##ReadEachIteration(state, Files().file(), sides.Pixels());                \
  }                                                                                       \
  BENCHMARK(BM_##Peer##Kind)->Apply([](auto* b) { bench::Repeated(b, 20, manualTime); }); \
  void BM_##Peer##Kind##Fresh(benchmark::State& state) {                                  \
    bench::Peer##FreshReadEachIteration(state, Files().file(), sides.Pixels());           \
  }                                                                                       \
  PLOTMETER_LAST(Peer##Kind##Fresh, manualTime)

PLOTMETER_BENCH_OURS(LoadWebpFile, Webp, kWebp);
PLOTMETER_BENCH_PEER(OpenCv, Webp, Webp, kWebp, false);
PLOTMETER_BENCH_PEER(Vips, Webp, Webp, kWebp, false);
PLOTMETER_BENCH_PEER(Pillow, Webp, Webp, kWebp, true);
void BM_LibwebpReusedBuffer(benchmark::State& state) { LibwebpReusedBuffer(state, Files().Webp()); }
BENCHMARK(BM_LibwebpReusedBuffer)->Apply([](auto* b) { bench::Repeated(b); });
void BM_LibwebpThreadedReusedBuffer(benchmark::State& state) {
  LibwebpThreadedReusedBuffer(state, Files().Webp());
}
BENCHMARK(BM_LibwebpThreadedReusedBuffer)->Apply([](auto* b) { bench::Repeated(b); });

PLOTMETER_BENCH_OURS(LoadLosslessWebpFile, LosslessWebp, kWebp);
PLOTMETER_BENCH_PEER(OpenCv, LosslessWebp, LosslessWebp, kWebp, false);
PLOTMETER_BENCH_PEER(Vips, LosslessWebp, LosslessWebp, kWebp, false);
PLOTMETER_BENCH_PEER(Pillow, LosslessWebp, LosslessWebp, kWebp, true);
void BM_LibwebpLosslessReusedBuffer(benchmark::State& state) {
  LibwebpReusedBuffer(state, Files().LosslessWebp());
}
BENCHMARK(BM_LibwebpLosslessReusedBuffer)->Apply([](auto* b) { bench::Repeated(b); });

PLOTMETER_BENCH_OURS(LoadHeifFile, Heif, kHeif);
PLOTMETER_BENCH_PEER(Vips, Heif, Heif, kHeif, false);
void BM_LibheifDecode(benchmark::State& state) { LibheifDecode(state, Files().Heif(), kHeif); }
BENCHMARK(BM_LibheifDecode)->Apply([](auto* b) { bench::Repeated(b); });

DecodedPicture LoadAvifFile(const std::string& path, ILoadQuestions& questions) {
  return LoadHeifFile(path, questions);
}
PLOTMETER_BENCH_OURS(LoadAvifFile, Avif, kHeif);
PLOTMETER_BENCH_PEER(Vips, Avif, Avif, kHeif, false);
void BM_LibheifAvifDecode(benchmark::State& state) { LibheifDecode(state, Files().Avif(), kHeif); }
BENCHMARK(BM_LibheifAvifDecode)->Apply([](auto* b) { bench::Repeated(b); });

DecodedPicture LoadScreenHeifFile(const std::string& path, ILoadQuestions& questions) {
  return LoadHeifFile(path, questions);
}
PLOTMETER_BENCH_OURS(LoadScreenHeifFile, ScreenHeif, kScreenHeif);
PLOTMETER_BENCH_PEER(Vips, ScreenHeif, ScreenHeif, kScreenHeif, false);
void BM_LibheifScreenDecode(benchmark::State& state) {
  LibheifDecode(state, Files().ScreenHeif(), kScreenHeif);
}
BENCHMARK(BM_LibheifScreenDecode)->Apply([](auto* b) { bench::Repeated(b); });

DecodedPicture LoadScreenAvifFile(const std::string& path, ILoadQuestions& questions) {
  return LoadHeifFile(path, questions);
}
PLOTMETER_BENCH_OURS(LoadScreenAvifFile, ScreenAvif, kScreenHeif);
PLOTMETER_BENCH_PEER(Vips, ScreenAvif, ScreenAvif, kScreenHeif, false);
void BM_LibheifScreenAvifDecode(benchmark::State& state) {
  LibheifDecode(state, Files().ScreenAvif(), kScreenHeif);
}
BENCHMARK(BM_LibheifScreenAvifDecode)->Apply([](auto* b) { bench::Repeated(b); });

PLOTMETER_RATIO("BM_LoadWebpFile/real_time", "BM_OpenCvWebp/real_time", "ms");
PLOTMETER_RATIO("BM_LoadWebpFile/real_time", "BM_VipsWebp/real_time", "ms");
PLOTMETER_RATIO("BM_LoadWebpFile/real_time", "BM_PillowWebp/manual_time", "ms");
PLOTMETER_RATIO("BM_LoadWebpFile/real_time", "BM_LibwebpReusedBuffer/real_time", "ms");
PLOTMETER_RATIO("BM_LoadWebpFile/real_time", "BM_LibwebpThreadedReusedBuffer/real_time", "ms");
PLOTMETER_RATIO_FASTEST("BM_LoadWebpFile/real_time", "ms", "BM_OpenCvWebp/real_time",
                        "BM_VipsWebp/real_time", "BM_PillowWebp/manual_time");
PLOTMETER_RATIO_FASTEST("BM_LoadWebpFile/real_time", "ms", "BM_OpenCvWebpFresh/real_time",
                        "BM_VipsWebpFresh/real_time", "BM_PillowWebpFresh/manual_time");
PLOTMETER_RATIO("BM_LoadLosslessWebpFile/real_time", "BM_OpenCvLosslessWebp/real_time", "ms");
PLOTMETER_RATIO("BM_LoadLosslessWebpFile/real_time", "BM_VipsLosslessWebp/real_time", "ms");
PLOTMETER_RATIO("BM_LoadLosslessWebpFile/real_time", "BM_PillowLosslessWebp/manual_time", "ms");
PLOTMETER_RATIO("BM_LoadLosslessWebpFile/real_time", "BM_LibwebpLosslessReusedBuffer/real_time",
                "ms");
PLOTMETER_RATIO_FASTEST("BM_LoadLosslessWebpFile/real_time", "ms",
                        "BM_OpenCvLosslessWebp/real_time", "BM_VipsLosslessWebp/real_time",
                        "BM_PillowLosslessWebp/manual_time");
PLOTMETER_RATIO_FASTEST("BM_LoadLosslessWebpFile/real_time", "ms",
                        "BM_OpenCvLosslessWebpFresh/real_time",
                        "BM_VipsLosslessWebpFresh/real_time",
                        "BM_PillowLosslessWebpFresh/manual_time");
// Pillow and OpenCV read no HEIF here: libvips is the peer, libheif's own decode the limit.
PLOTMETER_RATIO("BM_LoadHeifFile/real_time", "BM_VipsHeif/real_time", "ms");
PLOTMETER_RATIO("BM_LoadHeifFile/real_time", "BM_LibheifDecode/real_time", "ms");
PLOTMETER_RATIO("BM_LoadHeifFile/real_time", "BM_LibheifDecode/real_time", "peak/raw");
PLOTMETER_RATIO_FASTEST("BM_LoadHeifFile/real_time", "ms", "BM_VipsHeif/real_time");
PLOTMETER_RATIO_FASTEST("BM_LoadHeifFile/real_time", "ms", "BM_VipsHeifFresh/real_time");
PLOTMETER_RATIO("BM_LoadAvifFile/real_time", "BM_VipsAvif/real_time", "ms");
PLOTMETER_RATIO("BM_LoadAvifFile/real_time", "BM_LibheifAvifDecode/real_time", "ms");
PLOTMETER_RATIO("BM_LoadAvifFile/real_time", "BM_LibheifAvifDecode/real_time", "peak/raw");
PLOTMETER_RATIO_FASTEST("BM_LoadAvifFile/real_time", "ms", "BM_VipsAvif/real_time");
PLOTMETER_RATIO_FASTEST("BM_LoadAvifFile/real_time", "ms", "BM_VipsAvifFresh/real_time");
PLOTMETER_RATIO("BM_LoadScreenHeifFile/real_time", "BM_VipsScreenHeif/real_time", "ms");
PLOTMETER_RATIO("BM_LoadScreenHeifFile/real_time", "BM_LibheifScreenDecode/real_time", "ms");
PLOTMETER_RATIO("BM_LoadScreenHeifFile/real_time", "BM_LibheifScreenDecode/real_time", "peak/raw");
PLOTMETER_RATIO_FASTEST("BM_LoadScreenHeifFile/real_time", "ms", "BM_VipsScreenHeif/real_time");
PLOTMETER_RATIO_FASTEST("BM_LoadScreenHeifFile/real_time", "ms",
                        "BM_VipsScreenHeifFresh/real_time");
PLOTMETER_RATIO("BM_LoadScreenAvifFile/real_time", "BM_VipsScreenAvif/real_time", "ms");
PLOTMETER_RATIO("BM_LoadScreenAvifFile/real_time", "BM_LibheifScreenAvifDecode/real_time", "ms");
PLOTMETER_RATIO("BM_LoadScreenAvifFile/real_time", "BM_LibheifScreenAvifDecode/real_time",
                "peak/raw");
PLOTMETER_RATIO_FASTEST("BM_LoadScreenAvifFile/real_time", "ms", "BM_VipsScreenAvif/real_time");
PLOTMETER_RATIO_FASTEST("BM_LoadScreenAvifFile/real_time", "ms",
                        "BM_VipsScreenAvifFresh/real_time");

}  // namespace
}  // namespace plotmeter
