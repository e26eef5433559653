#include "GuiTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace plotmeter::test {

namespace {

QTemporaryDir& Home() {
  static QTemporaryDir home;
  return home;
}

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A home and configuration, data and cache folders of the test program's own, before the
    // toolkit looks for any of them.
    ASSERT_TRUE(Home().isValid());
    qputenv("HOME", Home().path().toLocal8Bit());
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
      qunsetenv(var);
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
  if (const QWidget* owner = modal->parentWidget()) seen.owner = owner->window()->windowTitle();
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen.kind = "message";
    seen.text = box->text();
    seen.icon = box->icon();
    m_seen.push_back(seen);
    if (onMessage) onMessage();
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
    // the completer's popup, which takes the Enter key.) The dialog leaves the name field as it
    // is once the field has the focus, so the name is also put into the field itself.
    dialog->selectFile(name);
    edit->setText(name);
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

bool SendDrop(QWidget* window, const QMimeData& mime) {
  const QPointF at = QRectF(window->rect()).center();
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
  QCoreApplication::processEvents();
  return enter.isAccepted();
}

bool SendFileDrop(QWidget* window, const QStringList& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& path : paths) urls.push_back(QUrl::fromLocalFile(path));
  mime.setUrls(urls);
  return SendDrop(window, mime);
}

int VisibleTopLevelCount() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) ++n;
  return n;
}

QString HomeDir() { return Home().path(); }

QString ExecutableBaseName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace plotmeter::test
