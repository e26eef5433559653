/*
 * Finds the manual's first page on disk and shows it, in the desktop's browser when one accepts it
 * and otherwise in a text-browser window of the program. That window is kept in a static pointer,
 * so a second request reuses it.
 */
#include "ManualWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "Wnd.h"

namespace plotmeter {

std::string FindManual(const std::string& programDir) {
  const QDir dir(QString::fromStdString(programDir));
  // Tried in this order, so the installed page wins when both exist.
  for (const char* relative : {PLOTMETER_MANUAL_INSTALLED, PLOTMETER_MANUAL_BUILT}) {
    const QFileInfo page(dir.filePath(QString::fromLatin1(relative) + "/index.html"));
    if (page.isFile()) return QDir::cleanPath(page.absoluteFilePath()).toStdString();
  }
  return {};
}

QWidget* ShowManualWindow(QWidget* owner, const std::string& path) {
  static QPointer<QTextBrowser> window;
  // Closing deletes the window and so clears the QPointer, which makes the next call build a fresh
  // one; another owner also gets a new window, the old one being deleted first.
  if (!window || window->parentWidget() != owner) {
    delete window.data();
    window = new QTextBrowser(owner);
    window->setWindowFlags(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromLatin1(kCaptionHelp));
    window->setOpenExternalLinks(true);  // web links go to the desktop; the manual's own stay
    window->resize(760, 640);
  }
  window->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void OpenManual(CWnd* pOwner, const std::string& path) {
  const QFileInfo page(QString::fromStdString(path));
  if (path.empty() || !page.isFile()) {
    const std::string where = path.empty() ? "" : " (\"" + path + "\" is missing)";
    if (pOwner)
      pOwner->MessageBox("The manual is not installed" + where + ".", kCaptionHelp, MB_OK);
    return;
  }
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(page.absoluteFilePath()))) return;
  ShowManualWindow(pOwner ? pOwner->GetSafeHwnd() : nullptr, path);
}

}  // namespace plotmeter
