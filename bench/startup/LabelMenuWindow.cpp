// The second yardstick of the program's start-up: a Qt Widgets program that shows one window with
// a menu bar and a label, built as the program is. Unlike the empty window it sets up fonts
// (fontconfig, the font database, a font file) and the accessibility bridge before its window
// shows, as every window with text does.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  QMenuBar bar(&window);
  bar.addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
  QLabel label(QStringLiteral("X minimum"), &window);
  label.move(10, bar.sizeHint().height() + 10);
  window.resize(400, 300);
  window.show();
  return app.exec();
}
