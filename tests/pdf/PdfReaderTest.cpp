// The PDF reader on documents the everyday tools wrote (raster and vector figures, two pages, a
// turned page, encrypted ones), drawn as pdftocairo draws them; the questions it asks and what it
// does with the answers; its limits; and cut-short and damaged files.
#include "PdfReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FakeMemory.h"
#include "PngReader.h"
#include "TestPicture.h"

namespace plotmeter {
namespace {

using testing::Bytes;

const std::string kData = std::string(PLOTMETER_TEST_DATA_DIR) + "/pdf/";

// Fixed answers, and what was asked.
class FixedQuestions final : public ILoadQuestions {
 public:
  explicit FixedQuestions(std::optional<PageChoice> choice) : m_choice(choice) {}
  IPixelMemory& Memory() const override { return m_memory; }
  std::uint64_t LargePictureBytes() const override { return m_largeBytes; }
  bool AgreeToLargePicture(const PictureSize& size) override {
    m_asked.push_back(size);
    return m_agree;
  }
  std::optional<PageChoice> ChoosePage(int pageCount) override {
    m_pageCounts.push_back(pageCount);
    return m_choice;
  }

  std::optional<PageChoice> m_choice;
  std::uint64_t m_largeBytes = ~std::uint64_t{0};
  bool m_agree = false;
  std::vector<PictureSize> m_asked;
  std::vector<int> m_pageCounts;
  mutable test::FakePixelMemory m_memory;
};

DecodedPicture Load(const std::string& file, int page, int dpi) {
  FixedQuestions questions(PageChoice{page, dpi});
  return LoadPdfFile(kData + file, questions);
}

// The page as pdftocairo draws it (crop box, on white paper, as the reader does), read back
// from its PNG file.
testing::Picture DrawWithPdftocairo(const std::string& file, int page, int dpi) {
  const testing::TempFolder folder;
  const std::string out = (folder / "page").string();
  const std::string command = "pdftocairo -png -cropbox -singlefile -r " + std::to_string(dpi) +
                              " -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                              kData + file + "' '" + out + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return testing::FromSurface(LoadPngFile(out + ".png").pixels);
}

TEST(PdfReader, DrawsTheDocumentsOfEverydayToolsAsPdftocairoDoes) {
  const struct {
    const char* file;
    int page, dpi;
    int width, height;  // ceil(points x dpi / 72)
  } cases[] = {
      {"gm-chart.pdf", 1, 300, 267, 200},      {"gm-chart.pdf", 1, 72, 64, 48},
      {"pillow-chart.pdf", 1, 300, 267, 200},  {"pillow-chart.pdf", 1, 150, 134, 100},
      {"hand-vector.pdf", 1, 300, 836, 627},   {"hand-vector.pdf", 1, 37, 104, 78},
      {"cairo-vector.pdf", 1, 300, 836, 627},  {"two-pages.pdf", 1, 300, 267, 200},
      {"two-pages.pdf", 2, 150, 418, 314},     {"turned.pdf", 1, 300, 200, 267},
      {"owner-password.pdf", 1, 96, 268, 201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page) + " at " +
                 std::to_string(c.dpi));
    const testing::Picture expected = DrawWithPdftocairo(c.file, c.page, c.dpi);
    ASSERT_FALSE(expected.pixels.empty()) << "pdftocairo did not draw the page";
    const DecodedPicture picture = Load(c.file, c.page, c.dpi);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(picture.pixels.Width(), c.width);
    EXPECT_EQ(picture.pixels.Height(), c.height);
    EXPECT_EQ(picture.bitsPerPixel, 24);
    EXPECT_EQ(picture.page, c.page);
    EXPECT_EQ(picture.dotsPerInch, c.dpi);
    EXPECT_EQ(testing::FirstDifference(expected, picture.pixels), "");
  }
}

TEST(PdfReader, AsksForThePageOnceAndDrawsTheAnswer) {
  FixedQuestions questions(PageChoice{2, 72});
  const DecodedPicture second = LoadPdfFile(kData + "two-pages.pdf", questions);
  ASSERT_FALSE(second.IsNull()) << second.reason;
  EXPECT_EQ(questions.m_pageCounts, std::vector<int>{2});
  EXPECT_EQ(second.pixels.Width(), 201);  // the vector page, not the 64-point first one
  EXPECT_EQ(second.page, 2);

  // No answer, or one outside the pages and resolutions: nothing drawn, nothing to tell.
  for (const std::optional<PageChoice>& answer :
       {std::optional<PageChoice>{}, std::optional<PageChoice>{PageChoice{0, 300}},
        std::optional<PageChoice>{PageChoice{3, 300}}, std::optional<PageChoice>{PageChoice{1, 0}},
        std::optional<PageChoice>{PageChoice{1, PageChoice::kMaxDotsPerInch + 1}}}) {
    FixedQuestions refused(answer);
    const DecodedPicture picture = LoadPdfFile(kData + "two-pages.pdf", refused);
    EXPECT_TRUE(picture.IsNull());
    EXPECT_EQ(picture.error, PictureError::Cancelled) << picture.reason;
  }
}

TEST(PdfReader, DrawsAtTheLimitsOfTheResolution) {
  const DecodedPicture smallest = Load("hand-vector.pdf", 1, PageChoice::kMinDotsPerInch);
  ASSERT_FALSE(smallest.IsNull()) << smallest.reason;
  EXPECT_EQ(smallest.pixels.Width(), 3);  // 200.5 / 72 points, rounded up
  EXPECT_EQ(smallest.pixels.Height(), 3);
  const DecodedPicture largest = Load("pillow-chart.pdf", 1, PageChoice::kMaxDotsPerInch);
  ASSERT_FALSE(largest.IsNull()) << largest.reason;
  EXPECT_EQ(largest.pixels.Width(), 2134);  // 64 x 2400 / 72 = 2133.3
  EXPECT_EQ(largest.pixels.Height(), 1600);
}

// The large-picture question comes before anything of the page's size is drawn and names what
// the drawing takes: the picture and as much again; a No cancels.
TEST(PdfReader, AsksBeforeALargePageIsDrawn) {
  const std::uint64_t pixels = 836 * 627 * 4;
  for (const bool agree : {false, true}) {
    FixedQuestions questions(PageChoice{1, 300});
    questions.m_largeBytes = 2 * pixels - 1;
    questions.m_agree = agree;
    const DecodedPicture picture = LoadPdfFile(kData + "hand-vector.pdf", questions);
    ASSERT_EQ(questions.m_asked.size(), 1u);
    EXPECT_EQ(questions.m_asked[0].width, 836);
    EXPECT_EQ(questions.m_asked[0].height, 627);
    EXPECT_EQ(questions.m_asked[0].bytes, 2 * pixels);
    EXPECT_EQ(picture.IsNull(), !agree);
    EXPECT_EQ(picture.error, agree ? PictureError::None : PictureError::Cancelled);
  }
}

// The memory must hold the picture and as much again for what a page may draw aside.
TEST(PdfReader, RefusesAPageWhoseDrawingTheMemoryCannotHold) {
  // At 2400 dpi the vector page is 6684 x 5009 pixels, 134 MB; memory for one but not two.
  const std::uint64_t bytes = std::uint64_t{6684} * 5009 * 4;
  FixedQuestions questions(PageChoice{1, 2400});
  questions.m_memory.SetFigures({64 * kGiB, bytes + MemoryMargin(64 * kGiB) + bytes / 2});
  questions.m_largeBytes = 0;
  questions.m_agree = true;
  const DecodedPicture picture = LoadPdfFile(kData + "hand-vector.pdf", questions);
  EXPECT_EQ(picture.error, PictureError::TooLarge) << picture.reason;
  EXPECT_TRUE(questions.m_asked.empty()) << "refused before the user is asked";
  EXPECT_EQ(questions.m_memory.AllocationCount(), 0);
}

TEST(PdfReader, RefusesADocumentThatNeedsAPassword) {
  FixedQuestions questions(PageChoice{});
  const DecodedPicture picture = LoadPdfFile(kData + "locked.pdf", questions);
  EXPECT_EQ(picture.error, PictureError::NotAPicture) << picture.reason;
  EXPECT_TRUE(questions.m_pageCounts.empty());
}

// A file of the given objects, numbered from 1, with its cross-reference table.
Bytes BuildPdf(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    const std::string number = std::to_string(offset);
    out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return Bytes(out.begin(), out.end());
}

// A blank page of the given MediaBox.
Bytes OnePage(const std::string& mediaBox) {
  return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] >>"});
}

// A page wider than cairo draws at once is drawn in parts: a rectangle across the seam and one
// beyond it come out whole, in their colours, the paper around them white.
TEST(PdfReader, DrawsAPageWiderThanCairoDrawsAtOnce) {
  const std::string ops = "0 0 1 rg 11700 10 300 52 re f 1 0 0 rg 13000 10 500 52 re f";
  const Bytes bytes = BuildPdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 72] /Contents 4 0 R >>",
       "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + ops + "\nendstream"});
  FixedQuestions questions(PageChoice{1, 200});
  const DecodedPicture picture = DecodePdf(bytes.data(), bytes.size(), questions);
  ASSERT_FALSE(picture.IsNull()) << picture.reason;
  ASSERT_EQ(picture.pixels.Width(), 40000);  // 14400 x 200 / 72
  ASSERT_EQ(picture.pixels.Height(), 200);
  // Points x 200 / 72: the blue one from 32500 to 33333 across the seam at 32767, the red one
  // from 36111 to 37500, both from row 28 to 172.
  const struct {
    int x, y;
    COLORREF colour;
  } probes[] = {{32400, 100, 0xFFFFFFu}, {32600, 100, 0xFF0000u}, {32766, 100, 0xFF0000u},
                {32767, 100, 0xFF0000u}, {33200, 30, 0xFF0000u},  {33400, 100, 0xFFFFFFu},
                {36200, 100, 0x0000FFu}, {37400, 170, 0x0000FFu}, {37600, 100, 0xFFFFFFu},
                {36200, 10, 0xFFFFFFu},  {39999, 199, 0xFFFFFFu}};
  for (const auto& p : probes)
    EXPECT_EQ(picture.pixels.GetPixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

TEST(PdfReader, RefusesCutShortAndDamagedFiles) {
  const Bytes vector = testing::ReadBytes(kData + "hand-vector.pdf");
  ASSERT_FALSE(vector.empty());
  Bytes late(1020, ' ');  // the header beyond the first 1024 bytes
  late.insert(late.end(), vector.begin(), vector.end());
  Bytes early(500, ' ');  // within them: viewers read it, the offsets found again
  early.insert(early.end(), vector.begin(), vector.end());
  const std::string junk = "%PDF-1.4\nnot a document at all\n%%EOF\n";
  const struct {
    const char* name;
    Bytes bytes;
    PictureError error;
  } cases[] = {
      {"early header", early, PictureError::None},
      {"late header", late, PictureError::NotAPicture},
      {"cut in half", Bytes(vector.begin(), vector.begin() + vector.size() / 2),
       PictureError::Truncated},
      {"header only", Bytes(vector.begin(), vector.begin() + 9), PictureError::Truncated},
      {"no objects", Bytes(junk.begin(), junk.end()), PictureError::Damaged},
      {"media box without area: US Letter, as in viewers", OnePage("0 0 0 0"), PictureError::None},
      {"no pages",
       BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}),
       PictureError::Damaged},
  };
  for (const auto& c : cases) {
    FixedQuestions questions(PageChoice{1, 72});
    const DecodedPicture picture = DecodePdf(c.bytes.data(), c.bytes.size(), questions);
    EXPECT_EQ(picture.error, c.error) << c.name << ": " << picture.reason;
    EXPECT_EQ(picture.IsNull(), c.error != PictureError::None) << c.name;
  }
  const DecodedPicture blank = [] {
    FixedQuestions questions(PageChoice{1, 72});
    const Bytes b = OnePage("0 0 72 72");
    return DecodePdf(b.data(), b.size(), questions);
  }();
  ASSERT_FALSE(blank.IsNull());
  EXPECT_EQ(blank.pixels.GetPixel(36, 36), 0xFFFFFFu);  // white paper
}

}  // namespace
}  // namespace plotmeter
