// Device contexts on a window's screen surface: lines, the stretch with its kept copy, repaints;
// the pictures they stretch; the client pixel under the pointer.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <memory>

#include "Dc.h"
#include "Dialog.h"
#include "GuiTest.h"
#include "Input.h"

namespace plotmeter {
namespace {

const DialogTemplate& CanvasTemplate() {
  static const DialogTemplate tpl{
      950, 0,       0, 100, 80, WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, "Canvas", "MS Sans Serif",
      8,   nullptr, {}};
  return tpl;
}

// Paints a picture stretched into (10, 10, w - 20, h - 20), counting its repaints.
class Canvas : public CDialog {
 public:
  Canvas() : CDialog(CanvasTemplate()) { UseScreenSurface(); }
  CBitmap* picture = nullptr;
  int paints = 0;
  void OnPaint() override {
    CPaintDC dc(this);
    ++paints;
    if (!picture) return;
    BITMAP bm;
    if (!picture->GetObject(&bm)) return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    mem.SelectObject(picture);
    CRect r;
    GetClientRect(&r);
    dc.StretchBlt(10, 10, r.Width() - 20, r.Height() - 20, &mem, 0, 0, bm.bmWidth, bm.bmHeight,
                  SRCCOPY);
  }
};

PixelSurface Pixels(int w, int h, COLORREF c) {
  PixelSurface s = PixelSurface::Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixel(x, y, c);
  return s;
}

// A picture of one colour, named by a handle of its own.
struct Picture {
  Picture(int w, int h, COLORREF c)
      : pixels(Pixels(w, h, c)), bmp(pixels, NewPictureHandle(), 24) {}
  PixelSurface pixels;
  CBitmap bmp;
};

class DcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(canvas.Create(nullptr));
    QWidget* w = canvas.GetSafeHwnd();
    w->resize(200, 150);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, test::kWindowSystemWait));
    canvas.UpdateWindow();
  }
  void TearDown() override {
    canvas.picture = nullptr;
    canvas.ShowWindow(SW_HIDE);
    EXPECT_EQ(test::VisibleTopLevelCount(), 0);
  }
  COLORREF Pixel(int x, int y) {
    CClientDC dc(&canvas);
    return dc.GetPixel(x, y);
  }
  void Repaint() {
    canvas.Invalidate();
    canvas.UpdateWindow();
  }
  // Identifies the kept stretched copy as it stands: a stretch computed anew writes it (and so
  // gives it a new key), a reused one only reads it.
  qint64 Stretched() const { return canvas.GetScreenSurface()->stretched.cacheKey(); }

  Canvas canvas;
};

TEST_F(DcTest, ADiagonalLineLeavesOutItsEndPointAndIsClipped) {
  CPen red(PS_SOLID, 1, 0x0000FF);
  {
    CClientDC dc(&canvas);
    CPen* old = dc.SelectObject(&red);
    dc.MoveTo(42, 42);
    dc.LineTo(58, 58);
    dc.MoveTo(58, 42);
    dc.LineTo(42, 58);
    dc.MoveTo(-5, 3);  // runs in from beyond the left edge
    dc.LineTo(5, 13);
    EXPECT_EQ(dc.SelectObject(old), &red);
  }
  std::set<std::pair<int, int>> drawn;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x)
      if (Pixel(x, y) == 0x0000FF) drawn.insert({x, y});
  std::set<std::pair<int, int>> want;
  for (int i = 0; i < 16; ++i) {
    want.insert({42 + i, 42 + i});
    want.insert({58 - i, 42 + i});
  }
  for (int i = 5; i < 10; ++i) want.insert({-5 + i, 3 + i});
  EXPECT_EQ(drawn, want);
  EXPECT_EQ(Pixel(-1, 0), CLR_INVALID);
  EXPECT_EQ(Pixel(200, 0), CLR_INVALID);
}

TEST_F(DcTest, ARepaintErasesAndRedrawsWhatOnPaintDraws) {
  Picture picture(40, 30, 0x123456);
  canvas.picture = &picture.bmp;
  {
    CClientDC dc(&canvas);
    dc.SetPixel(5, 5, 0x0000FF);    // in the margin: only the erase takes it away
    dc.SetPixel(50, 50, 0x00FF00);  // on the picture
  }
  const int before = canvas.paints;
  canvas.InvalidateRect(nullptr, true);
  EXPECT_EQ(canvas.paints, before) << "the repaint comes later, as an event";
  canvas.UpdateWindow();
  EXPECT_EQ(canvas.paints, before + 1);
  EXPECT_EQ(Pixel(50, 50), 0x123456u);
  EXPECT_EQ(Pixel(10, 10), 0x123456u);
  EXPECT_EQ(Pixel(189, 139), 0x123456u);
  EXPECT_NE(Pixel(190, 140), 0x123456u);
  EXPECT_NE(Pixel(9, 9), 0x123456u);
  EXPECT_NE(Pixel(5, 5), 0x0000FFu) << "erased";
  canvas.UpdateWindow();
  EXPECT_EQ(canvas.paints, before + 1) << "nothing pending, nothing painted";
  // A repaint that an event brings (not UpdateWindow) works the same.
  canvas.Invalidate();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return canvas.paints == before + 2; }, test::kWindowSystemWait));
}

TEST_F(DcTest, TheStretchedCopyIsKeptUntilThePictureOrTheSizeChanges) {
  Picture first(400, 300, 0x00FFFF);
  auto second = std::make_unique<Picture>(400, 300, 0xFF00FF);
  canvas.picture = &first.bmp;
  Repaint();
  const qint64 kept = Stretched();
  Repaint();
  EXPECT_EQ(Stretched(), kept) << "same picture, same size: the kept copy";
  EXPECT_EQ(Pixel(100, 100), 0x00FFFFu);
  canvas.picture = &second->bmp;
  Repaint();
  const qint64 ofSecond = Stretched();
  EXPECT_NE(ofSecond, kept);
  EXPECT_EQ(Pixel(100, 100), 0xFF00FFu);
  canvas.GetSafeHwnd()->resize(220, 150);
  Repaint();
  const qint64 resized = Stretched();
  EXPECT_NE(resized, ofSecond);
  // A new picture where the old one was freed must not be taken for it.
  second.reset();
  second = std::make_unique<Picture>(400, 300, 0x000080);
  canvas.picture = &second->bmp;
  Repaint();
  EXPECT_NE(Stretched(), resized);
  EXPECT_EQ(Pixel(100, 100), 0x000080u);
}

TEST_F(DcTest, NothingIsStretchedOntoATooSmallClientArea) {
  Picture picture(40, 30, 0x123456);
  canvas.picture = &picture.bmp;
  QWidget* w = canvas.GetSafeHwnd();
  w->setMinimumSize(1, 1);
  w->resize(20, 25);
  Repaint();
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_NE(Pixel(x, y), 0x123456u);
}

// At a fractional ratio the toolkit reports a pointer on device pixel d at d / ratio client
// pixels; its client pixel is the one whose device pixels hold d, so that a click and the
// magnifier's outline name the pixel the pointer is on.
TEST(PointerPixel, IsTheClientPixelWhoseDevicePixelsHoldThePointer) {
  for (const double ratio : {1.0, 1.25, 1.5}) {
    CScreenSurface surface;
    surface.ratio = ratio;
    for (int d = 0; d < 40; ++d) {
      SCOPED_TRACE("ratio " + std::to_string(ratio) + ", device pixel " + std::to_string(d));
      const CPoint p = ClientPixelAt(d / ratio, (d + 7) / ratio);
      EXPECT_LE(surface.ToDevice(p.x), d);
      EXPECT_GT(surface.ToDevice(p.x + 1), d);
      EXPECT_LE(surface.ToDevice(p.y), d + 7);
      EXPECT_GT(surface.ToDevice(p.y + 1), d + 7);
    }
  }
  EXPECT_EQ(ClientPixelAt(-0.25, -1.0), (CPoint{-1, -1})) << "left of and above the client area";
}

TEST(Bitmap, TellsTheSizeAndDepthOfThePictureItNames) {
  const PixelSurface pixels = Pixels(3, 2, 0);
  const CBitmap bmp(pixels, NewPictureHandle(), 24);
  BITMAP bm;
  ASSERT_EQ(bmp.GetObject(&bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  const PixelSurface none;
  EXPECT_EQ(CBitmap(none, NewPictureHandle(), 24).GetObject(&bm), 0);
  EXPECT_EQ(CBitmap(none, NewPictureHandle(), 24).GetSafeHandle(), kNoPicture);
  EXPECT_EQ(CBitmap().GetObject(&bm), 0);
}

}  // namespace
}  // namespace plotmeter
