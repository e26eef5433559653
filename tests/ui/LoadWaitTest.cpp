// While a picture is read in the decoder process: input given to the windows is dropped, before
// the box shows and after, so that nothing acts once the load is over; Esc in the box cancels
// the load, and the previous picture stays. The box's bar shows the rows the decoder has told.
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "DecoderClient.h"
#include "FakeQuestions.h"
#include "LoadWait.h"
#include "UiFixture.h"

namespace plotmeter {
namespace {

class LoadWaitTest : public test::UiTest {};

QProgressDialog* ShownBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(CLoadWait::kBoxName) && w->isVisible())
      return qobject_cast<QProgressDialog*>(w);
  return nullptr;
}

TEST_F(LoadWaitTest, InputDuringALoadDoesNotActAfterwardsAndEscCancelsIt) {
  ASSERT_EQ(Open(picture).size(), 1u);
  ASSERT_EQ(dlg.m_calibration.m_nStep, 1);
  const std::vector<std::string> readOuts = ReadOuts();

  // A file that keeps the decoder busy for seconds, and no question about its size.
  dlg.largePictureBytes = std::uint64_t{1} << 40;
  const std::string slow = PLOTMETER_TEST_DATA_DIR "/slow/grid-64x64.heic";
  bool clickedBeforeBox = false, clickedWithBox = false;
  QString describedAs;  // the main window's accessible description during the load
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!QApplication::overrideCursor()) return;  // the load has not begun
    describedAs = main->accessibleDescription();
    if (!clickedBeforeBox) {
      clickedBeforeBox = ShownBox() == nullptr;
      Click(100, 300);
      return;
    }
    QProgressDialog* box = ShownBox();
    if (!box) return;
    if (!clickedWithBox) {
      clickedWithBox = true;
      Click(400, 300);
    }
    // Esc as a user gives it: to the box once it is the active window.
    if (box->isActiveWindow()) QTest::keyClick(box, Qt::Key_Escape);
  });
  poll.start();
  dlg.OpenGraphFile(slow);
  poll.stop();

  EXPECT_TRUE(clickedBeforeBox);
  EXPECT_TRUE(clickedWithBox);
  EXPECT_EQ(dlg.m_document.GetLastLoadError(), PictureError::Cancelled);
  EXPECT_EQ(dlg.m_document.GetFileName(), picture.toStdString());
  EXPECT_EQ(dlg.m_document.GetPicture().Width(), 300);
  // Whatever was queued has been handled by now.
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.m_calibration.m_nStep, 1) << "a click given during the load set a point";
  EXPECT_EQ(ReadOuts(), readOuts);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Told to assistive technology too, while it lasts.
  EXPECT_EQ(describedAs, QLatin1String(CLoadWait::kBusyDescription));
  EXPECT_EQ(main->accessibleDescription(), QString());
}

#ifdef PLOTMETER_HOSTILE_DECODER
// A decoder that tells no rows keeps the bar busy; one that has told half of its rows shows a
// bar half full, whichever came first, its word or the box. The box's Cancel ends each load.
TEST_F(LoadWaitTest, TheBoxShowsTheRowsTheDecoderHasToldAndBusyUntilThen) {
  const struct {
    const char* decoder;
    int maximum, value;  // the bar's once the box shows; maximum 0: busy, no value
  } cases[] = {{"silent", 0, 0}, {"progress-half", 100, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decoder);
    testing::FakeQuestions questions;
    CLoadWait wait(QStringLiteral("Open Graph"), main);
    int maximum = -1, value = -1;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QProgressDialog* box = ShownBox();
      if (!box) return;
      maximum = box->maximum();
      value = box->value();
      if (maximum != c.maximum) return;  // the decoder's word may come after the box
      if (auto* cancel = box->findChild<QPushButton*>()) cancel->click();
    });
    poll.start();
    const DecodedPicture loaded = LoadFileInDecoder(
        picture.toStdString(), questions, wait, std::string(PLOTMETER_HOSTILE_DECODER) + c.decoder);
    poll.stop();
    EXPECT_EQ(loaded.error, PictureError::Cancelled);
    EXPECT_EQ(maximum, c.maximum);
    if (c.maximum > 0) {
      EXPECT_EQ(value, c.value);
    }
  }
}
#endif

}  // namespace
}  // namespace plotmeter
