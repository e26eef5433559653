// The question before a large picture opens, and Paste Graph: the clipboard's picture as the
// current one, from the menu and by Ctrl+V in either window.
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QMimeData>

#include "ClipboardPicture.h"
#include "FakeQuestions.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

// Loads pictures through the menu, key presses, a file drop or the Open Graph button, then
// compares the document, calibration step, edit text and screen pixels with what was there before.
// A test that expects nothing to change takes a State with Now(), runs the command under a
// ModalAnswerer that records and answers the boxes, and compares a second Now(). The answerer has
// to exist before the command, since a box opens inside that call. Pasted pictures start from
// TwoByTwo() and are checked against kTwoByTwo, its colours on white. The last test calls
// PictureFromImage directly, without windows.
class PasteGraphTest : public UiTest {
 protected:
  // The clipboard belongs to the application, not to the fixture, so a picture left on it would
  // still be there for the next test.
  void TearDown() override {
    QApplication::clipboard()->clear();
    UiTest::TearDown();
  }

  // File > Paste Graph, as chosen from the menu.
  void ChoosePaste() {
    // Menu items are matched by the command number in their data, so a changed caption does not
    // matter. trigger() runs the command before it returns, and callers can check results at once.
    for (QAction* item : main->findChild<QMenuBar*>()->actions().front()->menu()->actions())
      if (item->data().toInt() == res::ID_FILE_PASTE_GRAPH) return item->trigger();
    FAIL() << "no Paste Graph item";
  }

  // The state a paste or open that did not happen leaves as it was.
  struct State {
    std::string file;
    // Pasting the same image twice gives two different handles, so this catches a replacement that
    // comparing pixels would miss.
    PictureHandle handle;
    int step;
    std::string xmax;
    bool operator==(const State& o) const {
      return file == o.file && handle == o.handle && step == o.step && xmax == o.xmax;
    }
  };
  State Now() const {
    return {dlg.m_document.GetFileName(), dlg.m_document.GetPictureHandle(),
            dlg.m_calibration.m_nStep, Text(res::IDC_XMAX)};
  }

  // Opens the picture, sets the origin and types 7 as X maximum.
  void OpenAndStart() {
    // Loading a picture puts the step back to 1 and X maximum back to 100. Step 2 and the text 7
    // both differ from that, so a load that should not have happened shows up in State.
    Open(picture);
    Click(100, 300);
    Edit(res::IDC_XMAX)->setText("7");
    dlg.UpdateData(true);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(dlg.m_calibration.m_nStep, 2);
  }

  // The document's file name and the question's text use the platform's separators, while Qt paths
  // use forward slashes.
  std::string Native(const QString& path) const {
    return QDir::toNativeSeparators(path).toStdString();
  }
};

// A 2 x 2 image: opaque red, half-transparent orange, transparent black, opaque blue.
QImage TwoByTwo() {
  QImage image(2, 2, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 255));
  image.setPixel(1, 0, qRgba(200, 100, 0, 128));
  // With alpha 0 the black must vanish: (0 * 0 + 255 * 255 + 127) / 255 = 255 in each channel.
  image.setPixel(0, 1, qRgba(0, 0, 0, 0));
  image.setPixel(1, 1, qRgba(0, 0, 255, 255));
  return image;
}

// TwoByTwo() laid on white: (c * a + 255 * (255 - a) + 127) / 255 for each channel.
const COLORREF kTwoByTwo[4] = {MakeColor(255, 0, 0), MakeColor(227, 177, 127),
                               MakeColor(255, 255, 255), MakeColor(0, 0, 255)};

// Copies the colours row by row from the top left, so that whole pictures compare with one
// EXPECT_EQ.
std::vector<COLORREF> PixelsOf(const PixelSurface& s) {
  return std::vector<COLORREF>(s.Data(), s.Data() + s.PixelCount());
}

TEST_F(PasteGraphTest, ALargePictureOpensOnlyAfterAYes) {
  OpenAndStart();
  const State before = Now();
  const QString large = WritePicture("large.bmp", 300, 200, kOtherColour);
  // The picture takes 300 * 200 * 4 = 240000 bytes, or 234.4 KiB, one byte over this limit. The
  // question comes only when the size exceeds the limit.
  dlg.largePictureBytes = 300 * 200 * 4 - 1;
  const std::string question = "Open Graph|\"" + Native(large) +
                               "\" holds a 300 x 200 picture, which takes 234.4 KiB of memory. "
                               "Open it?";
  {
    ModalAnswerer answers({large});
    answers.answerNo = true;
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
    ASSERT_EQ(answers.Messages(), std::vector<std::string>{question});
    // Entry 0 is the file dialog, so the question is entry 1.
    EXPECT_EQ(answers.Seen()[1].owner, "Plotmeter");
  }
  EXPECT_TRUE(Now() == before) << "No changes nothing";
  EXPECT_EQ(Pixel(300, 200), kPictureColour);
  {
    ModalAnswerer answers;
    answers.answerNo = true;
    ASSERT_TRUE(SendFileDrop(graph, {large}));
    EXPECT_EQ(answers.Messages(), std::vector<std::string>{question}) << "a drop asks too";
  }
  EXPECT_TRUE(Now() == before);
  {
    ModalAnswerer answers({large});
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
    EXPECT_EQ(answers.Messages(), std::vector<std::string>{question});
  }
  EXPECT_EQ(dlg.m_document.GetFileName(), Native(large));
  EXPECT_EQ(Pixel(300, 200), kOtherColour);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
  EXPECT_EQ(Text(res::IDC_XMAX), "100");

  dlg.largePictureBytes = 300 * 200 * 4;  // at the threshold: no question
  ModalAnswerer answers({picture});
  QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
  // The one window counted is the file dialog; a question would make it 2.
  EXPECT_EQ(answers.Count(), 1u);
  EXPECT_EQ(Pixel(300, 200), kPictureColour);
}

TEST_F(PasteGraphTest, ThePastedPictureIsTheCurrentOneAsIfOpened) {
  OpenAndStart();
  QApplication::clipboard()->setImage(TwoByTwo());
  {
    ModalAnswerer answers;
    ChoosePaste();
    EXPECT_EQ(answers.Count(), 0u);
  }
  EXPECT_EQ(PixelsOf(dlg.m_document.GetPicture()), std::vector<COLORREF>(kTwoByTwo, kTwoByTwo + 4));
  EXPECT_EQ(dlg.m_document.GetPictureBitsPerPixel(), 32);
  EXPECT_EQ(dlg.m_document.GetFileName(), "") << "no file behind it";
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
  EXPECT_EQ(Text(res::IDC_XMAX), "100");
  EXPECT_EQ(Prompts()[0], "Click on origin.");
  // Stretched over the 580 x 430 plot area: a quadrant a pixel.
  EXPECT_EQ(Pixel(100, 100), kTwoByTwo[0]);
  // Client x 500 gives source column (500 - 10) * 2 / 580 = 1, and y 100 gives row (100 - 10) * 2
  // / 430 = 0, the orange pixel.
  EXPECT_EQ(Pixel(500, 100), kTwoByTwo[1]);
  EXPECT_EQ(Pixel(100, 400), kTwoByTwo[2]);
  EXPECT_EQ(Pixel(500, 400), kTwoByTwo[3]);
  Calibrate();
  EXPECT_EQ(dlg.m_calibration.m_nStep, 4) << "it calibrates as an opened picture does";
}

TEST_F(PasteGraphTest, PngDataIsReadAsAPngFileIs) {
  QImage image = TwoByTwo();
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(image.save(&buffer, "PNG"));
  auto* mime = new QMimeData;
  mime->setData("image/png", png);
  QApplication::clipboard()->setMimeData(mime);
  ChoosePaste();
  EXPECT_EQ(PixelsOf(dlg.m_document.GetPicture()), std::vector<COLORREF>(kTwoByTwo, kTwoByTwo + 4));
  EXPECT_EQ(dlg.m_document.GetPictureBitsPerPixel(), 32) << "the PNG's own depth: RGBA 8";
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);

  // Damaged PNG data is told, and changes nothing.
  const State before = Now();
  // A PNG has 8 signature bytes, then 4 of length, 4 of type and 13 of header data, so the CRC
  // fills bytes 29 to 32. One flipped bit there leaves the pixel data whole but the check failing.
  png[30] = static_cast<char>(png[30] ^ 0x40);  // the header's CRC
  // The clipboard took ownership of the first object and deletes it when replaced, so a new one is
  // needed.
  mime = new QMimeData;
  mime->setData("image/png", png);
  QApplication::clipboard()->setMimeData(mime);
  ModalAnswerer answers;
  ChoosePaste();
  EXPECT_EQ(answers.Messages(),
            std::vector<std::string>{"Paste Graph|The picture on the clipboard is damaged."});
  EXPECT_TRUE(Now() == before);
}

TEST_F(PasteGraphTest, AClipboardWithoutAPictureSaysSoAndChangesNothing) {
  OpenAndStart();
  const State before = Now();
  for (bool text : {true, false}) {
    SCOPED_TRACE(text ? "text" : "empty");
    // Text that names a picture file is still only text: the paste does not try to open it.
    if (text)
      QApplication::clipboard()->setText("chart.png");
    else
      QApplication::clipboard()->clear();
    ModalAnswerer answers;
    ChoosePaste();
    EXPECT_EQ(answers.Messages(),
              std::vector<std::string>{"Paste Graph|The clipboard holds no picture."});
    EXPECT_EQ(answers.Seen()[0].owner, "Plotmeter");
    EXPECT_TRUE(Now() == before);
    EXPECT_EQ(Pixel(300, 200), kPictureColour);
  }
}

TEST_F(PasteGraphTest, CtrlVPastesInEitherWindowAndPastesTextInAnAxisEdit) {
  QApplication::clipboard()->setImage(TwoByTwo());
  // A button has no use for Ctrl+V itself, so the key reaches the window's paste command, unlike
  // in the edit below.
  Button(res::IDC_EXIT)->setFocus();
  QTest::keyClick(Button(res::IDC_EXIT), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
  const PictureHandle first = dlg.m_document.GetPictureHandle();
  EXPECT_NE(first, kNoPicture);

  Activate(graph);
  QTest::keyClick(graph, Qt::Key_V, Qt::ControlModifier);
  EXPECT_NE(dlg.m_document.GetPictureHandle(), first) << "pasted again from the graph window";
  EXPECT_EQ(PixelsOf(dlg.m_document.GetPicture()), std::vector<COLORREF>(kTwoByTwo, kTwoByTwo + 4));
  // This text serves twice: the graph window finds no picture in it, and the axis edit pastes it
  // further down.
  QApplication::clipboard()->setText("12");
  {
    ModalAnswerer answers;
    QTest::keyClick(graph, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Seen()[0].owner, "Graph") << "the box is the graph window's";
  }

  Activate(main);
  QLineEdit* xmax = Edit(res::IDC_XMAX);
  xmax->setFocus();
  // With everything selected the paste replaces the old text, so the result is exactly 12.
  xmax->selectAll();
  const PictureHandle shown = dlg.m_document.GetPictureHandle();
  ModalAnswerer answers;
  QTest::keyClick(xmax, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(xmax->text(), "12") << "the edit's own paste";
  // Had the window's paste command run as well, it would have reported that the clipboard holds no
  // picture.
  EXPECT_EQ(answers.Count(), 0u);
  EXPECT_EQ(dlg.m_document.GetPictureHandle(), shown);
}

TEST_F(PasteGraphTest, APasteAsksAboutThePointsFirstThenAboutALargePicture) {
  Open(picture);
  Calibrate();
  dlg.OnGraphPoints();
  // The points window must be on screen before the Ctrl+click below adds a point to its list.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.m_dlgPoints.GetSafeHwnd(), test::kWindowSystemWait));
  QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(250, 175));
  ASSERT_EQ(dlg.m_points.List().Size(), 1u);
  QApplication::clipboard()->setImage(TwoByTwo());
  // The picture's pixels are 16 bytes; the document keeps a second copy for Restore Graph.
  dlg.largePictureBytes = 31;
  const std::string discard = ExecutableBaseName().toStdString() + "|Discard 1 point?";
  const std::string large =
      "Paste Graph|The clipboard holds a 2 x 2 picture, which takes 32 bytes of memory. Paste it?";
  const State before = Now();
  {
    ModalAnswerer answers;
    answers.answerNo = true;
    ChoosePaste();
    // No to the points ends the paste, so the question about size is never reached.
    EXPECT_EQ(answers.Messages(), std::vector<std::string>{discard});
  }
  {
    ModalAnswerer answers;  // Yes to the points, No to the picture
    // Count() already includes the box being answered: at the first it is 1 and the answer is Yes,
    // at the second it is 2 and the answer turns to No.
    answers.onMessage = [&answers] { answers.answerNo = answers.Count() == 2; };
    ChoosePaste();
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(answers.Messages(), (std::vector<std::string>{discard, large}));
  }
  EXPECT_TRUE(Now() == before);
  // The points are dropped only once the picture is really replaced, not at the Yes to discarding
  // them.
  EXPECT_EQ(dlg.m_points.List().Size(), 1u) << "nothing changed, so the points stay";
  {
    ModalAnswerer answers;
    ChoosePaste();
    EXPECT_EQ(answers.Messages(), (std::vector<std::string>{discard, large}));
  }
  EXPECT_EQ(dlg.m_document.GetFileName(), "");
  EXPECT_TRUE(dlg.m_points.List().IsEmpty());
}

TEST(ClipboardPicture, ImagesOfEveryFormatBecomeColoursOnWhite) {
  const QImage argb = TwoByTwo();
  for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                QImage::Format_RGBA8888, QImage::Format_RGBA64}) {
    SCOPED_TRACE(format);
    testing::FakeQuestions none;
    const DecodedPicture picture = PictureFromImage(argb.convertToFormat(format), none);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    const std::vector<COLORREF> pixels = PixelsOf(picture.pixels);
    EXPECT_EQ(pixels[0], kTwoByTwo[0]);
    EXPECT_EQ(pixels[2], kTwoByTwo[2]);
    EXPECT_EQ(pixels[3], kTwoByTwo[3]);
    // Premultiplied formats keep alpha 128's colour to within a step.
    EXPECT_NEAR(static_cast<int>(pixels[1] & 0xFF), 227, 1);
    EXPECT_NEAR(static_cast<int>(pixels[1] >> 8 & 0xFF), 177, 1);
    // Blue is 0 in the source, so premultiplying loses nothing and the value is exact: (0 * 128 +
    // 255 * 127 + 127) / 255 = 127. Without a mask, this also requires the top byte to be 0.
    EXPECT_EQ(pixels[1] >> 16, 127u);
  }
  // QImage pads this 3-byte row to 4 bytes; the padding must not turn into a fourth colour.
  QImage grey(3, 1, QImage::Format_Grayscale8);
  grey.fill(90);
  testing::FakeQuestions none;
  const DecodedPicture picture = PictureFromImage(grey, none);
  EXPECT_EQ(PixelsOf(picture.pixels), std::vector<COLORREF>(3, MakeColor(90, 90, 90)));
  EXPECT_EQ(picture.bitsPerPixel, 8);
  // A null image is reported through the error field.
  EXPECT_EQ(PictureFromImage(QImage(), none).error, PictureError::NotAPicture);
}

}  // namespace
}  // namespace plotmeter::test
