// PNG, JPEG, GIF and TIFF files through the windows, whatever their names: opened, shown,
// calibrated, measured, rotated and restored as bitmaps are.
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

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
        data + "/tiff/im-orient6.tif"}) {
    SCOPED_TRACE(file.toStdString());
    const PixelSurface expected = LoadPictureFile(file.toStdString()).pixels;
    ASSERT_FALSE(expected.IsNull());
    ASSERT_EQ(Open(file).size(), 1u) << "no message";
    EXPECT_TRUE(SamePixels(dlg.GetPicture(), expected)) << "at the file's own size";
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
      EXPECT_TRUE(SamePixels(dlg.GetPicture(), RotateSurface(expected, -(30 * kRadiansPerDegree),
                                                             CGraphDocument::kRotateFill, quiet)));
      EXPECT_EQ(dlg.m_nStep, 1);
      Click(100, 300);
      Press(rotate, res::IDC_RESTORE_GRAPH);
      EXPECT_TRUE(SamePixels(dlg.GetPicture(), expected)) << "the file's picture is back";
      EXPECT_EQ(dlg.m_nStep, 1);
    });
  }
}

TEST_F(PictureFormatsTest, TheOpenDialogOffersEveryPictureAndStartsOnTheLastNamesEntry) {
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
                                  "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff)",
                                  "All Files (*)"}));
  EXPECT_EQ(selected,
            (std::vector<QString>{"Bitmap Files (*.bmp)",
                                  "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff)",
                                  "Bitmap Files (*.bmp)"}));
}

}  // namespace
}  // namespace plotmeter::test
