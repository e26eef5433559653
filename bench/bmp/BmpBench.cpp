// Loading an 8000 x 6000 24-bit bitmap file (144 MB, written to a temporary folder at start),
// from the page cache, one thread:
//   BM_ReadFile      open, read every byte into a fresh buffer, close: a plain read-once load
//   BM_ReadFileTouched  the same read into a buffer already in memory: the I/O baseline, the
//                    copy from the page cache alone
//   BM_LoadBmpFile   our reader from the path: read and decode into a picture, on the
//                    program's pool (the CPUs the process may use)
//   BM_DecodeBmp     our decoder alone, from the bytes already in memory
//   BM_QtBmpReader   Qt's BMP reader on the same file (when Qt is built)
//   BM_OpenCvBmp, BM_VipsBmp, BM_PillowBmp  the peers' readers on the same file (peers.h)
// The loads run 20 times each, one load a run, and stand by their median; ours is compared with
// the fastest peer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BmpReader.h"
#include "BmpWriter.h"
#include "figures.h"
#include "peers.h"
#include "picture_files.h"

namespace plotmeter {
namespace {

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;
constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;

// The bench file, written once and removed at exit.
class BenchFile {
 public:
  BenchFile() : folder_("plotmeter_bmp_bench_"), path_(folder_.File("chart-8000x6000-24.bmp")) {
    test::BmpLayout layout;
    layout.width = kWidth;
    layout.height = kHeight;
    test::Bytes bits(std::size_t{kWidth} * 3 * kHeight);  // a multiple of 4 a row: no padding
    std::mt19937 rng(7);
    for (auto& byte : bits) byte = static_cast<std::uint8_t>(rng());
    bytes_ = test::BmpFile(layout, bits);
    test::WriteFile(path_, bytes_);
  }
  const std::string& Path() const { return path_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  bench::TempFolder folder_;
  std::string path_;
  std::vector<std::uint8_t> bytes_;
};

const BenchFile& File() {
  static const BenchFile file;
  return file;
}

// Reads the whole file at path into buffer (fresh when null); false when it cannot.
bool ReadWhole(const std::string& path, std::uint8_t* buffer, std::size_t capacity) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::unique_ptr<std::uint8_t[]> fresh;
  if (!buffer) {
    fresh.reset(new std::uint8_t[capacity]);
    buffer = fresh.get();
  }
  const std::size_t got = std::fread(buffer, 1, capacity, f);
  std::fclose(f);
  benchmark::DoNotOptimize(buffer);
  benchmark::ClobberMemory();
  return got == capacity;
}

void BM_ReadFile(benchmark::State& state) {
  const std::string& path = File().Path();
  const std::size_t size = File().Bytes().size();
  for (auto _ : state) {
    if (!ReadWhole(path, nullptr, size)) {
      state.SkipWithError("cannot read the bench file");
      return;
    }
  }
  bench::SetPixelRate(state, kPixels);
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFileTouched(benchmark::State& state) {
  const std::string& path = File().Path();
  std::vector<std::uint8_t> buffer(File().Bytes().size());
  for (auto _ : state) {
    if (!ReadWhole(path, buffer.data(), buffer.size())) {
      state.SkipWithError("cannot read the bench file");
      return;
    }
  }
  bench::SetPixelRate(state, kPixels);
}
BENCHMARK(BM_ReadFileTouched)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadBmpFile(benchmark::State& state) {
  bench::LoadEachIteration<LoadBmpFile>(state, File().Path(), kPixels);
}
BENCHMARK(BM_LoadBmpFile)->Apply([](auto* b) { bench::Repeated(b); });

void BM_OpenCvBmp(benchmark::State& state) {
  bench::OpenCvReadEachIteration(state, File().Path(), kPixels);
}
BENCHMARK(BM_OpenCvBmp)->Apply([](auto* b) { bench::Repeated(b); });

void BM_VipsBmp(benchmark::State& state) {
  bench::VipsReadEachIteration(state, File().Path(), kPixels);
}
BENCHMARK(BM_VipsBmp)->Apply([](auto* b) { bench::Repeated(b); });

void BM_PillowBmp(benchmark::State& state) {
  bench::PillowReadEachIteration(state, File().Path(), kPixels);
}
BENCHMARK(BM_PillowBmp)->Apply([](auto* b) { bench::Repeated(b, 20, true); });

PLOTMETER_RATIO("BM_LoadBmpFile/real_time", "BM_OpenCvBmp/real_time", "ms");
PLOTMETER_RATIO("BM_LoadBmpFile/real_time", "BM_VipsBmp/real_time", "ms");
PLOTMETER_RATIO("BM_LoadBmpFile/real_time", "BM_PillowBmp/manual_time", "ms");
PLOTMETER_RATIO_FASTEST("BM_LoadBmpFile/real_time", "ms", "BM_OpenCvBmp/real_time",
                        "BM_VipsBmp/real_time", "BM_PillowBmp/manual_time");

void BM_DecodeBmp(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = File().Bytes();
  for (auto _ : state) {
    BmpImage image = DecodeBmp(bytes.data(), bytes.size());
    if (image.IsNull()) {
      state.SkipWithError("the bench bytes did not decode");
      return;
    }
    benchmark::DoNotOptimize(image.pixels.Data());
  }
  bench::SetPixelRate(state, kPixels);
}
BENCHMARK(BM_DecodeBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef PLOTMETER_BENCH_QT
void BM_QtBmpReader(benchmark::State& state) {
  bench::QtReadEachIteration(state, File().Path(), "bmp", kPixels);
}
BENCHMARK(BM_QtBmpReader)->Unit(benchmark::kMillisecond)->UseRealTime();
PLOTMETER_RATIO("BM_LoadBmpFile/real_time", "BM_QtBmpReader/real_time", "ms");
#endif

PLOTMETER_RATIO("BM_LoadBmpFile/real_time", "BM_ReadFileTouched/real_time", "ms");
PLOTMETER_RATIO("BM_LoadBmpFile/real_time", "BM_ReadFile/real_time", "ms");

}  // namespace
}  // namespace plotmeter
