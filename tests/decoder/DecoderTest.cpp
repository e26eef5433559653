// The decoder process from the program's side: files read there give what the in-process readers
// give; a decoder that misbehaves, hangs or runs out of its limits is a refusal; a slow file is
// cancelled at once; the system call filter refuses files and sockets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AddressSanitizer.h"
#include "DecoderChild.h"
#include "DecoderClient.h"
#include "DecoderProtocol.h"
#include "FakeQuestions.h"
#include "PictureFile.h"
#include "PngReader.h"
#include "TestPicture.h"

#ifdef PLOTMETER_ADDRESS_SANITIZER
// Run on its own as under ctest (tests/lsan.supp): fontconfig's one-time caches, made by the
// in-process PDF reads here, are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
#endif

namespace plotmeter {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::FakeQuestions;

const fs::path kData = PLOTMETER_TEST_DATA_DIR;

std::string Hostile(const char* mode) { return std::string(PLOTMETER_HOSTILE_DECODER) + mode; }

// Answers pages as FakeQuestions does and notes when the page was chosen.
class PageQuestions final : public ILoadQuestions {
 public:
  std::uint64_t LargePictureBytes() const override { return std::uint64_t{1} << 40; }
  bool AgreeToLargePicture(const PictureSize&) override { return true; }
  std::optional<PageChoice> ChoosePage(int) override { return PageChoice{1, 72}; }
};

// Waits as the program does, until `budget` has passed without a message from the decoder;
// then cancels, noting when.
class CancelAfter final : public IDecoderWait {
 public:
  explicit CancelAfter(std::chrono::milliseconds budget) : m_budget(budget) {}
  bool WaitReadable(int fd) override {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(m_budget.count())) > 0) return true;
    cancelledAt = Clock::now();
    return false;
  }
  Clock::time_point cancelledAt{};

 private:
  std::chrono::milliseconds m_budget;
};

TEST(DecoderProcess, GivesWhatTheInProcessReadersGive) {
  const fs::path files[] = {
      kData / "png/im-interlaced.png",   kData / "jpeg/im-progressive.jpg",
      kData / "gif/im-chart.gif",        kData / "pdf/two-pages.pdf",
      kData / "tiff/im-cmyk16.tif",      kData / "webp/cwebp-alpha.webp",
      kData / "heif/avifenc-irot1.avif", fs::path(PLOTMETER_CHARTS_DIR) / "line-chart.bmp"};
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    FakeQuestions questions;
    const DecodedPicture expected = LoadPictureFile(file.string(), questions);
    const DecodedPicture got = LoadFileInDecoder(file.string(), questions, BlockingDecoderWait());
    EXPECT_EQ(got.error, expected.error) << got.reason;
    EXPECT_EQ(got.reason, expected.reason);
    EXPECT_EQ(got.bitsPerPixel, expected.bitsPerPixel);
    EXPECT_EQ(got.page, expected.page);
    if (!expected.IsNull()) {
      EXPECT_EQ(testing::FirstDifference(testing::FromSurface(expected.pixels), got.pixels), "");
    }
  }
}

// A picture of more than a mebibyte is made in a memory file that is handed over as it is.
TEST(DecoderProcess, HandsOverALargePictureAsItWasMade) {
  class AtHighResolution final : public ILoadQuestions {
   public:
    std::uint64_t LargePictureBytes() const override { return std::uint64_t{1} << 40; }
    bool AgreeToLargePicture(const PictureSize&) override { return true; }
    std::optional<PageChoice> ChoosePage(int) override { return PageChoice{2, 1200}; }
  } questions;
  const std::string file = (kData / "pdf/two-pages.pdf").string();
  const DecodedPicture expected = LoadPictureFile(file, questions);
  ASSERT_GT(expected.pixels.PixelCount() * sizeof(COLORREF), std::size_t{1} << 20);
  DecodedPicture got = LoadFileInDecoder(file, questions, BlockingDecoderWait());
  ASSERT_EQ(got.error, PictureError::None) << got.reason;
  EXPECT_EQ(got.page, 2);
  EXPECT_EQ(got.dotsPerInch, 1200);
  EXPECT_EQ(testing::FirstDifference(testing::FromSurface(expected.pixels), got.pixels), "");
  // The pixels are the program's own to change.
  got.pixels.SetPixel(0, 0, 0x123456);
  EXPECT_EQ(got.pixels.GetPixel(0, 0), 0x123456u);
}

TEST(DecoderProcess, RefusesWhatTheReadersRefuseAndWhatIsNoFile) {
  FakeQuestions questions;
  EXPECT_EQ(LoadFileInDecoder("/no/such/file.png", questions, BlockingDecoderWait()).error,
            PictureError::Missing);
  EXPECT_EQ(LoadFileInDecoder("/dev/null", questions, BlockingDecoderWait()).error,
            PictureError::Missing);
  EXPECT_EQ(
      LoadFileInDecoder((kData / "png/README.md").string(), questions, BlockingDecoderWait()).error,
      PictureError::NotAPicture);
  // A pasted picture must be a PNG.
  const testing::Bytes jpeg = testing::ReadBytes(kData / "jpeg/im-progressive.jpg");
  EXPECT_EQ(DecodePngInDecoder(jpeg.data(), jpeg.size(), questions, BlockingDecoderWait()).error,
            PictureError::NotAPicture);
  const testing::Bytes png = testing::ReadBytes(kData / "png/im-interlaced.png");
  const DecodedPicture pasted =
      DecodePngInDecoder(png.data(), png.size(), questions, BlockingDecoderWait());
  EXPECT_EQ(pasted.error, PictureError::None) << pasted.reason;
}

TEST(DecoderProcess, AsksTheProgramBeforeALargePictureAndCancelsOnNo) {
  const std::string file = (kData / "png/im-interlaced.png").string();
  FakeQuestions no(16, false);
  EXPECT_EQ(LoadFileInDecoder(file, no, BlockingDecoderWait()).error, PictureError::Cancelled);
  ASSERT_EQ(no.asked.size(), 1u);
  FakeQuestions yes(16, true);
  const DecodedPicture picture = LoadFileInDecoder(file, yes, BlockingDecoderWait());
  EXPECT_EQ(picture.error, PictureError::None) << picture.reason;
  ASSERT_EQ(yes.asked.size(), 1u);
  EXPECT_EQ(yes.asked[0].width, picture.pixels.Width());
  EXPECT_EQ(yes.asked[0].height, picture.pixels.Height());

  // The figures asked about are the in-process reader's: a paste's second copy, and the working
  // memory of a reader that needs some (a progressive JPEG's coefficients), counted too.
  const auto same = [](const PictureSize& a, const PictureSize& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.pictureBytes, b.pictureBytes);
    EXPECT_EQ(a.workingBytes, b.workingBytes);
  };
  const testing::Bytes png = testing::ReadBytes(file);
  for (const int copies : {1, 2}) {
    SCOPED_TRACE(copies);
    FakeQuestions inProcess(16, false);
    FakeQuestions decoder(16, false);
    inProcess.copies = decoder.copies = copies;
    EXPECT_EQ(DecodePng(png.data(), png.size(), inProcess).error, PictureError::Cancelled);
    const DecodedPicture pasted =
        DecodePngInDecoder(png.data(), png.size(), decoder, BlockingDecoderWait());
    EXPECT_EQ(pasted.error, PictureError::Cancelled) << pasted.reason;
    ASSERT_EQ(inProcess.asked.size(), 1u);
    ASSERT_EQ(decoder.asked.size(), 1u);
    same(decoder.asked[0], inProcess.asked[0]);
  }
  const std::string progressive = (kData / "memory/cjpeg-progressive-4096.jpg").string();
  FakeQuestions inProcess(16, false);
  FakeQuestions decoder(16, false);
  EXPECT_EQ(LoadPictureFile(progressive, inProcess).error, PictureError::Cancelled);
  const DecodedPicture declined = LoadFileInDecoder(progressive, decoder, BlockingDecoderWait());
  EXPECT_EQ(declined.error, PictureError::Cancelled) << declined.reason;
  ASSERT_EQ(inProcess.asked.size(), 1u);
  ASSERT_EQ(decoder.asked.size(), 1u);
  EXPECT_GT(decoder.asked[0].workingBytes, 0u);
  same(decoder.asked[0], inProcess.asked[0]);
}

TEST(DecoderProcess, AMisbehavingDecoderIsARefusal) {
  const std::string file = (kData / "png/im-interlaced.png").string();
  for (const char* mode :
       {"abort", "garbage", "oversized", "unsealed", "short", "parts", "progress-flood",
        "progress-back", "progress-beyond", "progress-other-of"}) {
    SCOPED_TRACE(mode);
    FakeQuestions questions;
    const DecodedPicture picture =
        LoadFileInDecoder(file, questions, BlockingDecoderWait(), Hostile(mode));
    EXPECT_TRUE(picture.IsNull());
    EXPECT_EQ(picture.error, PictureError::Damaged) << picture.reason;
  }
  FakeQuestions questions;
  EXPECT_EQ(LoadFileInDecoder(file, questions, BlockingDecoderWait(), "/no/such/decoder").error,
            PictureError::Damaged);
}

// Waits as BlockingDecoderWait does and keeps the decoder's progress.
class ProgressWait final : public IDecoderWait {
 public:
  bool WaitReadable(int fd) override { return BlockingDecoderWait().WaitReadable(fd); }
  void RowsDecoded(int rows, int of) override { told.push_back({rows, of}); }
  std::vector<decoder::Progress> told;
};

// The rows a decoder tells as it reads reach the program's wait a step (a 32nd of the rows) or
// more at a time, rising to the picture's rows: a reader's every row makes at most 33 messages.
TEST(DecoderProcess, TellsTheRowsDoneAStepAtATime) {
  for (const char* name :
       {"png/im-interlaced.png", "gif/im-chart.gif", "bmp/writers/im-rgb9.bmp"}) {
    SCOPED_TRACE(name);
    FakeQuestions questions;
    ProgressWait wait;
    const DecodedPicture picture = LoadFileInDecoder((kData / name).string(), questions, wait);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    const int rows = picture.pixels.Height();
    ASSERT_FALSE(wait.told.empty());
    EXPECT_LE(wait.told.size(), std::size_t{decoder::kProgressSteps} + 1);
    int last = 0;
    for (const decoder::Progress& p : wait.told) {
      EXPECT_EQ(p.of, rows);
      EXPECT_TRUE(p.rows - last >= decoder::ProgressStep(rows) || p.rows == rows)
          << p.rows << " after " << last;
      last = p.rows;
    }
    EXPECT_EQ(last, rows);
  }
  // A sound decoder's progress, up to the picture it then hands over, is taken.
  FakeQuestions questions;
  ProgressWait wait;
  const DecodedPicture picture = LoadFileInDecoder((kData / "png/im-interlaced.png").string(),
                                                   questions, wait, Hostile("progress-sound"));
  EXPECT_FALSE(picture.IsNull()) << picture.reason;
  ASSERT_EQ(wait.told.size(), 3u);
  EXPECT_EQ(wait.told.back().rows, 1000);
}

TEST(DecoderProcess, TheAddressSpaceIsLimitedByThePictureTheUserAllows) {
#ifdef PLOTMETER_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer's shadow memory takes more address space than any limit";
#endif
  const std::string file = (kData / "png/im-interlaced.png").string();
  const std::uint64_t large = std::uint64_t{64} << 20;
  FakeQuestions questions(large);
  const DecodedPicture picture =
      LoadFileInDecoder(file, questions, BlockingDecoderWait(), Hostile("hog"));
  ASSERT_EQ(picture.error, PictureError::TooLarge);
  // What the hog got before the limit refused it: less than the whole limit.
  EXPECT_LE(std::stoull(picture.reason), DecoderLimitsFor(fs::file_size(file), large).addressSpace);
  EXPECT_GT(std::stoull(picture.reason), 0u);
}

TEST(DecoderProcess, CancelEndsADecoderThatNeverAnswersAtOnce) {
  FakeQuestions questions;
  CancelAfter wait(std::chrono::milliseconds(50));
  const DecodedPicture picture = LoadFileInDecoder((kData / "png/im-interlaced.png").string(),
                                                   questions, wait, Hostile("silent"));
  const auto took = Clock::now() - wait.cancelledAt;
  EXPECT_EQ(picture.error, PictureError::Cancelled);
  EXPECT_LT(took, std::chrono::milliseconds(100));
}

// Files that keep a reader busy for long: each is still being read after 300 ms, and a cancel
// then ends the decoder within 100 ms.
TEST(DecoderProcess, CancelEndsASlowFileAtOnce) {
  for (const char* name :
       {"slow/nested-forms.pdf", "slow/1000-scans.jpg", "slow/grid-64x64.heic"}) {
    const fs::path file = kData / name;
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(name);
    PageQuestions questions;
    CancelAfter wait(std::chrono::milliseconds(300));
    const DecodedPicture picture = LoadFileInDecoder(file.string(), questions, wait);
    const auto took = Clock::now() - wait.cancelledAt;
    EXPECT_EQ(picture.error, PictureError::Cancelled) << picture.reason;
    EXPECT_LT(took, std::chrono::milliseconds(100))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  }
}

// In a forked child: after the filter, opening another file fails with EACCES and a socket
// ends the process.
TEST(DecoderFilter, RefusesOtherFilesAndSockets) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!decoder::InstallFilter()) _exit(10);
    // The system call itself, not the decoder's open(), which would answer without asking.
    const long fd = syscall(SYS_openat, AT_FDCWD, "/etc/passwd", O_RDONLY);
    if (fd >= 0) _exit(11);
    if (errno != EACCES) _exit(12);
    socket(AF_INET, SOCK_STREAM, 0);
    _exit(13);  // not reached: the filter kills the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGSYS);
}

// What `readelf -d` says of the executable at path.
std::string DynamicSection(const std::string& path) {
  const std::string command = "readelf -d '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string dynamic;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) dynamic.append(buffer, n);
  return pclose(pipe) == 0 ? dynamic : std::string();
}

// The program reads no picture itself: it links none of the readers' libraries.
TEST(DecoderProcess, TheProgramLinksNoDecoderLibrary) {
  const std::string dynamic = DynamicSection(PLOTMETER_PROGRAM);
  ASSERT_NE(dynamic.find("NEEDED"), std::string::npos);
  for (const char* library : {"libpng", "libjpeg", "libturbojpeg", "libgif", "libtiff", "libwebp",
                              "libheif", "libpoppler", "libcairo"})
    EXPECT_EQ(dynamic.find(library), std::string::npos) << library;
}

// The basic decoder, which the program tries first, has none of the libraries of HEIF and PDF
// (nor fontconfig) to load, and leaves those kinds to the full one: given alone, it refuses them.
TEST(DecoderProcess, TheBasicDecoderLeavesHeifAndPdfToTheFullOne) {
  const std::string dynamic = DynamicSection(BasicDecoderExecutable());
  ASSERT_NE(dynamic.find("libpng"), std::string::npos);
  for (const char* library : {"libheif", "libpoppler", "libcairo", "libfontconfig", "libglib"})
    EXPECT_EQ(dynamic.find(library), std::string::npos) << library;
  PageQuestions questions;
  for (const char* file : {"pdf/two-pages.pdf", "heif/avifenc-irot1.avif", "png/README.md"}) {
    SCOPED_TRACE(file);
    const std::string path = (kData / file).string();
    EXPECT_EQ(
        LoadFileInDecoder(path, questions, BlockingDecoderWait(), BasicDecoderExecutable()).error,
        PictureError::NotAPicture);
  }
  const DecodedPicture png =
      LoadFileInDecoder((kData / "png/im-interlaced.png").string(), questions,
                        BlockingDecoderWait(), BasicDecoderExecutable());
  EXPECT_EQ(png.error, PictureError::None) << png.reason;
}

}  // namespace
}  // namespace plotmeter
