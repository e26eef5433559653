// Other libraries' readers on the bench files, the yardsticks of our readers, each decoding a
// whole file from the page cache into memory of its own once an iteration:
//   OpenCvReadEachIteration  OpenCV's cv::imread (where PLOTMETER_BENCH_OPENCV is defined)
//   VipsReadEachIteration    libvips, the file to a memory image, its operation cache off
//                            (where PLOTMETER_BENCH_VIPS is defined)
//   PillowReadEachIteration  Pillow's Image.open + load in a python3 child process, which
//                            times its own loads
// A peer that is not there skips with a note saying which Debian package brings it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include "rate.h"

#ifdef PLOTMETER_BENCH_OPENCV
#include <opencv2/imgcodecs.hpp>
#endif
#ifdef PLOTMETER_BENCH_VIPS
#include <vips/vips.h>
#endif

namespace plotmeter::bench {

inline void OpenCvReadEachIteration(benchmark::State& state, const std::string& path,
                                    std::size_t pixels) {
#ifdef PLOTMETER_BENCH_OPENCV
  for (auto _ : state) {
    cv::Mat image = cv::imread(path, cv::IMREAD_UNCHANGED);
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
  for (auto _ : state) {
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    std::size_t size = 0;
    void* memory = image ? vips_image_write_to_memory(image, &size) : nullptr;
    if (image) g_object_unref(image);
    if (!memory) return state.SkipWithError("libvips did not read the bench file");
    benchmark::DoNotOptimize(memory);
    g_free(memory);
  }
  SetPixelRate(state, pixels);
#else
  (void)path, (void)pixels;
  for (auto _ : state) break;
  state.SkipWithError("libvips was not found when this was built (libvips-dev)");
#endif
}

// The times in ms of `count` loads of the file by Pillow, after one load that is not counted;
// empty when python3 or Pillow is missing.
inline std::deque<double> PillowLoadTimes(const std::string& path, int count) {
  // The system's python3, where the Debian package python3-pil puts Pillow.
  const std::string command =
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
                                    std::size_t pixels, int batch = 20) {
  static std::map<std::string, std::deque<double>> pending;
  std::deque<double>& times = pending[path];
  for (auto _ : state) {
    if (times.empty()) times = PillowLoadTimes(path, batch);
    if (times.empty())
      return state.SkipWithError("Pillow did not read the bench file (python3-pil)");
    state.SetIterationTime(times.front() / 1000);
    times.pop_front();
  }
  SetPixelRate(state, pixels);
}

}  // namespace plotmeter::bench
