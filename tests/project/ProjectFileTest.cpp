// The project file: a session written and read back to the bit, the picture's path relative to
// the project where it lies below it, the refusals of the reader as a table, the picture file's
// fingerprint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "Json.h"
#include "ProjectFile.h"

namespace plotmeter {
namespace {

bool Same(double a, double b) {
  // Bytes are compared so that a lost minus on -0.0 shows; NaN is not equal to itself under == and
  // is asked for separately.
  return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}

// A session whose values are hard to store. The refusal tests below edit its written text by
// searching for exact pieces such as "\"step\": 4" or "[0, 0.1", so changing a value here can
// break those searches.
SessionState Sample() {
  SessionState s;
  s.picture.kind = PictureSource::Kind::File;
  s.picture.path = "/data/charts/run 1/chart.pdf";
  s.picture.page = 3;
  s.picture.dotsPerInch = 600;
  s.picture.fileBytes = 123456789012;
  // Above 2^53, so it would lose its last digits if it went through a double.
  s.picture.modifiedNs = 1767225600123456789;
  // The top bit is set, so the value does not fit a signed 64-bit integer.
  s.picture.hash = 0xfedcba9876543210ULL;
  s.picture.width = 4961;
  s.picture.height = 7016;
  s.picture.rotations = {{0.05235987755982988, true}, {1e-3, false}};
  s.calibration.step = 4;
  s.calibration.clientWidth = 640;
  s.calibration.clientHeight = 480;
  // The first pair is the picture position, the second the client point.
  s.calibration.origin = {{10.1, 470.3}, {10, 470}};
  s.calibration.xMax = {{630.0000000000001, 469.5}, {630, 469}};
  s.calibration.yMax = {{11.25, 0.1}, {11, 0}};
  // In order xMin, xMax, yMin, yMax, then whether X and Y are logarithmic. X is logarithmic and
  // needs limits above zero; Y is linear, which lets yMin be negative.
  s.axes = {0.1, 1e-300, -5e-324, 1.7976931348623157e308, true, false};
  for (int i = 0; i < 3; ++i) {
    PointRow r;
    r.position = {i / 3.0, 1.0 / (i + 7)};
    r.clientX = i * 100 - 7;
    // INT_MIN is spelled as a difference because 2147483648 does not fit an int.
    r.clientY = -2147483647 - 1;
    r.clientWidth = 640;
    r.clientHeight = 480;
    // The three rows hold NaN, minus infinity and an ordinary fraction. Measured values may be
    // non-finite in a project, whereas positions may not, as the refusal table shows.
    r.xValue = i == 0 ? std::nan("") : (i == 1 ? -HUGE_VAL : 2.0 / 3.0);
    r.yValue = -0.0;
    r.bExported = i == 2;
    s.points.push_back(r);
  }
  return s;
}

// Compares two sessions field by field. Data sets and the set index of each row are not compared
// here; the test for data sets does that itself. It returns void because the ASSERTs on sizes need
// that.
void ExpectSame(const SessionState& a, const SessionState& b) {
  EXPECT_EQ(a.picture.kind, b.picture.kind);
  EXPECT_EQ(a.picture.path, b.picture.path);
  EXPECT_EQ(a.picture.page, b.picture.page);
  EXPECT_EQ(a.picture.dotsPerInch, b.picture.dotsPerInch);
  EXPECT_EQ(a.picture.fileBytes, b.picture.fileBytes);
  EXPECT_EQ(a.picture.modifiedNs, b.picture.modifiedNs);
  EXPECT_EQ(a.picture.hash, b.picture.hash);
  EXPECT_EQ(a.picture.png, b.picture.png);
  EXPECT_EQ(a.picture.width, b.picture.width);
  EXPECT_EQ(a.picture.height, b.picture.height);
  // A fatal check, since the loop below indexes both lists by the length of the first.
  ASSERT_EQ(a.picture.rotations.size(), b.picture.rotations.size());
  for (std::size_t i = 0; i < a.picture.rotations.size(); ++i) {
    EXPECT_TRUE(Same(a.picture.rotations[i].radians, b.picture.rotations[i].radians));
    EXPECT_EQ(a.picture.rotations[i].clockwise, b.picture.rotations[i].clockwise);
  }
  EXPECT_EQ(a.calibration.step, b.calibration.step);
  EXPECT_EQ(a.calibration.clientWidth, b.calibration.clientWidth);
  EXPECT_EQ(a.calibration.clientHeight, b.calibration.clientHeight);
  // Pointers to members let one loop body compare all three calibration points.
  for (auto p : {&CalibrationState::origin, &CalibrationState::xMax, &CalibrationState::yMax}) {
    EXPECT_TRUE(Same((a.calibration.*p).position.x, (b.calibration.*p).position.x));
    EXPECT_TRUE(Same((a.calibration.*p).position.y, (b.calibration.*p).position.y));
    EXPECT_EQ((a.calibration.*p).client, (b.calibration.*p).client);
  }
  for (auto v : {&AxesState::xMin, &AxesState::xMax, &AxesState::yMin, &AxesState::yMax})
    EXPECT_TRUE(Same(a.axes.*v, b.axes.*v));
  EXPECT_EQ(a.axes.logX, b.axes.logX);
  EXPECT_EQ(a.axes.logY, b.axes.logY);
  // Fatal for the same reason as the rotations: b.points is indexed up to the size of a.points.
  ASSERT_EQ(a.points.size(), b.points.size());
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    const PointRow &p = a.points[i], &q = b.points[i];
    EXPECT_TRUE(Same(p.position.x, q.position.x) && Same(p.position.y, q.position.y)) << i;
    EXPECT_TRUE(p.clientX == q.clientX && p.clientY == q.clientY) << i;
    EXPECT_TRUE(p.clientWidth == q.clientWidth && p.clientHeight == q.clientHeight) << i;
    EXPECT_TRUE(Same(p.xValue, q.xValue) && Same(p.yValue, q.yValue)) << i;
    EXPECT_EQ(p.bExported, q.bExported) << i;
  }
}

TEST(ProjectFileTest, ReadsBackWhatItWroteToTheBit) {
  const SessionState saved = Sample();
  const std::string text = ProjectText(saved, "/home/u/p.plotmeter");
  SessionState read;
  std::string reason;
  ASSERT_EQ(ReadProjectText(text, "/home/u/p.plotmeter", read, reason), ProjectRead::Ok)
      << reason << "\n"
      << text;
  ExpectSame(saved, read);
  // Writing the session just read must give the same text, so saving an opened project unchanged
  // leaves its content alone.
  EXPECT_EQ(ProjectText(read, "/home/u/p.plotmeter"), text);
  // The head of the file says what it is.
  EXPECT_EQ(text.rfind("{\n  \"format\": \"plotmeter-project\",\n  \"version\": 1,", 0), 0u)
      << text;
}

TEST(ProjectFileTest, PastedPictureIsHeldInTheFileAsPngBytes) {
  SessionState s = Sample();
  // Clears the file's path, page, size and hash before the source is made a pasted picture.
  s.picture = {};
  s.picture.kind = PictureSource::Kind::Pasted;
  // The length is given because the bytes include zeros, at which a plain literal would end.
  s.picture.png = std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11);
  s.picture.width = 2;
  s.picture.height = 1;
  s.calibration.step = 2;  // the later points are not written, nor read
  // Reset to match what the reader returns at step 2; otherwise ExpectSame would compare the
  // sample's points with empty ones.
  s.calibration.xMax = {};
  s.calibration.yMax = {};
  const std::string text = ProjectText(s, "/p.plotmeter");
  // The brace matters: the axes also have an "xMax" key, but with a number after it, and that one
  // is still written.
  EXPECT_EQ(text.find("xMax\": {"), std::string::npos);
  SessionState read;
  std::string reason;
  ASSERT_EQ(ReadProjectText(text, "/p.plotmeter", read, reason), ProjectRead::Ok) << reason;
  ExpectSame(s, read);
}

// Three cases guard against a plain comparison of prefixes: "/a/bc" begins with "/a/b" but is
// another folder, "/a/b/../x" leads out again, and a picture above the project is not below it.
// They stay absolute.
TEST(ProjectFileTest, PicturePathIsRelativeBesideAndBelowTheProject) {
  const struct {
    const char* picture;
    const char* project;
    const char* stored;
  } cases[] = {
      {"/a/b/chart.png", "/a/b/p.plotmeter", "chart.png"},
      {"/a/b/c/d/chart.png", "/a/b/p.plotmeter", "c/d/chart.png"},
      {"/a/chart.png", "/a/b/p.plotmeter", "/a/chart.png"},
      {"/a/bc/chart.png", "/a/b/p.plotmeter", "/a/bc/chart.png"},
      {"/a/b/../x/chart.png", "/a/b/p.plotmeter", "/a/b/../x/chart.png"},
      {"/elsewhere/chart.png", "/a/b/p.plotmeter", "/elsewhere/chart.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StoredPicturePath(c.picture, c.project), c.stored) << c.picture;
    // Resolving must undo storing, for relative and absolute paths alike.
    EXPECT_EQ(ResolvePicturePath(c.stored, c.project), c.picture) << c.picture;
  }
  // A project moved with its picture finds it in its new folder.
  SessionState s = Sample();
  s.picture.path = "/old/place/img/chart.png";
  // The picture lies below the project, so it is stored as "img/chart.png" and joined to whatever
  // folder the project is read from.
  const std::string text = ProjectText(s, "/old/place/p.plotmeter");
  SessionState read;
  std::string reason;
  ASSERT_EQ(ReadProjectText(text, "/new/p.plotmeter", read, reason), ProjectRead::Ok);
  EXPECT_EQ(read.picture.path, "/new/img/chart.png");
  // A file name that is not UTF-8 goes as its bytes.
  s.picture.path = "/new/img/\xff\xfe.png";
  // The bytes 0xff and 0xfe cannot occur in UTF-8, and the JSON reader refuses such strings, so
  // the path cannot be stored as plain text.
  ASSERT_EQ(ReadProjectText(ProjectText(s, "/new/p.plotmeter"), "/new/p.plotmeter", read, reason),
            ProjectRead::Ok)
      << reason;
  EXPECT_EQ(read.picture.path, s.picture.path);
}

// Replaces the first `from` in the sample's text with `to`.
std::string Edited(const std::string& from, const std::string& to) {
  std::string text = ProjectText(Sample(), "/p.plotmeter");
  const std::size_t at = text.find(from);
  // Not an ASSERT, which would need a function returning void. A failure here means that the
  // sample's text no longer holds the piece to be edited.
  EXPECT_NE(at, std::string::npos) << from;
  // Replacing at npos would throw, so the unedited text is returned instead.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ProjectFileTest, RefusesNewerAndDamagedFilesAndChangesNothing) {
  // Most rows spoil a single place of a good file, so the reason can be tied to that place.
  // Version 2 is Newer, but a version too large for an integer is Damaged. Step 4.0 is refused
  // because it is not written as an integer. An xMin of -1 fails only because the sample's X axis
  // is logarithmic. A second xMin put in front of the first is already stopped by the JSON reader.
  const struct {
    std::string text;
    ProjectRead result;
    const char* reason;
  } cases[] = {
      {Edited("\"version\": 1", "\"version\": 2"), ProjectRead::Newer, "of version 2"},
      {Edited("\"version\": 1", "\"version\": 99999999999999999999"), ProjectRead::Damaged,
       "version"},
      {Edited("\"version\": 1", "\"version\": 0"), ProjectRead::Damaged, "version"},
      {Edited("\"version\": 1", "\"version\": \"1\""), ProjectRead::Damaged, "version"},
      {Edited("plotmeter-project", "other"), ProjectRead::Damaged, "not a Plotmeter project"},
      {"[]", ProjectRead::Damaged, "not a Plotmeter project"},
      {"", ProjectRead::Damaged, "not JSON"},
      {ProjectText(Sample(), "/p.plotmeter").substr(0, 300), ProjectRead::Damaged, "not JSON"},
      {"\xef\xbb\xbf{}", ProjectRead::Damaged, "not JSON"},
      {Edited("\"step\": 4", "\"step\": 5"), ProjectRead::Damaged, "\"step\""},
      {Edited("\"step\": 4", "\"step\": 4.0"), ProjectRead::Damaged, "\"step\""},
      {Edited("\"kind\": \"file\"", "\"kind\": \"url\""), ProjectRead::Damaged, "\"kind\""},
      {Edited("\"hash\": \"fnv1a64:", "\"hash\": \"md5:"), ProjectRead::Damaged, "\"hash\""},
      {Edited("\"dotsPerInch\": 600", "\"dotsPerInch\": 2401"), ProjectRead::Damaged,
       "dotsPerInch"},
      {Edited("\"width\": 4961", "\"width\": 0"), ProjectRead::Damaged, "\"width\""},
      {Edited("\"direction\": \"clockwise\"", "\"direction\": \"left\""), ProjectRead::Damaged,
       "\"direction\""},
      {Edited("\"radians\": 0.05", "\"radians\": \"inf\", \"x\": 0.05"), ProjectRead::Damaged,
       "\"radians\" is not a finite number"},
      {Edited("\"xMin\": 0.1", "\"xMin\": -1"), ProjectRead::Damaged, "logarithmic X axis"},
      {Edited("\"xMin\": 0.1", "\"xMin\": \"text\""), ProjectRead::Damaged, "\"xMin\""},
      {Edited("\"xLogarithmic\": true", "\"xLogarithmic\": 1"), ProjectRead::Damaged,
       "xLogarithmic"},
      {Edited("\"yMax\": {", "\"yMaxNot\": {"), ProjectRead::Damaged, "has no \"yMax\""},
      {Edited("[0, 0.1", "[\"nan\", 0.1"), ProjectRead::Damaged,
       "point 1's field 1 is not a finite number"},
      {Edited("-7, -2147483648", "2147483648, -2147483648"), ProjectRead::Damaged,
       "point 1's field 3 is not an integer"},
      {Edited("-0, false]", "-0, null]"), ProjectRead::Damaged, "point 1's field 9 is not true"},
      {Edited("-0, false]", "-0]"), ProjectRead::Damaged, "point 1 is not an array of 9"},
      {Edited("\"points\": [", "\"points\": [1, "), ProjectRead::Damaged,
       "point 1 is not an array"},
      {Edited("\"points\": [", "\"points\": {\"a\": ["), ProjectRead::Damaged, "not JSON"},
      {Edited("\"axes\": {", "\"axes\": {\"xMin\": 1, "), ProjectRead::Damaged, "key twice"},
  };
  for (const auto& c : cases) {
    SessionState state = Sample();
    // No table text sets xMin to 42, so finding it afterwards shows that the reader did not write
    // into the caller's state before giving up.
    state.axes.xMin = 42;  // marks the state as it was
    std::string reason;
    EXPECT_EQ(ReadProjectText(c.text, "/p.plotmeter", state, reason), c.result) << c.text;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(state.axes.xMin, 42);
  }
}

TEST(ProjectFileTest, DataSetsGoWithTheirRowsAndAFileWithoutThemReadsAsOneSet) {
  SessionState saved = Sample();
  saved.sets = {{"Set 1", 0x00A000, PointMarker::Cross},
                {"Fit \"b\", \u00e9", 0x12abef, PointMarker::Triangle}};
  // Only the second row moves to the second set; the edits below rely on "false, 1]" appearing for
  // that row.
  saved.points[1].set = 1;
  const std::string text = ProjectText(saved, "/p.plotmeter");
  // Colours are written as # and six lowercase hexadecimal digits; the same colour in capitals is
  // among the refused texts below.
  EXPECT_NE(text.find("\"colour\": \"#12abef\""), std::string::npos) << text;
  SessionState read;
  std::string reason;
  ASSERT_EQ(ReadProjectText(text, "/p.plotmeter", read, reason), ProjectRead::Ok) << reason;
  ExpectSame(saved, read);
  // Sets and row indexes are checked here because ExpectSame leaves them out.
  EXPECT_EQ(read.sets, saved.sets);
  for (std::size_t i = 0; i < saved.points.size(); ++i)
    EXPECT_EQ(read.points[i].set, saved.points[i].set) << i;
  EXPECT_EQ(ProjectText(read, "/p.plotmeter"), text);

  // The first set alone, as a new list has it, writes the file as it was before sets.
  SessionState plain = Sample();
  // A single default set holds nothing a reader could not supply, so it is left out of the text. A
  // renamed or recoloured one would differ from DefaultDataSet(0).
  plain.sets = {DefaultDataSet(0)};
  EXPECT_EQ(ProjectText(plain, "/p.plotmeter"), ProjectText(Sample(), "/p.plotmeter"));
  ASSERT_EQ(ReadProjectText(ProjectText(Sample(), "/p.plotmeter"), "/p.plotmeter", read, reason),
            ProjectRead::Ok);
  // read still held two sets from the first read, so the reader must empty the list and not just
  // leave it. CPointList::Assign without sets then puts all rows in the first set.
  EXPECT_TRUE(read.sets.empty());

  // Works on a copy of the text with two sets, where Edited starts from the sample without any.
  // The check for npos keeps replace from throwing.
  auto edited = [&text](const std::string& from, const std::string& to) {
    std::string t = text;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  // The file has sets 0 and 1, so a row's index 2 or -1 is out of range. A row has nine fields, or
  // ten with its set, and eleven are refused.
  const struct {
    std::string text;
    const char* reason;
  } refused[] = {
      {edited("\"sets\": [", "\"sets\": {\"a\": ["), "not JSON"},
      {edited("\"sets\": [", "\"sets\": 1, \"x\": ["), "\"sets\" is not an array"},
      {edited("\"name\": \"Set 1\"", "\"name\": \"\""), "\"name\" is not 1 to"},
      {edited("\"#12abef\"", "\"#12ABEF\""), "\"colour\""},
      {edited("\"triangle\"", "\"star\""), "\"marker\""},
      {edited("\"marker\": \"cross\"", "\"shape\": \"cross\""), "has no \"marker\""},
      {edited("false, 1]", "false, 2]"), "point 2's field 10 is not a set's index"},
      {edited("false, 1]", "false, -1]"), "point 2's field 10"},
      {edited("false, 1]", "false, 1, 1]"), "point 2 is not an array of 9 or 10"},
  };
  for (const auto& c : refused) {
    SessionState state;
    EXPECT_EQ(ReadProjectText(c.text, "/p.plotmeter", state, reason), ProjectRead::Damaged)
        << c.text;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // state starts empty and must stay so: sets that were read well before the fault may not show
    // up in it.
    EXPECT_TRUE(state.sets.empty() && state.points.empty());
  }
  // A set's index on a row of a file without sets: only the first set's.
  std::string old = ProjectText(Sample(), "/p.plotmeter");
  // Adds a tenth field to the first row that ends in "false]", six characters long. With no sets
  // in the file only index 0 would do.
  old.replace(old.find("false]"), 6, "false, 1]");
  EXPECT_EQ(ReadProjectText(old, "/p.plotmeter", read, reason), ProjectRead::Damaged);
  EXPECT_NE(reason.find("field 10"), std::string::npos) << reason;
}

TEST(ProjectFileTest, RefusesMorePointsThanItTakes) {
  std::string text = ProjectText(Sample(), "/p.plotmeter");
  // 11 is the length of the searched text, so the insertion point is just after the bracket.
  const std::size_t at = text.find("\"points\": [") + 11;
  std::string many;
  const std::string one =
      "{\"x\": 0, \"y\": 0, \"clientX\": 0, \"clientY\": 0, \"clientWidth\": 0, "
      "\"clientHeight\": 0, \"xValue\": 0, \"yValue\": 0, \"saved\": true},";
  // The full allowance goes in ahead of the sample's own three rows, which puts the total three
  // over. Each copy ends in a comma, so the last one joins on to the first old row and the text
  // stays valid JSON.
  for (std::size_t i = 0; i < kMaxProjectPoints; ++i) many += one;
  text.insert(at, many);
  SessionState state;
  std::string reason;
  EXPECT_EQ(ReadProjectText(text, "/p.plotmeter", state, reason), ProjectRead::Damaged);
  // The reason must name the count, so the limit has to be noticed before any complaint about a
  // single row.
  EXPECT_NE(reason.find("more than 1000000 points"), std::string::npos) << reason;
}

TEST(ProjectFileTest, Base64ReadsOnlyItsOwnText) {
  // The lengths run through all three remainders, giving two, one and no padding signs. The last
  // case uses the digits / and +, values 63 and 62.
  const struct {
    std::string bytes, text;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {std::string("\0\xff\xfe", 3), "AP/+"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.bytes), c.text);
    std::string back;
    EXPECT_TRUE(Base64Decode(c.text, back));
    EXPECT_EQ(back, c.bytes);
  }
  std::string out;
  // Besides wrong lengths, stray characters and misplaced padding, two texts fail for leftover
  // bits: h is 33, binary 100001, and its low four bits belong to no byte, so "Zh==" would be a
  // second spelling of "Zg==". "Zm9=" fails likewise beside "Zm8=".
  for (const char* bad : {"Zg=", "Zh==", "Zm9=", "Z===", "Zg==Zg==", "Zm9v\n", "Zm!v", "===="})
    EXPECT_FALSE(Base64Decode(bad, out)) << bad;
}

TEST(ProjectFileTest, FingerprintTellsASameFileFromAChangedOrMissingOne) {
  // With no bytes the result is the start value of 64-bit FNV-1a, matching the "fnv1a64:" label in
  // the project text.
  EXPECT_EQ(ContentHash("", 0), 0xcbf29ce484222325ULL);
  EXPECT_EQ(ContentHash("a", 1), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(ContentHash("foobar", 6), 0x85944171f73967e8ULL);
  // The third argument carries on from an earlier hash, so content hashed in pieces gives the same
  // value as in one go.
  EXPECT_EQ(ContentHash("bar", 3, ContentHash("foo", 3)), ContentHash("foobar", 6));

  const std::string path = testing::TempDir() + "fingerprint.bin";
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before it is fingerprinted.
  std::ofstream(path, std::ios::binary) << "foobar";
  PictureSource saved;
  std::string reason;
  ASSERT_TRUE(FingerprintFile(path, saved, reason)) << reason;
  EXPECT_EQ(saved.fileBytes, 6u);
  EXPECT_EQ(saved.hash, 0x85944171f73967e8ULL);
  EXPECT_GT(saved.modifiedNs, 0);
  EXPECT_EQ(CheckPictureFile(saved), PictureCheck::Same);
  // The new content has the same six bytes in length, so the size alone cannot tell the change.
  std::ofstream(path, std::ios::binary) << "foobaz";
  EXPECT_EQ(CheckPictureFile(saved), PictureCheck::Changed);
  std::remove(path.c_str());
  EXPECT_EQ(CheckPictureFile(saved), PictureCheck::Missing);
  EXPECT_FALSE(FingerprintFile(path, saved, reason));
  // The system's own text for a missing file is passed on as the reason.
  EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
}  // namespace plotmeter
