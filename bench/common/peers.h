// Other libraries' readers on the bench files, the yardsticks of our readers, each decoding a
// whole file from the page cache into memory of its own once an iteration:
//   OpenCvReadEachIteration  OpenCV's cv::imread (where PLOTMETER_BENCH_OPENCV is defined)
//   VipsReadEachIteration    libvips, the file to a memory image, its operation cache off
//                            (where PLOTMETER_BENCH_VIPS is defined)
//   PillowReadEachIteration  Pillow's Image.open + load in a python3 child process, which
//                            times its own loads
// A peer that is not there skips with a note saying which Debian package brings it.
// Each peer is measured twice: warm, in a loop of loads on glibc's default heap, and on a fresh
// heap (FreshHeap; the Pillow child with the same settings), as a user's first open finds it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "figures.h"
#include "rate.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifdef PLOTMETER_BENCH_OPENCV
#include <opencv2/imgcodecs.hpp>
#endif
#ifdef PLOTMETER_BENCH_VIPS
#include <vips/vips.h>
#endif

namespace plotmeter::bench {

// glibc's initial threshold for mapping a block of its own rather than taking it from the heap.
constexpr int kFirstMmapThreshold = 128 * 1024;

// The heap as a program's first open of a picture finds it, for the load that follows: every
// block of 128 KiB and more mapped fresh and unmapped when freed, and free memory given back
// now. In a loop of loads on glibc's default heap, the first large free raises that threshold
// (up to 32 MiB) and later loads reuse the pages of the last one, which no first open can, nor
// our readers, which map each picture fresh. Fixing the thresholds ends glibc's adjusting them
// for the rest of the process: benchmarks that call this are registered with RegisterLast.
inline void FreshHeap() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kFirstMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kFirstMmapThreshold);
  malloc_trim(0);
#endif
}

inline void OpenCvReadEachIteration(benchmark::State& state, const std::string& path,
                                    std::size_t pixels) {
#ifdef PLOTMETER_BENCH_OPENCV
  cv::Mat image;  // freed once the run's time is taken, as every reader's picture is here
  for (auto _ : state) {
    image = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (image.empty()) return state.SkipWithError("OpenCV did not read the bench file");
    benchmark::DoNotOptimize(image.data);
  }
  SetPixelRate(state, pixels);
#else
  (void)path, (void)pixels;
  for (auto _ : state) break;
  state.SkipWithError("OpenCV's imgcodecs was not found when this was built (libopencv-dev)");
#endif
}

inline void VipsReadEachIteration(benchmark::State& state, const std::string& path,
                                  std::size_t pixels) {
#ifdef PLOTMETER_BENCH_VIPS
  static const bool started = [] {
    if (VIPS_INIT("plotmeter_bench") != 0) return false;
    vips_cache_set_max(0);  // every load decodes anew
    return true;
  }();
  if (!started) {
    for (auto _ : state) break;
    return state.SkipWithError("libvips did not start");
  }
  void* memory = nullptr;  // freed once the run's time is taken, as every reader's picture is here
  for (auto _ : state) {
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    std::size_t size = 0;
    memory = image ? vips_image_write_to_memory(image, &size) : nullptr;
    if (image) g_object_unref(image);
    if (!memory) return state.SkipWithError("libvips did not read the bench file");
    benchmark::DoNotOptimize(memory);
  }
  g_free(memory);
  SetPixelRate(state, pixels);
#else
  (void)path, (void)pixels;
  for (auto _ : state) break;
  state.SkipWithError("libvips was not found when this was built (libvips-dev)");
#endif
}

// The times in ms of `count` loads of the file by Pillow, after one load that is not counted;
// empty when python3 or Pillow is missing. With `fresh`, the child's heap maps every block of
// glibc's first threshold and more fresh, as FreshHeap does.
inline std::deque<double> PillowLoadTimes(const std::string& path, int count, bool fresh) {
  // The system's python3, where the Debian package python3-pil puts Pillow.
  const std::string heap =
      fresh ? "MALLOC_MMAP_THRESHOLD_=" + std::to_string(kFirstMmapThreshold) +
                  " MALLOC_TRIM_THRESHOLD_=" + std::to_string(kFirstMmapThreshold) + " "
            : "";
  const std::string command =
      heap +
      "/usr/bin/python3 -c '"
      "import sys, time\n"
      "from PIL import Image\n"
      "Image.MAX_IMAGE_PIXELS = None\n"
      "for i in range(int(sys.argv[2]) + 1):\n"
      "    t = time.perf_counter(); im = Image.open(sys.argv[1]); im.load()\n"
      "    e = time.perf_counter(); del im\n"
      "    if i: print((e - t) * 1000)\n"
      "' '" +
      path + "' " + std::to_string(count) + " 2>/dev/null";
  std::deque<double> times;
  FILE* child = popen(command.c_str(), "r");
  if (!child) return times;
  double ms = 0;
  while (std::fscanf(child, "%lf", &ms) == 1) times.push_back(ms);
  if (pclose(child) != 0) times.clear();
  return times;
}

// Pillow's loads, timed by the child: one child for every `batch` runs, each run taking the
// next time. Use with UseManualTime.
inline void PillowReadEachIteration(benchmark::State& state, const std::string& path,
                                    std::size_t pixels, bool fresh = false, int batch = 20) {
  static std::map<std::pair<std::string, bool>, std::deque<double>> pending;
  std::deque<double>& times = pending[{path, fresh}];
  for (auto _ : state) {
    if (times.empty()) times = PillowLoadTimes(path, batch, fresh);
    if (times.empty())
      return state.SkipWithError("Pillow did not read the bench file (python3-pil)");
    state.SetIterationTime(times.front() / 1000);
    times.pop_front();
  }
  SetPixelRate(state, pixels);
}

// The peer's loop on a fresh heap: Peer##ReadEachIteration after FreshHeap for OpenCv and Vips,
// Pillow's child with the same heap settings.
inline void OpenCvFreshReadEachIteration(benchmark::State& state, const std::string& path,
                                         std::size_t pixels) {
  FreshHeap();
  OpenCvReadEachIteration(state, path, pixels);
}
inline void VipsFreshReadEachIteration(benchmark::State& state, const std::string& path,
                                       std::size_t pixels) {
  FreshHeap();
  VipsReadEachIteration(state, path, pixels);
}
inline void PillowFreshReadEachIteration(benchmark::State& state, const std::string& path,
                                         std::size_t pixels) {
  PillowReadEachIteration(state, path, pixels, true);
}

}  // namespace plotmeter::bench

// Registers BM_<name>, a function of this file, to run after the other benchmarks
// (RegisterLast): for those on a fresh heap.
#define PLOTMETER_LAST(name, manualTime)                                                \
  static const int PLOTMETER_RATIO_CAT(plotmeter_last_, __COUNTER__) [[maybe_unused]] = \
      ::plotmeter::bench::RegisterLast("BM_" #name, BM_##name, manualTime)
