// The program's windows as a desktop sees them: the main and graph windows of the UI fixture,
// the About box and the rotate dialog caught inside their modal loops, the points window and the
// page dialog.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

#include "UiFixture.h"

namespace plotmeter::test {

class DesktopTest : public UiTest {
 protected:
  // Runs `check` on the window titled `title` that `open` shows modally, from inside its loop,
  // then closes it as the close box would.
  static void InsideModal(const QString& title, const std::function<void()>& open,
                          const std::function<void(QWidget*)>& check) {
    bool checked = false;
    QTimer::singleShot(0, [&] {
      QWidget* box = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) box = w;
      if (box) {
        check(box);
        checked = true;
        box->close();
      }
    });
    open();
    EXPECT_TRUE(checked) << title.toStdString() << " did not open";
  }

  // Runs `check` on each window of the program in turn: main, graph, About box, rotate dialog,
  // points window, and the page dialog that Open Graph shows for a PDF.
  void ForEachWindow(const std::function<void(QWidget*)>& check) {
    check(main);
    check(graph);
    InsideModal(
        "About Plotmeter", [&] { dlg.OnAbout(); }, check);
    Open(picture);  // the rotate dialog needs a picture
    InsideModal(
        "Rotate Graph", [&] { dlg.OnGraphRotate(); }, check);
    dlg.OnGraphPoints();
    check(dlg.m_dlgPoints.GetSafeHwnd());
    dlg.OnGraphPoints();
    // The page dialog holds back the main window alone: no application-modal box to wait for.
    ModalAnswerer answers({QStringLiteral(PLOTMETER_TEST_DATA_DIR) + "/pdf/two-pages.pdf"});
    bool checked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (checked || !dlg.m_dlgPage.IsWindowVisible()) return;
      checked = true;
      check(dlg.m_dlgPage.GetSafeHwnd());
      QTest::mouseClick(dlg.m_dlgPage.GetDlgItem(IDCANCEL)->GetSafeHwnd(), Qt::LeftButton);
    });
    poll.start();
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
    EXPECT_TRUE(checked) << "the page dialog did not open";
  }
};

}  // namespace plotmeter::test
