// The toolkit's application for benchmarks of the windows: offscreen unless a platform is
// named, made before any window. Header-only, so that the Qt-free benchmarks need no Qt.
#pragma once

#include <QApplication>
#include <memory>

namespace plotmeter::bench {

struct OffscreenApp {
  OffscreenApp() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "plotmeter_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
  }
  std::unique_ptr<QApplication> app;
};

}  // namespace plotmeter::bench
