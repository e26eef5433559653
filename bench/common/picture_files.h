// Benchmarks of picture file readers: a temporary folder for the bench files, and the loops that
// load a file with one of our readers or with Qt's. The Qt loop exists where PLOTMETER_BENCH_QT
// is defined, so that the benchmark alone links Qt.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "DecodedPicture.h"
#include "LoadQuestions.h"
#include "memory.h"
#include "rate.h"

#ifdef PLOTMETER_BENCH_QT
#include <QImage>
#include <QImageReader>
#include <QString>
#endif

namespace plotmeter::bench {

// A fresh folder under the system's temporary folder, removed with all it holds at destruction.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix)
      : path_(std::filesystem::temp_directory_path() /
              (prefix + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Loads the file at path with Load once an iteration, answering its questions as a load with
// nobody to ask does (DeclineLoadQuestions); a picture of `pixels` pixels. Also
// reports the peak of resident memory during the loads, less what was resident before, as a
// ratio to the picture's own 4 bytes a pixel ("peak/raw"), where the system lets the peak be
// reset. The picture is freed after its run is timed, as the peers' are.
template <DecodedPicture (*Load)(const std::string&, ILoadQuestions&)>
void LoadEachIteration(benchmark::State& state, const std::string& path, std::size_t pixels) {
  TrimHeap();
  const bool peakReset = ResetPeak();
  const double before = StatusKiB("VmRSS");
  // Freed once the run's time is taken: an open ends with the picture, as the peers' do.
  DecodedPicture picture;
  for (auto _ : state) {
    picture = Load(path, DeclineLoadQuestions());
    if (picture.IsNull()) {
      state.SkipWithError(("the bench file did not load: " + picture.reason).c_str());
      return;
    }
    benchmark::DoNotOptimize(picture.pixels.Data());
  }
  if (peakReset) state.counters["peak/raw"] = (StatusKiB("VmHWM") - before) * 1024 / (4.0 * pixels);
  SetPixelRate(state, pixels);
}

#ifdef PLOTMETER_BENCH_QT
// Reads the file at path with Qt's reader of `format` once an iteration, into the format Qt
// gives, nothing converted.
inline void QtReadEachIteration(benchmark::State& state, const std::string& path,
                                const char* format, std::size_t pixels) {
  const QString file = QString::fromStdString(path);
  QImageReader::setAllocationLimit(1024);  // megabytes; the default 128 refuses large pictures
  for (auto _ : state) {
    QImageReader reader(file, format);
    QImage image = reader.read();
    if (image.isNull()) {
      state.SkipWithError("Qt did not read the bench file");
      return;
    }
    benchmark::DoNotOptimize(image.constBits());
  }
  SetPixelRate(state, pixels);
}
#endif

}  // namespace plotmeter::bench
