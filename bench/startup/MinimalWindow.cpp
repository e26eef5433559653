// The yardstick of the program's start-up: a Qt Widgets program that shows one empty window,
// built as the program is.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(400, 300);
  window.show();
  return app.exec();
}
