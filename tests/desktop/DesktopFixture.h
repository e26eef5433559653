// The program's windows as a desktop sees them: the main and graph windows of the UI fixture,
// and the About box and the rotate dialog caught inside their modal loops.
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

  // Runs `check` on each window of the program in turn: main, graph, About box, rotate dialog.
  void ForEachWindow(const std::function<void(QWidget*)>& check) {
    check(main);
    check(graph);
    InsideModal(
        "About Plotmeter", [&] { dlg.OnAbout(); }, check);
    Open(picture);  // the rotate dialog needs a picture
    InsideModal(
        "Rotate Graph", [&] { dlg.OnGraphRotate(); }, check);
  }
};

}  // namespace plotmeter::test
