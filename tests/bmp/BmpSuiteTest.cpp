// Every file of the public BMP corpus against the decision table beside this file, and the
// pictures that load against the corpus's reference renderings (PNG, read with Qt).
#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <cmath>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BmpReader.h"
#include "SharedData.h"

namespace plotmeter {
namespace {

namespace fs = std::filesystem;

// The cells of one table row, in column order. file is a path below the corpus folder, such as
// "g/pal1.bmp". The decode test uses kind just for rows that refuse, and reference and compare
// just for rows that load.
struct Row {
  std::string file, decision, kind, reference, compare, reason;
};

// GoogleTest finds this through argument-dependent lookup when it prints a parameter; without it a
// failing case would show the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* os) { *os << row.file; }

// Strips spaces but not tabs. A cell of nothing but spaces has to be caught, since substr(npos)
// would throw.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  const auto e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A table that can't be opened gives an empty list and no error here; the row count checked in the
// first test is what reports it.
std::vector<Row> ReadTable() {
  std::ifstream in(BMP_DECISIONS_TABLE);
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| ", 0) != 0 || line.find(".bmp") == std::string::npos) continue;
    std::vector<std::string> cells;
    // Dropping the leading bar makes the file name cell 0 instead of an empty string. A bar inside
    // a cell would split it and shift the cells after it.
    std::stringstream ss(line.substr(1));
    std::string cell;
    while (std::getline(ss, cell, '|')) cells.push_back(Trim(cell));
    // A shorter row is skipped silently, but its file then turns up as unlisted in the first test.
    if (cells.size() >= 6)
      rows.push_back(Row{cells[0], cells[1], cells[2], cells[3], cells[4], cells[5]});
  }
  return rows;
}

// An unknown name gives None, so a misspelt kind in a refusing row is compared with None instead
// of being reported as a bad table.
PictureError KindOf(const std::string& name) {
  const std::map<std::string, PictureError> kinds = {{"NotAPicture", PictureError::NotAPicture},
                                                     {"Truncated", PictureError::Truncated},
                                                     {"Damaged", PictureError::Damaged},
                                                     {"TooLarge", PictureError::TooLarge}};
  const auto it = kinds.find(name);
  return it == kinds.end() ? PictureError::None : it->second;
}

// Read on the first call and then shared by the parameter generator and the first test. As a
// function static it is ready however early the generator asks for it.
const std::vector<Row>& Table() {
  static const std::vector<Row> rows = ReadTable();
  return rows;
}

TEST(BmpSuite, TableListsEveryCorpusFileOnce) {
  // Catches a missing or misparsed table, which would otherwise leave the parameterised test with
  // few cases or none.
  ASSERT_GT(Table().size(), 90u);
  PLOTMETER_REQUIRE_FOLDER(PLOTMETER_BMPSUITE_DIR);
  std::map<std::string, int> listed;
  for (const Row& r : Table()) ++listed[r.file];
  for (const char* dir : {"g", "q", "b", "x"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(PLOTMETER_BMPSUITE_DIR) / dir)) {
      const std::string name = std::string(dir) + "/" + entry.path().filename().string();
      // operator[] adds an unlisted name with count 0, so 0 means missing from the table and 2
      // means listed twice. Erasing the name afterwards leaves just the rows that have no file.
      EXPECT_EQ(listed[name], 1) << name;
      listed.erase(name);
    }
  }
  for (const auto& [name, count] : listed)
    ADD_FAILURE() << name << " is listed but not in the corpus";
}

class BmpSuiteFile : public ::testing::TestWithParam<Row> {};

TEST_P(BmpSuiteFile, DecodesAsTheTableSays) {
  const Row& row = GetParam();
  // Without this, a mistyped decision would be handled as "load".
  ASSERT_TRUE(row.decision == "load" || row.decision == "refuse") << row.decision;
  PLOTMETER_REQUIRE_FOLDER(PLOTMETER_BMPSUITE_DIR);
  const BmpImage image = LoadBmpFile(std::string(PLOTMETER_BMPSUITE_DIR) + "/" + row.file);
  if (row.decision == "refuse") {
    EXPECT_TRUE(image.IsNull()) << row.file << " should be refused: " << row.reason;
    EXPECT_EQ(image.bitsPerPixel, 0);
    EXPECT_EQ(image.error, KindOf(row.kind)) << row.file << ": " << image.reason;
    EXPECT_FALSE(image.reason.empty());
    return;
  }
  ASSERT_FALSE(image.IsNull()) << row.file << " refused: " << image.reason;
  // ARGB32 keeps the colours unpremultiplied, which the blend on white below relies on. Converting
  // a null image gives a null image, so the check after the conversion still catches an unreadable
  // reference.
  const QImage ref =
      QImage(QString::fromStdString(std::string(PLOTMETER_BMPSUITE_DIR) + "/ref/" + row.reference))
          .convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(ref.isNull()) << row.reference;
  ASSERT_EQ(image.pixels.Width(), ref.width());
  ASSERT_EQ(image.pixels.Height(), ref.height());

  int mismatches = 0;
  for (int y = 0; y < ref.height(); ++y) {
    for (int x = 0; x < ref.width(); ++x) {
      const QRgb want = ref.pixel(x, y);
      int r = qRed(want), g = qGreen(want), b = qBlue(want);
      // Blends the reference over white by its alpha: a channel of 100 at alpha 128 gives (12800 +
      // 32385) / 255 = 177.2, so 177. Alpha 0 gives 255 whatever the colour.
      if (row.compare == "on-white") {
        const double a = qAlpha(want);
        const auto onWhite = [a](int c) {
          return static_cast<int>(std::lround((c * a + 255.0 * (255 - a)) / 255.0));
        };
        r = onWhite(r), g = onWhite(g), b = onWhite(b);
      }
      if (row.compare == "swap-rg") std::swap(r, g);
      // COLORREF holds red in the lowest byte, so red 1, green 2, blue 3 is 0x030201, while QRgb
      // holds blue there. The channels are therefore compared one by one, and the top byte must be
      // 0.
      const COLORREF got = image.pixels.GetPixel(x, y);
      const int tolerance = row.compare == "near1" ? 1 : 0;
      const bool same = std::abs(static_cast<int>(got & 0xFF) - r) <= tolerance &&
                        std::abs(static_cast<int>((got >> 8) & 0xFF) - g) <= tolerance &&
                        std::abs(static_cast<int>((got >> 16) & 0xFF) - b) <= tolerance &&
                        (got >> 24) == 0;
      // Every differing pixel is counted, but only the first five are printed. The printed
      // reference is the raw PNG pixel, before any blend or swap, in rrggbb order against bbggrr
      // for the decoded one.
      if (!same && ++mismatches <= 5)
        ADD_FAILURE() << row.file << " (" << x << ", " << y << "): got " << std::hex << got
                      << ", reference " << (want & 0xFFFFFF);
    }
  }
  EXPECT_EQ(mismatches, 0) << row.file;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, and names must be
// unique: "g/pal1.bmp" becomes "g_pal1_bmp".
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, BmpSuiteFile, ::testing::ValuesIn(Table()), RowName);

// The file's own depth is reported, whatever the colour format of the pixels.
TEST(BmpSuite, ReportsTheFilesOwnDepth) {
  PLOTMETER_REQUIRE_FOLDER(PLOTMETER_BMPSUITE_DIR);
  const std::pair<const char*, int> cases[] = {{"g/pal1.bmp", 1},    {"g/pal4rle.bmp", 4},
                                               {"g/pal8os2.bmp", 8}, {"g/rgb16-565.bmp", 16},
                                               {"g/rgb24.bmp", 24},  {"g/rgb32bf.bmp", 32}};
  for (const auto& [file, bpp] : cases)
    EXPECT_EQ(LoadBmpFile(std::string(PLOTMETER_BMPSUITE_DIR) + "/" + file).bitsPerPixel, bpp)
        << file;
}

}  // namespace
}  // namespace plotmeter
