// Refused allocations and changing files on the paths of opening, showing, rotating and
// restoring a picture, through the real windows: every pixel surface allocation of a path made
// to fail in turn, each failure told in a box or refused, and what the user had kept as it was.
#include <QDir>
#include <QFile>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "LoadFailure.h"
#include "RotateDlg.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

constexpr const char* kTooLargeReason = "The picture is too large for the memory available.";

// What the user sees and has kept: the picture (pixels and handle), the calibration and its
// read-outs, the axis texts, the windows.
struct State {
  std::uint64_t pixels = 0;  // FNV-1a over the size and every pixel; 0 without a picture
  PictureHandle handle = kNoPicture;
  PictureHandle graphBitmap = kNoPicture;
  std::string fileName;
  int step = 0;
  std::vector<std::string> readOuts, prompts, axes;
  bool mainVisible = false, graphVisible = false;
  COLORREF shown = 0;  // the graph window's pixel in the middle of the plot area

  bool operator==(const State& o) const {
    return pixels == o.pixels && handle == o.handle && graphBitmap == o.graphBitmap &&
           fileName == o.fileName && step == o.step && readOuts == o.readOuts &&
           prompts == o.prompts && axes == o.axes && mainVisible == o.mainVisible &&
           graphVisible == o.graphVisible && shown == o.shown;
  }
};

std::ostream& operator<<(std::ostream& os, const State& s) {
  os << "pixels " << s.pixels << " handle " << s.handle << "/" << s.graphBitmap << " file "
     << s.fileName << " step " << s.step << " axes";
  for (const auto& a : s.axes) os << " " << a;
  os << " read-outs";
  for (const auto& r : s.readOuts) os << " " << r;
  return os << " visible " << s.mainVisible << s.graphVisible << " shown " << s.shown;
}

std::uint64_t Checksum(const PixelSurface& p) {
  if (p.IsNull()) return 0;
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  mix(static_cast<std::uint32_t>(p.Width()));
  mix(static_cast<std::uint32_t>(p.Height()));
  for (std::size_t i = 0; i < p.PixelCount(); ++i) mix(p.Data()[i]);
  return h;
}

class FaultInjectionTest : public UiTest {
 protected:
  State Snapshot() {
    State s;
    s.pixels = Checksum(dlg.m_document.GetPicture());
    s.handle = dlg.m_document.GetPictureHandle();
    s.graphBitmap = dlg.m_document.GetGraphBitmap();
    s.fileName = dlg.m_document.GetFileName();
    s.step = dlg.m_calibration.m_nStep;
    s.readOuts = ReadOuts();
    s.prompts = Prompts();
    for (int id : {res::IDC_XMIN, res::IDC_XMAX, res::IDC_YMIN, res::IDC_YMAX})
      s.axes.push_back(Text(id));
    s.mainVisible = main->isVisible();
    s.graphVisible = graph->isVisible();
    s.shown = Pixel(300, 225);
    return s;
  }

  // The state a user builds before the fault: `file` open, an axis value typed, the three
  // points clicked and a point frozen.
  void Prepare(const QString& file) {
    ASSERT_EQ(Open(file).size(), 1u) << "no message";
    Edit(res::IDC_YMAX)->setText("7");
    dlg.UpdateData(true);
    Calibrate();
    Move(250, 175);
    Click(250, 175);
  }

  // Graph > Rotate; `body` acts on the open dialog through its widgets, which is then closed.
  void InRotateDialog(const std::function<void()>& body) {
    CRotateDlg& rotate = dlg.m_dlgRotate;
    bool ran = false;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(rotate.IsWindow());
      ran = true;
      body();
      rotate.EndDialog(IDCANCEL);
    });
    dlg.OnCommand(res::ID_GRAPH_ROTATE, 0, false);
    EXPECT_TRUE(ran);
  }
  void Press(int id) {
    QWidget* w = dlg.m_dlgRotate.GetDlgItem(id)->GetSafeHwnd();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  void RotateBy(const char* angle) {
    qobject_cast<QLineEdit*>(dlg.m_dlgRotate.GetDlgItem(res::IDC_ANGLE)->GetSafeHwnd())
        ->setText(QString::fromLatin1(angle));
    Press(res::IDC_CLOCKWISE);
    Press(res::IDC_ROTATE);
  }

  std::string CannotOpen(const QString& path, const char* caption, const char* reason) {
    return std::string(caption) + "|Cannot open \"" + QDir::toNativeSeparators(path).toStdString() +
           "\".\n" + reason;
  }

  // Runs `prepare`, then `action` once clean to count its allocations, then again for each k
  // with allocation k refused, checking each time that `check` holds for the boxes seen and the
  // state before and after. The Open dialogs that `action` brings up are answered with
  // `fileNames`. Returns the count.
  int Sweep(const std::function<void()>& prepare, const std::function<void()>& action,
            const std::function<void(const std::vector<std::string>& boxes, const State& before,
                                     const State& after)>& check,
            const std::vector<QString>& fileNames = {}) {
    test::FakePixelMemory& memory = dlg.memory;
    prepare();
    memory.ClearAllocationFaults();
    {
      ModalAnswerer answers(fileNames);
      action();
    }
    const int count = memory.AllocationCount();
    for (int k = 0; k < count; ++k) {
      SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(count));
      prepare();
      const State before = Snapshot();
      ModalAnswerer answers(fileNames);
      memory.ClearAllocationFaults();
      memory.FailAllocationAfter(k);
      action();
      EXPECT_TRUE(memory.AllocationFaultInjected());
      memory.ClearAllocationFaults();
      check(answers.Messages(), before, Snapshot());
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box left open";
    }
    return count;
  }

  // A copy of the fixture file `name` under tests/data.
  QString DataCopy(const char* name) {
    const QString to = dir.filePath(QFileInfo(QString::fromLatin1(name)).fileName());
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(QStringLiteral(PLOTMETER_TEST_DATA_DIR "/") + name, to));
    return to;
  }
};

// A failed Open Graph keeps the picture on show and restarts the calibration with the axis
// values back at 0, 100, 0, 100; the picture's file name is the one chosen.
TEST_F(FaultInjectionTest, EveryRefusedAllocationOfAnOpenKeepsThePictureAndRestarts) {
  Open(picture);
  Calibrate();
  const std::vector<std::string> restartedReadOuts = [&] {
    Open(picture);
    return ReadOuts();
  }();
  for (const QString& file :
       {WritePicture("other.bmp", 40, 30, kOtherColour), DataCopy("png/im-interlaced.png"),
        DataCopy("jpeg/im-progressive.jpg"), DataCopy("jpeg/im-cmyk.jpg")}) {
    SCOPED_TRACE(file.toStdString());
    const int count = Sweep(
        [&] { Prepare(picture); },
        [&] { QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton); },
        [&](const std::vector<std::string>& boxes, const State& before, const State& after) {
          EXPECT_EQ(boxes,
                    std::vector<std::string>{CannotOpen(file, "Open Graph", kTooLargeReason)});
          EXPECT_EQ(after.pixels, before.pixels);
          EXPECT_EQ(after.handle, before.handle);
          EXPECT_EQ(after.shown, before.shown) << "still on show";
          EXPECT_EQ(after.graphBitmap, kNoPicture);
          EXPECT_EQ(after.fileName, QDir::toNativeSeparators(file).toStdString());
          EXPECT_EQ(after.step, 1);
          EXPECT_EQ(after.readOuts, restartedReadOuts);
          EXPECT_EQ(after.axes, (std::vector<std::string>{"0", "100", "0", "100"}));
          EXPECT_TRUE(after.mainVisible && after.graphVisible);
        },
        {file});
    EXPECT_GE(count, 1) << "the picture itself";
  }
}

// Showing a picture stretches it into QImages (the stretched copy and the window's surface),
// never into pixel surfaces: the repaints allocate none that could be refused.
TEST_F(FaultInjectionTest, ShowingAPictureAllocatesNoPixelSurface) {
  Open(WritePicture("other.bmp", 40, 30, kOtherColour));
  dlg.memory.ClearAllocationFaults();
  dlg.m_dlgGraph.Invalidate();
  EXPECT_EQ(Pixel(300, 225), kOtherColour);
  graph->resize(301, 203);
  EXPECT_EQ(Pixel(150, 100), kOtherColour);
  EXPECT_EQ(dlg.memory.AllocationCount(), 0);
}

TEST_F(FaultInjectionTest, EveryRefusedAllocationOfARotationKeepsEverything) {
  const int count =
      Sweep([&] { Prepare(picture); }, [&] { InRotateDialog([&] { RotateBy("30"); }); },
            [&](const std::vector<std::string>& boxes, const State& before, const State& after) {
              EXPECT_EQ(boxes, std::vector<std::string>{std::string(kCaptionRotate) + "|" +
                                                        kTextRotatedTooLarge});
              EXPECT_EQ(after, before);
            });
  EXPECT_GE(count, 1);
}

TEST_F(FaultInjectionTest, EveryRefusedAllocationOfARestoreKeepsEverything) {
  for (const QString& file :
       {picture, DataCopy("png/netpbm-rgb.png"), DataCopy("jpeg/im-baseline.jpg")}) {
    SCOPED_TRACE(file.toStdString());
    // A turned picture, so that a restore that went through would show.
    const auto prepare = [&] {
      Prepare(file);
      InRotateDialog([&] { RotateBy("90"); });
      Calibrate();
    };
    const int count = Sweep(
        prepare, [&] { InRotateDialog([&] { Press(res::IDC_RESTORE_GRAPH); }); },
        [&](const std::vector<std::string>& boxes, const State& before, const State& after) {
          EXPECT_EQ(boxes, std::vector<std::string>{
                               CannotOpen(file, kCaptionRestoreGraph, kTooLargeReason)});
          EXPECT_EQ(after, before);
        });
    EXPECT_GE(count, 1);
  }
}

// A file that another program shortens, lengthens or rewrites while a reader is at it gives
// "cut short", whichever reader reads it, and the picture on show stays.
TEST_F(FaultInjectionTest, AFileThatChangesWhileItLoadsIsRefused) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;
  } changes[] = {
      {"shrinks", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
      {"grows", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) + 10); }},
      {"is rewritten at its size",
       [](const fs::path& p) {
         fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(1));
       }},
  };
  const std::function<QString()> files[] = {
      [&] { return WritePicture("other.bmp", 40, 30, kOtherColour); },
      [&] { return DataCopy("png/gm-rgb.png"); },
      [&] { return DataCopy("jpeg/im-baseline.jpg"); },
  };
  for (const auto& c : changes)
    for (const auto& make : files) {
      Open(picture);
      const PictureHandle shown = dlg.m_document.GetPictureHandle();
      const QString file = make();
      SCOPED_TRACE(file.toStdString() + " " + c.name);
      // The first read tells the format, the second is the reader's own.
      int reads = 0;
      dlg.reads.Set([&] {
        if (++reads == 2) c.change(file.toStdString());
      });
      ModalAnswerer answers({file});
      QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
      EXPECT_GE(reads, 2);
      EXPECT_EQ(answers.Messages(),
                std::vector<std::string>{CannotOpen(file, "Open Graph", "The file is cut short.")});
      EXPECT_EQ(dlg.m_document.GetPictureHandle(), shown);
      EXPECT_EQ(Pixel(300, 225), kPictureColour);
      dlg.reads.Set(nullptr);
    }
}

}  // namespace
}  // namespace plotmeter::test
