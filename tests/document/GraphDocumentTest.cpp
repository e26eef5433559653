// The rules of opening, installing, rotating and restoring the current picture, without a
// window: a fake loader serves pictures by path, the calibration exchanges with texts.
#include "GraphDocument.h"
#include "LoadFailure.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "FakeQuestions.h"
#include "MemoryProbe.h"
#include "ResourceIds.h"
#include "TextFieldExchange.h"

namespace plotmeter {
namespace {

// A w x h picture whose pixel (x, y) is MakeColor(x, y, tag).
PixelSurface Picture(int w, int h, int tag) {
  // The coordinates go into the colour so that a shifted or mirrored picture compares unequal, and
  // the tag tells apart pictures of the same size.
  PixelSurface s = PixelSurface::Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixel(x, y, MakeColor(x, y, static_cast<std::uint8_t>(tag)));
  return s;
}

// A null surface equals nothing, not even another null one, so a test cannot pass by comparing two
// missing pictures. The sides are compared first, which keeps GetPixel within both surfaces.
bool SamePixels(const PixelSurface& a, const PixelSurface& b) {
  if (a.IsNull() || b.IsNull() || a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

// Files by path: a picture tagged by its entry, or a refusal for a path it does not know. Asks
// the questions about the picture's sides as a reader does.
class FakeLoader final : public IPictureLoader {
 public:
  DecodedPicture Load(const std::string& path, ILoadQuestions& questions) override {
    // Logged before anything can refuse the load, so a failed or declined attempt leaves its line
    // too.
    log.push_back("load " + path);
    DecodedPicture picture;
    const auto it = tags.find(path);
    if (it == tags.end()) {
      picture.error = PictureError::Missing;
      picture.reason = "cannot open the file";
      return picture;
    }
    // Only reached for a path that is also in `tags`: a document needs an entry in both maps, or
    // it is refused as missing before any page is asked for.
    const auto document = pageCounts.find(path);
    if (document != pageCounts.end()) {
      const std::optional<PageChoice> choice = questions.ChoosePage(document->second);
      if (!choice) return RefusePicture(PictureError::Cancelled, "no page");
      log.push_back("page " + std::to_string(choice->page) + " at " +
                    std::to_string(choice->dotsPerInch));
      // The chosen page and resolution go back with the picture. The document has no other source
      // for them when a restore is to draw the same page again.
      picture.page = choice->page;
      picture.dotsPerInch = choice->dotsPerInch;
    }
    // Asked before the pixels are made, so a "no" returns a refusal without a surface. At 4 bytes
    // a pixel the picture takes 4 * 3 * 4 = 48 bytes, the number the question tests set their
    // limit against.
    if (auto refused = RefuseBeforeAllocating(4, 3, questions)) return std::move(*refused);
    picture.pixels = Picture(4, 3, it->second);
    // Unlike the 32 a rotation reports, so the tests can see whether the depth on record came from
    // the load or from a later step.
    picture.bitsPerPixel = 8;
    return picture;
  }

  // What the fake file system holds. Removing an entry makes the file disappear for the next load,
  // as the failing restore below needs.
  std::map<std::string, int> tags;
  std::map<std::string, int> pageCounts;  // the documents among the files, and their pages
  // The fixture's own vector, shared with Document, so that loads and repaints appear in one
  // sequence and their order can be checked.
  std::vector<std::string>& log;
  explicit FakeLoader(std::vector<std::string>& l) : log(l) {}
};

// The document with what the main window would have: a calibration and a graph window whose
// repaints it logs, with the calibration's state at that moment.
class Document final : public CGraphDocument {
 public:
  Document(CTextCalibration& calibration, FakeLoader& loader, std::vector<std::string>& log)
      : CGraphDocument(calibration, loader), m_cal(calibration), m_log(log) {}
  // Step and X maximum are read at the moment of the call. A repaint that came after the axis
  // reset would log "step 1, X max 100" instead of "step 3, X max 250", so the text proves the
  // order of the steps.
  void InvalidateGraph() override {
    m_log.push_back("repaint at step " + std::to_string(m_cal.m_nStep) + ", X max " +
                    std::to_string(static_cast<int>(m_cal.m_dXMax)));
  }

 private:
  CTextCalibration& m_cal;
  std::vector<std::string>& m_log;
};

// Counts the rotation's progress calls.
struct CountingProgress final : IRotationProgress {
  // `rows` counts the calls of SetPos and ignores the position passed, so it can be compared
  // directly with the height of a rotated picture.
  int ranges = 0, shows = 0, rows = 0, hides = 0;
  void SetRange(int, int) override { ++ranges; }
  void Show() override { ++shows; }
  void SetPos(int) override { ++rows; }
  void Hide() override { ++hides; }
};

class GraphDocumentTest : public ::testing::Test {
 protected:
  // Every other path, such as /missing.bmp, is refused by the loader as Missing until a test adds
  // it.
  GraphDocumentTest() { loader.tags = {{"/a.bmp", 1}, {"/b.bmp", 2}}; }

  // The user is at step 3 with X maximum typed as 250.
  void CalibrateHalfway() {
    // The step is set directly rather than by clicks. The text alone would not change the
    // calibration: UpdateData(true) carries it from the field into m_dXMax, which then holds 250
    // instead of the reset value 100.
    cal.m_nStep = 3;
    cal.m_fields.SetText(res::IDC_XMAX, "250");
    cal.UpdateData(true);
    // Drops the lines of whatever set the scene, so the next TakeLog shows only what follows this
    // call.
    log.clear();
  }

  // Returns the lines since the last call and empties the log. The swap leaves the vector object
  // itself in place, so the references held by the loader and the document stay valid.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
  }

  // The order of these members matters: the loader binds to the log, and the document to all
  // three, so each must be declared after what it refers to. Destruction runs the other way and
  // takes the document first.
  std::vector<std::string> log;
  CTextCalibration cal;
  FakeLoader loader{log};
  Document doc{cal, loader, log};
};

TEST_F(GraphDocumentTest, OpeningLoadsThenRepaintsThenResetsTheAxesAndRestarts) {
  EXPECT_TRUE(doc.GetPicture().IsNull());
  EXPECT_EQ(doc.GetGraphBitmap(), kNoPicture);
  CalibrateHalfway();
  doc.OpenGraph("/a.bmp");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"load /a.bmp", "repaint at step 3, X max 250"}));
  EXPECT_EQ(doc.GetFileName(), "/a.bmp");
  EXPECT_TRUE(SamePixels(doc.GetPicture(), Picture(4, 3, 1)));
  EXPECT_EQ(doc.GetPictureBitsPerPixel(), 8);
  EXPECT_NE(doc.GetGraphBitmap(), kNoPicture);
  // The two handles agree after a load that worked. They part after a failed open, when
  // GetGraphBitmap gives kNoPicture while GetPictureHandle still names the picture on show.
  EXPECT_EQ(doc.GetGraphBitmap(), doc.GetPictureHandle());
  EXPECT_EQ(doc.GetLastLoadError(), PictureError::None);
  EXPECT_EQ(cal.m_dXMax, 100.0);
  EXPECT_EQ(cal.m_fields.Text(res::IDC_XMAX), "100") << "the reset values are on show";
  EXPECT_EQ(cal.m_nStep, 1);
  EXPECT_EQ(cal.m_fields.Text(res::IDC_MESSAGE1), "Click on origin.");
}

TEST_F(GraphDocumentTest, AFailedOpenReplacesThePathKeepsThePictureAndStillRestarts) {
  // The first pass fails on an empty document, the second with a.bmp loaded. Both must repaint and
  // restart alike; they differ only in whether a picture remains.
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "no picture before" : "a picture before");
    if (!first) doc.OpenGraph("/a.bmp");
    const PictureHandle shown = doc.GetPictureHandle();
    CalibrateHalfway();
    doc.OpenGraph("/missing.bmp");
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"load /missing.bmp", "repaint at step 3, X max 250"}));
    EXPECT_EQ(doc.GetFileName(), "/missing.bmp");
    EXPECT_EQ(doc.GetGraphBitmap(), kNoPicture);
    EXPECT_EQ(doc.GetPictureHandle(), shown) << "the previous picture stays on show";
    EXPECT_EQ(doc.GetPicture().IsNull(), first);
    EXPECT_EQ(doc.GetLastLoadError(), PictureError::Missing);
    EXPECT_EQ(cal.m_dXMax, 100.0);
    EXPECT_EQ(cal.m_nStep, 1);
  }
}

TEST_F(GraphDocumentTest, InstallingReplacesThePictureKeepsAxesAndFileAndRestarts) {
  doc.OpenGraph("/a.bmp");
  const PictureHandle opened = doc.GetGraphBitmap();
  CalibrateHalfway();
  // Differs from the opened picture in size, tag and depth, so none of the checks below can pass
  // on leftovers of a.bmp.
  doc.InstallGraphBitmap(Picture(2, 2, 9), 32);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"repaint at step 3, X max 250"}));
  EXPECT_TRUE(SamePixels(doc.GetPicture(), Picture(2, 2, 9)));
  EXPECT_EQ(doc.GetPictureBitsPerPixel(), 32);
  EXPECT_NE(doc.GetGraphBitmap(), opened);
  EXPECT_EQ(doc.GetGraphBitmap(), doc.GetPictureHandle());
  EXPECT_EQ(cal.m_dXMax, 250.0) << "the typed axis values stay";
  EXPECT_EQ(doc.GetFileName(), "/a.bmp");
  EXPECT_EQ(cal.m_nStep, 1);

  CalibrateHalfway();
  // An empty surface is accepted and clears the picture, whatever depth comes with it. It still
  // restarts the calibration and leaves the file name, so a restore has a path to read.
  doc.InstallGraphBitmap(PixelSurface(), 32);  // nothing: no picture is left
  EXPECT_TRUE(doc.GetPicture().IsNull());
  EXPECT_EQ(doc.GetGraphBitmap(), kNoPicture);
  EXPECT_EQ(doc.GetPictureHandle(), kNoPicture);
  EXPECT_EQ(cal.m_nStep, 1);
  EXPECT_EQ(doc.GetFileName(), "/a.bmp");
}

TEST_F(GraphDocumentTest, RotatingTurnsTheCurrentPictureAndInstallsIt) {
  // 30 degrees in radians, about 0.5236; the factor is pi / 180.
  const double r = 30 * 0.017453292519943295;
  for (RotateDirection direction : {RotateDirection::Clockwise, RotateDirection::Anticlockwise}) {
    // Opened anew in each pass, because a turn starts from the current picture and the second
    // direction would otherwise turn the first one's result.
    doc.OpenGraph("/a.bmp");
    CalibrateHalfway();
    const PictureHandle before = doc.GetGraphBitmap();
    CountingProgress progress;
    ASSERT_EQ(doc.RotateGraph(r, direction, progress), RotateStatus::Ok);
    CountingProgress unseen;
    // RotateSurfaceChecked takes the direction as a sign: a positive angle turns anticlockwise, so
    // the clockwise turn is expected to match -r.
    const double angle = direction == RotateDirection::Clockwise ? -r : r;
    const RotateResult expected = RotateSurfaceChecked(Picture(4, 3, 1), angle, 0xFFFFFF, unseen);
    EXPECT_TRUE(SamePixels(doc.GetPicture(), expected.surface));
    // One SetPos for each row of the result, whose height differs from the source's once the
    // corners are turned outwards.
    EXPECT_EQ(progress.rows, expected.surface.Height());
    EXPECT_EQ(progress.shows + progress.hides, 2);
    EXPECT_EQ(doc.GetPictureBitsPerPixel(), 32);
    EXPECT_NE(doc.GetGraphBitmap(), before);
    EXPECT_EQ(cal.m_nStep, 1);
    EXPECT_EQ(cal.m_dXMax, 250.0);
  }
  // Rotations compound: the second turns the first one's result.
  doc.OpenGraph("/a.bmp");
  CountingProgress progress;
  doc.RotateGraph(r, RotateDirection::Anticlockwise, progress);
  doc.RotateGraph(r, RotateDirection::Anticlockwise, progress);
  // The expected picture is made in the same two steps of 30 degrees, the second from the first
  // one's surface. One turn of the original by 60 degrees is not what compounding means here.
  const RotateResult once = RotateSurfaceChecked(Picture(4, 3, 1), r, 0xFFFFFF, progress);
  const RotateResult twice = RotateSurfaceChecked(once.surface, r, 0xFFFFFF, progress);
  EXPECT_TRUE(SamePixels(doc.GetPicture(), twice.surface));
}

TEST_F(GraphDocumentTest, ARotationThatCannotRunChangesNothing) {
  // One counter serves all the refused attempts, so the zero checked at the end covers each of
  // them: none got as far as setting a range.
  CountingProgress progress;
  EXPECT_EQ(doc.RotateGraph(0.5, RotateDirection::Clockwise, progress), RotateStatus::NullSource);

  doc.OpenGraph("/a.bmp");
  doc.OpenGraph("/missing.bmp");  // the picture of a.bmp on show, but no handle from the load
  CalibrateHalfway();
  const PictureHandle shown = doc.GetPictureHandle();
  // Rotation goes by the handle of the last load, not by what is on show, so it is refused
  // although the picture of a.bmp can still be seen.
  EXPECT_EQ(doc.RotateGraph(0.5, RotateDirection::Clockwise, progress), RotateStatus::NullSource);
  EXPECT_EQ(doc.GetPictureHandle(), shown);

  doc.OpenGraph("/a.bmp");
  CalibrateHalfway();
  const PictureHandle opened = doc.GetGraphBitmap();
  // Here the source is sound and only the angle is not a number, so the status must name the angle
  // rather than the source.
  EXPECT_EQ(doc.RotateGraph(std::nan(""), RotateDirection::Clockwise, progress),
            RotateStatus::BadAngle);
  EXPECT_EQ(doc.GetGraphBitmap(), opened);
  EXPECT_EQ(cal.m_nStep, 3) << "no restart";
  EXPECT_TRUE(TakeLog().empty()) << "no repaint";
  EXPECT_EQ(progress.ranges, 0);
}

TEST_F(GraphDocumentTest, RestoringReloadsTheFileAndInstallsWhatItGives) {
  doc.OpenGraph("/a.bmp");
  CountingProgress progress;
  doc.RotateGraph(1.0, RotateDirection::Clockwise, progress);
  CalibrateHalfway();
  const PictureHandle rotated = doc.GetGraphBitmap();
  doc.RestoreGraph();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"load /a.bmp", "repaint at step 3, X max 250"}));
  EXPECT_TRUE(SamePixels(doc.GetPicture(), Picture(4, 3, 1)));
  // The pixels are those of the first open again, but the handle is new: a restore installs a
  // fresh picture instead of bringing back an old handle.
  EXPECT_NE(doc.GetGraphBitmap(), rotated);
  EXPECT_EQ(cal.m_dXMax, 250.0) << "the typed axis values stay";
  EXPECT_EQ(cal.m_nStep, 1);

  doc.RotateGraph(1.0, RotateDirection::Clockwise, progress);
  loader.tags.clear();  // the file has gone
  CalibrateHalfway();
  const PictureHandle kept = doc.GetGraphBitmap();
  TakeLog();
  doc.RestoreGraph();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"load /a.bmp"}) << "no repaint, no restart";
  // This is where a restore differs from an open. A failed open sets this handle to kNoPicture,
  // repaints and restarts; a failed restore leaves all of that alone, which is why the rotation
  // below still runs.
  EXPECT_EQ(doc.GetGraphBitmap(), kept) << "a restore that fails keeps the picture on show";
  EXPECT_EQ(doc.GetPictureHandle(), kept);
  EXPECT_EQ(doc.GetLastLoadError(), PictureError::Missing);
  EXPECT_EQ(doc.GetFileName(), "/a.bmp");
  EXPECT_EQ(cal.m_nStep, 3);
  EXPECT_EQ(doc.RotateGraph(1.0, RotateDirection::Clockwise, progress), RotateStatus::Ok)
      << "and it still turns";
}

// Answers every page question with `choice`, and counts them.
class PageQuestions final : public ILoadQuestions {
 public:
  explicit PageQuestions(PageChoice choice) : m_choice(choice) {}
  // Agrees to any size, so that the page is the only question that can decide a load.
  bool AgreeToLargePicture(const PictureSize&) override { return true; }
  std::optional<PageChoice> ChoosePage(int) override {
    ++asked;
    return m_choice;
  }
  int asked = 0;

 private:
  PageChoice m_choice;
};

TEST_F(GraphDocumentTest, RestoringADocumentDrawsTheSamePageWithoutAsking) {
  loader.tags["/paper.pdf"] = 3;
  loader.pageCounts["/paper.pdf"] = 2;
  PageQuestions second({2, 150});
  doc.OpenGraph("/paper.pdf", second);
  EXPECT_EQ(second.asked, 1);
  // Answers differently from `second`, so a restore that asked by mistake would show up both in
  // the count and as "page 1 at 300" in the log.
  PageQuestions first({1, 300});
  // Without this the lines of the open would still be there, and index 1 below would find its page
  // line instead of the restore's. After it, index 0 is the load and index 1 the page.
  TakeLog();
  doc.RestoreGraph(first);
  EXPECT_EQ(first.asked, 0);
  EXPECT_EQ(TakeLog()[1], "page 2 at 150");
  // Rewritten with one page, the file has no page 2 any more: the user is asked.
  loader.pageCounts["/paper.pdf"] = 1;
  doc.RestoreGraph(first);
  EXPECT_EQ(first.asked, 1);
  EXPECT_EQ(TakeLog()[1], "page 1 at 300");
  // A picture file after it, under the same name later a document again: asked once more.
  doc.OpenGraph("/a.bmp");
  loader.tags["/a.bmp"] = 1;
  loader.pageCounts["/a.bmp"] = 2;
  // a.bmp was opened as a plain picture, which left no page to repeat; the page of paper.pdf must
  // not be used for it. `second` had counted one question, so 2 means exactly one more.
  doc.RestoreGraph(second);
  EXPECT_EQ(second.asked, 2);
}

TEST_F(GraphDocumentTest, ANoToALoadsQuestionChangesNothing) {
  doc.OpenGraph("/a.bmp");
  CountingProgress progress;
  doc.RotateGraph(1.0, RotateDirection::Clockwise, progress);
  CalibrateHalfway();
  const PictureHandle shown = doc.GetGraphBitmap();
  // The limit is 47 bytes, one below the 48 of the loader's 4 x 3 picture, the closest case that
  // still raises the question.
  testing::FakeQuestions no(4 * 3 * 4 - 1);  // every picture of the loader is "large"
  doc.OpenGraph("/b.bmp", no);
  doc.RestoreGraph(no);
  EXPECT_EQ(no.asked.size(), 2u);
  // The second line shows that the declined open did not replace the path: the restore after it
  // still reads a.bmp, whereas a missing file would have taken over the name.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"load /b.bmp", "load /a.bmp"})) << "no repaint";
  EXPECT_EQ(doc.GetLastLoadError(), PictureError::Cancelled);
  EXPECT_EQ(doc.GetFileName(), "/a.bmp");
  EXPECT_EQ(doc.GetGraphBitmap(), shown);
  EXPECT_EQ(doc.GetPictureHandle(), shown);
  EXPECT_EQ(cal.m_nStep, 3);
  EXPECT_EQ(cal.m_dXMax, 250.0);
  EXPECT_EQ(cal.m_fields.Text(res::IDC_XMAX), "250");

  // The same question with the answer yes, to show that it was the refusal and not the question
  // that held the picture back.
  testing::FakeQuestions yes(0, true);
  doc.OpenGraph("/b.bmp", yes);
  EXPECT_EQ(yes.asked.size(), 1u);
  EXPECT_TRUE(SamePixels(doc.GetPicture(), Picture(4, 3, 2)));
  EXPECT_EQ(cal.m_nStep, 1);
}

TEST_F(GraphDocumentTest, APastedPictureOpensWithoutAFileAndRestoresAsPasted) {
  doc.OpenGraph("/a.bmp");
  CalibrateHalfway();
  // A size the loader never gives, so a restore that went to a file could not be taken for the
  // pasted picture.
  doc.PasteGraph(AcceptPicture(Picture(5, 2, 7), 32));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"repaint at step 3, X max 250"});
  EXPECT_TRUE(SamePixels(doc.GetPicture(), Picture(5, 2, 7)));
  EXPECT_EQ(doc.GetPictureBitsPerPixel(), 32);
  EXPECT_EQ(doc.GetFileName(), "") << "no file behind it";
  EXPECT_TRUE(doc.HasGraph());
  EXPECT_NE(doc.GetGraphBitmap(), kNoPicture);
  EXPECT_EQ(doc.GetLastLoadError(), PictureError::None);
  EXPECT_EQ(cal.m_dXMax, 100.0) << "as if opened";
  EXPECT_EQ(cal.m_nStep, 1);

  CountingProgress progress;
  ASSERT_EQ(doc.RotateGraph(1.0, RotateDirection::Clockwise, progress), RotateStatus::Ok);
  CalibrateHalfway();
  doc.RestoreGraph();
  // Only the repaint is logged. The document keeps the pasted pixels apart from the rotated ones,
  // since the restore has to give the picture from before the turn.
  EXPECT_TRUE(TakeLog() == std::vector<std::string>{"repaint at step 3, X max 250"})
      << "no file is read";
  EXPECT_TRUE(SamePixels(doc.GetPicture(), Picture(5, 2, 7)));
  EXPECT_EQ(doc.GetPictureBitsPerPixel(), 32);
  EXPECT_EQ(cal.m_dXMax, 250.0) << "a restore keeps the typed axis values";
  EXPECT_EQ(cal.m_nStep, 1);

  // A paste that gives no picture changes nothing.
  CalibrateHalfway();
  const PictureHandle shown = doc.GetGraphBitmap();
  doc.PasteGraph(RefusePicture(PictureError::NotAPicture, "no picture on the clipboard"));
  EXPECT_TRUE(TakeLog().empty());
  // The error is the one thing a refused paste does change: it replaces the None left by the
  // successful paste.
  EXPECT_EQ(doc.GetLastLoadError(), PictureError::NotAPicture);
  EXPECT_EQ(doc.GetGraphBitmap(), shown);
  EXPECT_EQ(cal.m_nStep, 3);
  EXPECT_EQ(cal.m_dXMax, 250.0);

  // Once a file is chosen again, Restore reads the file.
  doc.OpenGraph("/missing.bmp");
  EXPECT_EQ(doc.GetGraphBitmap(), kNoPicture);
  EXPECT_TRUE(SamePixels(doc.GetPicture(), Picture(5, 2, 7))) << "still on show";
  TakeLog();
  doc.RestoreGraph();
  // The failed open has already made its file the one to restore from, although the pasted picture
  // is still on show. The paste is no longer used as a source.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"load /missing.bmp"});
  EXPECT_EQ(doc.GetLastLoadError(), PictureError::Missing);
}

// The file's fingerprint is taken as the open or restore reads it, and kept while the file
// changes on disk; a paste has none, and an open that is declined or fails keeps the last one.
TEST_F(GraphDocumentTest, TheFilesFingerprintIsTheOneItsLoadRead) {
  // The process id keeps test processes that run at the same time from writing each other's file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("plotmeter-fingerprint-" + std::to_string(::getpid()) + ".bmp"))
                               .string();
  auto write = [&path](const char* bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(bytes, f);
    std::fclose(f);
  };
  // Hashes the text without its terminating null, because fputs writes none; "first" is therefore
  // 5 bytes on disk.
  auto hashOf = [](const char* bytes) { return ContentHash(bytes, std::strlen(bytes)); };
  // The fake loader never looks at the disk and knows the path only by this entry. The real file
  // is there for the fingerprint alone.
  loader.tags[path] = 3;
  write("first");
  doc.OpenGraph(path);
  // Changed after the open, so a fingerprint taken late, when it is asked for, would show these
  // bytes instead of "first".
  write("second, longer");
  ASSERT_TRUE(doc.GetFileFingerprint());
  EXPECT_EQ(doc.GetFileFingerprint()->path, path);
  EXPECT_EQ(doc.GetFileFingerprint()->hash, hashOf("first"));
  EXPECT_EQ(doc.GetFileFingerprint()->fileBytes, 5u);
  // Unlike OpenGraph, this call keeps the file name when the load fails, and so the fingerprint
  // still belongs to the current path.
  EXPECT_FALSE(doc.OpenGraphIfLoaded("/no/such.bmp"));
  EXPECT_EQ(doc.GetFileName(), path);
  EXPECT_EQ(doc.GetFileFingerprint()->hash, hashOf("first"));
  doc.RestoreGraph();
  EXPECT_EQ(doc.GetFileFingerprint()->hash, hashOf("second, longer"));
  doc.PasteGraph(AcceptPicture(Picture(2, 2, 5), 32));
  EXPECT_FALSE(doc.GetFileFingerprint());
  std::filesystem::remove(path);
  doc.OpenGraph("/b.bmp");  // a file the fingerprint cannot read: none
  EXPECT_FALSE(doc.GetFileFingerprint());
}

// The session hears of every picture the document takes, once the command is done: the file
// or the paste, the size, and the turns since; a command that takes none tells it nothing.
TEST_F(GraphDocumentTest, TheSessionIsToldOfEveryPictureTaken) {
  struct Observer final : ISessionObserver {
    explicit Observer(const CSession& s) : session(s) {}
    void OnSessionChanged(SessionChange change) override {
      const PictureSource& p = session.State().picture;
      // Reads the session's state inside the callback, so each text proves that the state was
      // already complete when the observer was told. Any other kind of change would show as
      // "other" and fail the comparison.
      std::string seen = change == SessionChange::Picture ? "picture " : "other ";
      seen += p.kind == PictureSource::Kind::File     ? "file " + p.path
              : p.kind == PictureSource::Kind::Pasted ? std::string("pasted")
                                                      : std::string("none");
      seen += " " + std::to_string(p.width) + "x" + std::to_string(p.height);
      // The turns are listed in the order they were made. to_string prints six decimals, so 0.5
      // clockwise followed by 0.25 anticlockwise reads " cw0.500000 acw0.250000".
      for (const PictureRotation& r : p.rotations)
        seen +=
            r.clockwise ? " cw" + std::to_string(r.radians) : " acw" + std::to_string(r.radians);
      told.push_back(seen);
    }
    const CSession& session;
    std::vector<std::string> told;
  };
  CSession session;
  Observer observer(session);
  session.AddObserver(observer);
  doc.ReportTo(session);
  CountingProgress progress;
  doc.OpenGraph("/a.bmp");
  EXPECT_EQ(doc.RotateGraph(0.5, RotateDirection::Clockwise, progress), RotateStatus::Ok);
  EXPECT_EQ(doc.RotateGraph(0.25, RotateDirection::Anticlockwise, progress), RotateStatus::Ok);
  EXPECT_FALSE(doc.OpenGraphIfLoaded("/no/such.bmp"));
  doc.RestoreGraph();
  doc.PasteGraph(AcceptPicture(Picture(2, 5, 5), 32));
  // Unregistered before the last open, so the count below stays at five: the open, two turns, the
  // restore and the paste. The failed open in between adds none.
  session.RemoveObserver(observer);
  doc.OpenGraph("/b.bmp");
  ASSERT_EQ(observer.told.size(), 5u);
  EXPECT_EQ(observer.told[0], "picture file /a.bmp 4x3");
  // A prefix check only, because the sides after a turn follow from the rotation and are not fixed
  // here.
  EXPECT_EQ(observer.told[1].rfind("picture file /a.bmp ", 0), 0u);
  EXPECT_NE(observer.told[1].find(" cw0.500000"), std::string::npos) << observer.told[1];
  EXPECT_NE(observer.told[2].find(" cw0.500000 acw0.250000"), std::string::npos)
      << observer.told[2];
  EXPECT_EQ(observer.told[3], "picture file /a.bmp 4x3") << "a restore starts the turns again";
  EXPECT_EQ(observer.told[4], "picture pasted 2x5");
  EXPECT_EQ(session.State().picture.path, "/b.bmp") << "heard with no one observing";
}

TEST_F(GraphDocumentTest, AHandleIsNeverGivenOutTwice) {
  // Pictures of one size, freed and made again and again, tend to reuse their memory; their
  // handles must still differ, so a stale handle never names a newer picture.
  std::set<PictureHandle> seen;
  CountingProgress progress;
  for (int i = 0; i < 50; ++i) {
    doc.OpenGraph(i % 2 ? "/a.bmp" : "/b.bmp");
    // The insertion reports false if the handle was seen before. Each round adds four, so 200
    // handles have to differ by the end.
    ASSERT_TRUE(seen.insert(doc.GetGraphBitmap()).second) << "open " << i;
    // A turn by zero still installs a new picture and must give a new handle.
    doc.RotateGraph(0.0, RotateDirection::Clockwise, progress);
    ASSERT_TRUE(seen.insert(doc.GetGraphBitmap()).second) << "rotation " << i;
    doc.RestoreGraph();
    ASSERT_TRUE(seen.insert(doc.GetGraphBitmap()).second) << "restore " << i;
    doc.InstallGraphBitmap(Picture(4, 3, 1), 24);
    ASSERT_TRUE(seen.insert(doc.GetGraphBitmap()).second) << "install " << i;
  }
  EXPECT_EQ(seen.count(kNoPicture), 0u);
  // A second document with its own picture: handles have to be unique across documents, not merely
  // counted within one.
  Document other{cal, loader, log};
  other.OpenGraph("/a.bmp");
  EXPECT_EQ(seen.count(other.GetGraphBitmap()), 0u) << "nor by another document";
}

TEST(LoadFailure, EveryRefusalHasItsSentenceUnderTheQuotedPath) {
  const struct {
    PictureError error;
    const char* sentence;
  } cases[] = {
      {PictureError::Missing, "The file does not exist or cannot be read."},
      {PictureError::NotAPicture,
       "It is not a picture Plotmeter reads (BMP, PNG, JPEG, GIF, TIFF, WebP, HEIF or PDF)."},
      {PictureError::Truncated, "The file is cut short."},
      {PictureError::Damaged, "The file is damaged."},
      {PictureError::TooLarge, "The picture is too large for the memory available."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CannotOpenMessage("/charts/a b.png", c.error),
              std::string("Cannot open \"/charts/a b.png\".\n") + c.sentence);
  // Success has no sentence, so a caller gets empty text rather than a message about nothing.
  EXPECT_EQ(LoadFailureSentence(PictureError::None), "");
  EXPECT_EQ(CannotOpenMessage("", PictureError::TooLarge),
            "The picture is too large for the memory available.")
      << "the pasted picture has no path to name";
}

TEST(LoadFailure, APasteThatGivesNoPictureSaysWhy) {
  // Truncated shares the wording of Damaged here, since there is no file that could be called cut
  // short.
  const struct {
    PictureError error;
    const char* message;
  } cases[] = {
      {PictureError::NotAPicture, "The clipboard holds no picture."},
      {PictureError::Damaged, "The picture on the clipboard is damaged."},
      {PictureError::Truncated, "The picture on the clipboard is damaged."},
      {PictureError::TooLarge,
       "The picture on the clipboard is too large for the memory available."},
  };
  for (const auto& c : cases) EXPECT_EQ(CannotPasteMessage(c.error), c.message);
}

TEST(LoadFailure, TheLargePictureQuestionNamesTheSourceTheSidesAndTheMemory) {
  // 65535 * 70000 * 4 = 18,349,800,000 bytes, which divided by 2^30 is 17.09 and prints as 17.1
  // GiB. The first factor is widened because the product does not fit in 32 bits.
  const std::uint64_t huge = std::uint64_t{65535} * 70000 * 4;
  EXPECT_EQ(LargePictureQuestion("/scans/a b.png", {65535, 70000, huge}),
            "\"/scans/a b.png\" holds a 65535 x 70000 picture, which takes 17.1 GiB of memory. "
            "Open it?");
  // An empty path stands for the clipboard and changes both the opening words and the verb of the
  // question. 16384 * 16384 * 4 is exactly 2^30 bytes, hence 1.0 GiB.
  EXPECT_EQ(LargePictureQuestion("", {16384, 16384, std::uint64_t{1} << 30}),
            "The clipboard holds a 16384 x 16384 picture, which takes 1.0 GiB of memory. "
            "Paste it?");
  // The unit is chosen by the rounded figure. 52 bytes below 1 MiB is 1023.949 KiB and stays at
  // 1023.9 KiB; 51 below is 1023.9502, which would round up to 1024.0, so it moves to the next
  // unit. The last row is the largest 64-bit count.
  const struct {
    std::uint64_t bytes;
    const char* text;
  } amounts[] = {
      {0, "0 bytes"},
      {1023, "1023 bytes"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {1024 * 1024 - 52, "1023.9 KiB"},
      {1024 * 1024 - 51, "1.0 MiB"},  // 1023.95 KiB would print as 1024.0 KiB
      {64 * kMiB, "64.0 MiB"},
      {huge, "17.1 GiB"},
      {~std::uint64_t{0}, "16.0 EiB"},
  };
  for (const auto& a : amounts) EXPECT_EQ(MemoryText(a.bytes), a.text) << a.bytes;
}

TEST(PictureFileLoader, ReadsBitmapFilesAndTellsWhyOthersGiveNoPicture) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("plotmeter-loader-" + std::to_string(::getpid()) + ".bmp"))
                               .string();
  ASSERT_TRUE(test::WriteBmp24(path, 3, 2, [](int x, int y) { return MakeColor(x, y, 9); }));
  // Every question is declined, so the load also shows that a picture this small raises none.
  const DecodedPicture chart = PictureFileLoader().Load(path, DeclineLoadQuestions());
  // Removed before the first assertion on the result, which could end the test early and leave the
  // file behind.
  std::filesystem::remove(path);
  ASSERT_FALSE(chart.IsNull()) << chart.reason;
  // In a 3 x 2 picture this is the far corner: read upside down or mirrored, the colour would be
  // that of (2, 0) or (0, 1).
  EXPECT_EQ(chart.pixels.GetPixel(2, 1), MakeColor(2, 1, 9));
  const DecodedPicture missing =
      PictureFileLoader().Load("/no/such/dir/chart.bmp", DeclineLoadQuestions());
  EXPECT_TRUE(missing.IsNull());
  EXPECT_EQ(missing.error, PictureError::Missing);
}

}  // namespace
}  // namespace plotmeter
