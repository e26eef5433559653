// The memory a load names in its question against the peak the load reaches: for each reader
// whose library works in memory beside the picture, a child process loads the file and its peak
// resident memory, less that of a child that loads nothing, must lie within the figure (and the
// figure not far above it).
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AddressSanitizer.h"
#include "LoadQuestions.h"
#include "MemoryProbe.h"
#include "PictureFile.h"

extern char** environ;

namespace plotmeter {
namespace {

const std::string kData = std::string(PLOTMETER_TEST_DATA_DIR) + "/";
constexpr const char* kFileVariable = "PLOTMETER_PEAK_FILE";
constexpr const char* kDpiVariable = "PLOTMETER_PEAK_DPI";
constexpr const char* kOutVariable = "PLOTMETER_PEAK_OUT";

// This process's peak resident memory in bytes (VmHWM: of its own address space, unlike
// getrusage's figure, which keeps the spawning process's across exec).
std::uint64_t OwnPeak() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;  // in kB
  return 0;
}

// Yes to every question, a document's first page at `dpi`; remembers the size asked about.
class Agree final : public ILoadQuestions {
 public:
  explicit Agree(int dpi) : dpi_(dpi) {}
  std::uint64_t LargePictureBytes() const override { return 0; }
  bool AgreeToLargePicture(const PictureSize& size) override {
    asked.push_back(size);
    return true;
  }
  std::optional<PageChoice> ChoosePage(int) override { return PageChoice{1, dpi_}; }
  std::vector<PictureSize> asked;

 private:
  int dpi_;
};

// The peak resident memory, in bytes, of this test run again in a child that loads `file` at
// `dpi` (nothing when empty); 0 when the child failed.
std::uint64_t ChildPeak(const std::string& file, int dpi) {
  const std::string out =
      ::testing::TempDir() + "plotmeter-peak-" + std::to_string(getpid()) + ".txt";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kFileVariable) + "=" + file);
  env.push_back(std::string(kDpiVariable) + "=" + std::to_string(dpi));
  env.push_back(std::string(kOutVariable) + "=" + out);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=LoadMemory.*";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return 0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  std::uint64_t peak = 0;
  std::ifstream(out) >> peak;
  std::remove(out.c_str());
  return peak;
}

TEST(LoadMemory, TheFigureCoversThePeakOfTheLoad) {
  // In the child: load, and end without gtest's own teardown.
  if (const char* file = std::getenv(kFileVariable)) {
    int status = 0;
    if (file[0] != '\0') {
      Agree questions(std::atoi(std::getenv(kDpiVariable)));
      status = LoadPictureFile(file, questions).IsNull() ? 1 : 0;
    }
    std::ofstream(std::getenv(kOutVariable)) << OwnPeak();
    std::_Exit(status);
  }
#ifdef PLOTMETER_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine are no load's";
#endif
  const struct Case {
    const char* file;
    int dpi;
  } cases[] = {
      {"memory/heif-enc-4096.heic", 0},          // 8-bit HEVC
      {"memory/heif-enc-10bit-4096.heic", 0},    // 10-bit HEVC
      {"memory/heif-enc-4096.avif", 0},          // 8-bit AV1
      {"memory/cjpeg-progressive-4096.jpg", 0},  // libjpeg's coefficients
      {"memory/tiffcp-one-strip-4096.tif", 0},   // one strip of 48 MiB
      {"pdf/hand-vector.pdf", 2400},             // 6684 x 5009
  };
  const std::uint64_t base = ChildPeak("", 0);
  ASSERT_GT(base, 0u);
  // What the process holds beside the load and what the kernel counts loosely: the file's bytes
  // (at most some 200 KB here), the pool's threads' stacks, code paged in on first use.
  const std::uint64_t slack = 24 * kMiB;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = kData + c.file;
    Agree questions(c.dpi);
    ASSERT_FALSE(LoadPictureFile(path, questions).IsNull());
    ASSERT_EQ(questions.asked.size(), 1u);
    const PictureSize& figure = questions.asked[0];
    const std::uint64_t peak = ChildPeak(path, c.dpi);
    ASSERT_GT(peak, 0u) << "the child failed";
    const std::uint64_t measured = peak > base ? peak - base : 0;
    std::cout << c.file << ": figure " << figure.bytes / kMiB << " MiB (picture "
              << figure.pictureBytes / kMiB << ", working " << figure.workingBytes / kMiB
              << "), measured peak " << measured / kMiB << " MiB\n";
    EXPECT_LE(measured, figure.bytes + slack) << "the load takes more than it names";
    EXPECT_LE(figure.bytes, 2 * measured + slack) << "the figure is far above the load's peak";
  }
}

}  // namespace
}  // namespace plotmeter
