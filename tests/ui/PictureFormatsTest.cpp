// PNG, JPEG, GIF, TIFF, WebP, HEIF and PDF files through the windows, whatever their names:
// opened, shown, calibrated, measured, rotated and restored as bitmaps are; a PDF's page and
// resolution asked in the page dialog.
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include "PdfReader.h"
#include "PictureFile.h"
#include "RotateSurface.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

struct QuietProgress final : IRotationProgress {
  void SetRange(int, int) override {}
  void Show() override {}
  void SetPos(int) override {}
  void Hide() override {}
};

bool SamePixels(const PixelSurface& a, const PixelSurface& b) {
  if (a.IsNull() || b.IsNull() || a.Width() != b.Width() || a.Height() != b.Height()) return false;
  return std::equal(a.Data(), a.Data() + a.PixelCount(), b.Data());
}

class PictureFormatsTest : public UiTest {
 protected:
  // Graph > Rotate; `body` acts on the open dialog, which is then closed.
  void RunRotateDialog(const std::function<void(CRotateDlg&)>& body) {
    CRotateDlg& rotate = dlg.m_dlgRotate;
    bool ran = false;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(rotate.IsWindow());
      ran = true;
      body(rotate);
      rotate.EndDialog(IDCANCEL);
    });
    dlg.OnCommand(res::ID_GRAPH_ROTATE, 0, false);
    EXPECT_TRUE(ran);
  }
  // Open Graph with `path`, and `answer` acting on the page dialog once it shows (it holds back
  // the main window alone, so it is no application-modal window for the answerer). Returns the
  // message boxes seen.
  std::vector<std::string> OpenDocument(const QString& path,
                                        const std::function<void(CPageDlg&)>& answer) {
    ModalAnswerer answers({path});
    bool answered = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (dlg.m_dlgPage.IsWindowVisible() && !answered) {
        answered = true;
        answer(dlg.m_dlgPage);
      }
    });
    poll.start();
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
    EXPECT_TRUE(answered);
    return answers.Messages();
  }
  static void Press(CRotateDlg& rotate, int id) {
    QWidget* w = rotate.GetDlgItem(id)->GetSafeHwnd();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
};

TEST_F(PictureFormatsTest, OtherFormatsOpenShowCalibrateRotateAndRestore) {
  const QString data = QStringLiteral(PLOTMETER_TEST_DATA_DIR);
  // The content decides the reader: a JPEG under a bitmap's name opens as well.
  const QString jpegAsBmp = dir.filePath("photo.bmp");
  ASSERT_TRUE(QFile::copy(data + "/jpeg/im-progressive.jpg", jpegAsBmp));
  // Files stored turned, with an Exif orientation: shown, calibrated and restored upright.
  for (const QString& file :
       {data + "/png/netpbm-rgb.png", data + "/png/im-interlaced.png",
        data + "/jpeg/im-baseline.jpg", jpegAsBmp, data + "/orientation/orient-6.jpg",
        data + "/orientation/orient-7.png", data + "/gif/im-interlaced.gif",
        data + "/tiff/im-orient6.tif", data + "/webp/cwebp-alpha.webp",
        data + "/webp/webpmux-offset.webp", data + "/heif/heif-enc.heic",
        data + "/heif/avifenc-irot1.avif"}) {
    SCOPED_TRACE(file.toStdString());
    const PixelSurface expected = LoadPictureFile(file.toStdString()).pixels;
    ASSERT_FALSE(expected.IsNull());
    ASSERT_EQ(Open(file).size(), 1u) << "no message";
    EXPECT_TRUE(SamePixels(dlg.m_document.GetPicture(), expected)) << "at the file's own size";
    // Shown stretched inside the 10-pixel margin: client (x, y) shows the source pixel
    // ((x - 10) * w / 580, (y - 10) * h / 430).
    for (const QPoint p : {QPoint(10, 10), QPoint(300, 200), QPoint(589, 439)})
      EXPECT_EQ(Pixel(p.x(), p.y()), expected.GetPixel((p.x() - 10) * expected.Width() / 580,
                                                       (p.y() - 10) * expected.Height() / 430))
          << p.x() << "," << p.y();

    Calibrate();
    Move(300, 200);  // the pointer may still be at the point of the last pass
    Move(250, 175);
    EXPECT_EQ(Text(res::IDC_X_VALUE), "50.00");
    EXPECT_EQ(Text(res::IDC_Y_VALUE), "50.00");

    RunRotateDialog([&](CRotateDlg& rotate) {
      qobject_cast<QLineEdit*>(rotate.GetDlgItem(res::IDC_ANGLE)->GetSafeHwnd())->setText("30");
      Press(rotate, res::IDC_CLOCKWISE);
      Press(rotate, res::IDC_ROTATE);
      QuietProgress quiet;
      EXPECT_TRUE(SamePixels(dlg.m_document.GetPicture(),
                             RotateSurfaceChecked(expected, -(30 * kRadiansPerDegree),
                                                  CGraphDocument::kRotateFill, quiet)
                                 .surface));
      EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
      Click(100, 300);
      Press(rotate, res::IDC_RESTORE_GRAPH);
      EXPECT_TRUE(SamePixels(dlg.m_document.GetPicture(), expected))
          << "the file's picture is back";
      EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
    });
  }
}

// Page 2 of 2 at 150 dots per inch, as the reader draws it with those answers.
class SecondPage final : public ILoadQuestions {
 public:
  bool AgreeToLargePicture(const PictureSize&) override { return false; }
  std::optional<PageChoice> ChoosePage(int) override { return PageChoice{2, 150}; }
};

TEST_F(PictureFormatsTest, APdfOpensAtTheChosenPageAndRestoresAtItWithoutAsking) {
  const QString pdf = QStringLiteral(PLOTMETER_TEST_DATA_DIR) + "/pdf/two-pages.pdf";
  SecondPage second;
  const PixelSurface expected = LoadPdfFile(pdf.toStdString(), second).pixels;
  ASSERT_EQ(expected.Width(), 418);
  ASSERT_EQ(Open(picture).size(), 1u);
  const PixelSurface bitmap = LoadPictureFile(picture.toStdString()).pixels;
  Click(100, 300);

  // Cancel in the page dialog: nothing changes.
  std::vector<std::string> shown;
  OpenDocument(pdf, [&](CPageDlg& page) {
    EXPECT_EQ(page.GetWindowText(), "Open Graph");
    for (int id : {res::IDC_PAGE, res::IDC_PAGE_COUNT, res::IDC_DOTS_PER_INCH})
      shown.push_back(page.GetDlgItem(id)->GetWindowText());
    QTest::mouseClick(page.GetDlgItem(IDCANCEL)->GetSafeHwnd(), Qt::LeftButton);
  });
  EXPECT_TRUE(SamePixels(dlg.m_document.GetPicture(), bitmap));
  EXPECT_EQ(dlg.m_document.GetFileName(), picture.toStdString());
  EXPECT_EQ(dlg.m_calibration.m_nStep, 2) << "the calibration goes on";

  // Page 3 is refused with a notice and the dialog stays; then page 2 at 150 dots per inch.
  const std::vector<std::string> notices = OpenDocument(pdf, [&](CPageDlg& page) {
    const auto type = [&page](int id, const char* text) {
      qobject_cast<QLineEdit*>(page.GetDlgItem(id)->GetSafeHwnd())->setText(text);
    };
    type(res::IDC_PAGE, "3");
    QTest::mouseClick(page.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
    EXPECT_TRUE(page.IsWindowVisible());
    type(res::IDC_PAGE, "2");
    type(res::IDC_DOTS_PER_INCH, "150");
    QTest::mouseClick(page.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
  });
  EXPECT_EQ(notices, std::vector<std::string>{ExecutableBaseName().toStdString() +
                                              "|Please enter a whole number from 1 to 2."});
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "of 2", "300"}));
  EXPECT_TRUE(SamePixels(dlg.m_document.GetPicture(), expected));
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
  for (const QPoint p : {QPoint(10, 10), QPoint(300, 200), QPoint(589, 439)})
    EXPECT_EQ(Pixel(p.x(), p.y()), expected.GetPixel((p.x() - 10) * expected.Width() / 580,
                                                     (p.y() - 10) * expected.Height() / 430))
        << p.x() << "," << p.y();

  // Rotated, then restored: the same page at the same resolution, and no dialog.
  bool asked = false;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!dlg.m_dlgPage.IsWindowVisible()) return;
    asked = true;
    dlg.m_dlgPage.EndDialog(IDCANCEL);
  });
  RunRotateDialog([&](CRotateDlg& rotate) {
    qobject_cast<QLineEdit*>(rotate.GetDlgItem(res::IDC_ANGLE)->GetSafeHwnd())->setText("30");
    Press(rotate, res::IDC_ROTATE);
    EXPECT_FALSE(SamePixels(dlg.m_document.GetPicture(), expected));
    watch.start();
    Press(rotate, res::IDC_RESTORE_GRAPH);
    watch.stop();
    EXPECT_TRUE(SamePixels(dlg.m_document.GetPicture(), expected)) << "page 2 at 150 dots per inch";
  });
  EXPECT_FALSE(asked);
}

TEST_F(PictureFormatsTest, TheOpenDialogStartsOnEveryPictureThenOnTheLastNamesEntry) {
  const QString png = QStringLiteral(PLOTMETER_TEST_DATA_DIR) + "/png/netpbm-rgb.png";
  std::vector<QString> selected;
  QStringList offered;
  for (const QString& file : {QString(), png, picture}) {
    if (!file.isEmpty()) Open(file);
    QTimer::singleShot(0, [&] {
      auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(fd, nullptr);
      offered = fd->nameFilters();
      selected.push_back(fd->selectedNameFilter());
      fd->reject();
    });
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
  }
  EXPECT_EQ(offered, (QStringList{"Bitmap Files (*.bmp)",
                                  "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff *.webp "
                                  "*.heic *.heif *.avif *.pdf)",
                                  "All Files (*)"}));
  const QString pictures =
      "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff *.webp *.heic *.heif *.avif *.pdf)";
  EXPECT_EQ(selected, (std::vector<QString>{pictures, pictures, "Bitmap Files (*.bmp)"}))
      << "every picture until a file has been opened, then the entry of its name";
}

}  // namespace
}  // namespace plotmeter::test
