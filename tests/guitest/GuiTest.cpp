#include "GuiTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace plotmeter::test {

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) m_app = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete m_app;
    m_app = nullptr;
  }

 private:
  QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

ModalAnswerer::ModalAnswerer(std::vector<QString> fileNames) : m_fileNames(std::move(fileNames)) {
  m_timer.setInterval(5);
  QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
  m_timer.start();
}

ModalAnswerer::~ModalAnswerer() {
  m_timer.stop();
  // A box left open would block the next test: close whatever is still up.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    ADD_FAILURE() << "a modal window was still open: " << modal->windowTitle().toStdString();
    modal->close();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    QCoreApplication::processEvents();
    if (QApplication::activeModalWidget() == modal) break;
  }
}

std::vector<std::string> ModalAnswerer::Messages() const {
  std::vector<std::string> out;
  for (const ModalSeen& s : m_seen)
    if (s.kind == "message") out.push_back((s.title + "|" + s.text).toStdString());
  return out;
}

void ModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return;
  for (const QPointer<QWidget>& done : m_answered)
    if (done == modal) return;
  m_answered.emplace_back(modal);
  ModalSeen seen;
  seen.title = modal->windowTitle();
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen.kind = "message";
    seen.text = box->text();
    seen.icon = box->icon();
    m_seen.push_back(seen);
    const auto buttons = box->buttons();
    if (!buttons.isEmpty())
      buttons.front()->click();
    else
      box->reject();
    return;
  }
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    seen.kind = "file";
    m_seen.push_back(seen);
    if (m_fileNames.empty()) {
      dialog->reject();
      return;
    }
    const QString name = m_fileNames.front();
    m_fileNames.erase(m_fileNames.begin());
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) {
      ADD_FAILURE() << "the file dialog has no name field";
      dialog->reject();
      return;
    }
    // As typed: the name replaces any file selected in the list. (Typing key by key would open
    // the completer's popup, which takes the Enter key.)
    dialog->selectFile(name);
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the file dialog did not take the name " << name.toStdString();
      dialog->reject();
    }
    return;
  }
  seen.kind = QString::fromLatin1(modal->metaObject()->className());
  m_seen.push_back(seen);
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->reject();
  else
    modal->close();
}

bool WriteBmp24(const QString& path, int width, int height,
                const std::function<std::uint32_t(int, int)>& pixel) {
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t imageBytes =
      static_cast<std::uint32_t>(rowBytes) * static_cast<std::uint32_t>(height);
  QByteArray out;
  auto put16 = [&](unsigned v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  out.append("BM");
  put32(14 + 40 + imageBytes);
  put32(0);
  put32(14 + 40);
  put32(40);
  put32(static_cast<std::uint32_t>(width));
  put32(static_cast<std::uint32_t>(height));  // rows from the bottom
  put16(1);
  put16(24);
  put32(0);
  put32(imageBytes);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pixel(x, y);
      out.append(static_cast<char>((c >> 16) & 0xFF));  // blue
      out.append(static_cast<char>((c >> 8) & 0xFF));   // green
      out.append(static_cast<char>(c & 0xFF));          // red
    }
    for (int pad = width * 3; pad < rowBytes; ++pad) out.append('\0');
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

int VisibleTopLevelCount() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) ++n;
  return n;
}

QString ExecutableBaseName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace plotmeter::test
