// Loads through plotmeter-decoder against loads in this process, of the same files in the same
// run: PNG and JPEG charts of 8000 x 6000 and of 1920 x 1080, written to a temporary folder at
// start and read from the page cache.
//   BM_InProcess<Format><Size>  LoadPictureFile: read and decode into a picture
//   BM_Decoder<Format><Size>    LoadFileInDecoder: start the decoder, which reads and decodes,
//                               and map the pixels it hands over
//   BM_DecoderStart             a decoder that refuses a file of two bytes ("BM", a bitmap's
//                               start) at once: the cost of a process, its libraries, the
//                               filter and the messages
// The PNG is 8-bit RGB at libpng's default compression, the JPEG quality 90, 4:2:0. Loads run
// 20 times each and stand by their median; each decoder load is compared with the in-process
// one.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "DecoderClient.h"
#include "PictureFile.h"
#include "chart.h"
#include "figures.h"
#include "picture_files.h"

namespace plotmeter {
namespace {

void WritePng(const std::string& path, const std::vector<unsigned char>& rgb, bench::Sides s) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s.width);
  image.height = static_cast<png_uint_32>(s.height);
  image.format = PNG_FORMAT_RGB;
  png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
}

void WriteJpeg(const std::string& path, const std::vector<unsigned char>& rgb, bench::Sides s) {
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, rgb.data(), s.width, 0, s.height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(size));
  tjFree(jpeg);
  tjDestroy(tj);
}

class Files {
 public:
  Files() : folder_("plotmeter-decoder-bench-") {
    for (const bench::Sides s : {kLarge, kScreen}) {
      const std::vector<unsigned char> rgb = bench::ChartRgb(s);
      const std::string size = std::to_string(s.width);
      WritePng(folder_.File("chart" + size + ".png"), rgb, s);
      WriteJpeg(folder_.File("chart" + size + ".jpg"), rgb, s);
    }
    std::ofstream(folder_.File("tiny.bin")) << "BM";
  }
  std::string File(const std::string& name) const { return folder_.File(name); }

  static constexpr bench::Sides kLarge = {8000, 6000};
  static constexpr bench::Sides kScreen = {1920, 1080};

 private:
  bench::TempFolder folder_;
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

DecodedPicture LoadInDecoder(const std::string& path, ILoadQuestions& questions) {
  return LoadFileInDecoder(path, questions, BlockingDecoderWait());
}

#define PLOTMETER_DECODER_BENCH(Kind, file, sides)                                           \
  void BM_InProcess##Kind(benchmark::State& state) {                                         \
    bench::LoadEachIteration<LoadPictureFile>(state, TheFiles().File(file), sides.Pixels()); \
  }                                                                                          \
  BENCHMARK(BM_InProcess##Kind)->Apply([](auto* b) { bench::Repeated(b); });                 \
  void BM_Decoder##Kind(benchmark::State& state) {                                           \
    bench::LoadEachIteration<LoadInDecoder>(state, TheFiles().File(file), sides.Pixels());   \
  }                                                                                          \
  BENCHMARK(BM_Decoder##Kind)->Apply([](auto* b) { bench::Repeated(b); });                   \
  PLOTMETER_RATIO("BM_Decoder" #Kind "/real_time", "BM_InProcess" #Kind "/real_time", "ms")

PLOTMETER_DECODER_BENCH(Png8000, "chart8000.png", Files::kLarge);
PLOTMETER_DECODER_BENCH(Jpeg8000, "chart8000.jpg", Files::kLarge);
PLOTMETER_DECODER_BENCH(Png1920, "chart1920.png", Files::kScreen);
PLOTMETER_DECODER_BENCH(Jpeg1920, "chart1920.jpg", Files::kScreen);

// A screen-sized JPEG through the decoder with a pause between loads, untimed, in which the
// spare decoders finish starting: the cost of a load that finds one ready.
void BM_DecoderJpeg1920Rested(benchmark::State& state) {
  const std::string path = TheFiles().File("chart1920.jpg");
  DecodedPicture picture;
  for (auto _ : state) {
    state.PauseTiming();
    picture = DecodedPicture();
    usleep(50000);
    state.ResumeTiming();
    picture = LoadInDecoder(path, DeclineLoadQuestions());
    if (picture.IsNull()) {
      state.SkipWithError(("the bench file did not load: " + picture.reason).c_str());
      return;
    }
  }
}
BENCHMARK(BM_DecoderJpeg1920Rested)->Apply([](auto* b) { bench::Repeated(b); });
PLOTMETER_RATIO("BM_DecoderJpeg1920Rested/real_time", "BM_InProcessJpeg1920/real_time", "ms");

void BM_DecoderStart(benchmark::State& state) {
  const std::string path = TheFiles().File("tiny.bin");
  for (auto _ : state) {
    const DecodedPicture refused = LoadInDecoder(path, DeclineLoadQuestions());
    if (refused.error != PictureError::NotAPicture && refused.error != PictureError::Truncated) {
      state.SkipWithError(("the decoder did not answer: " + refused.reason).c_str());
      return;
    }
  }
}
BENCHMARK(BM_DecoderStart)->Apply([](auto* b) { bench::Repeated(b); });

}  // namespace
}  // namespace plotmeter
