/*
 * Runs the toolkit's file dialog modally from Windows-style arguments and keeps the chosen path.
 * ParseFilter is the common step: ToolkitNameFilters and InitialFilterIndex both walk its entries
 * in order, so an index from one addresses the list built by the other. DoModal redirects the
 * settings before it creates the dialog, installs the filters before it selects one, and stores a
 * path only after acceptance.
 */
#include "FileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <vector>

#include "WinApp.h"
#include "Wnd.h"

namespace plotmeter {

namespace {

struct FilterEntry {
  std::string description;
  std::vector<std::string> patterns;
};

// The entries of "description|pattern|...||", up to the empty description that ends the list.
std::vector<FilterEntry> ParseFilter(const std::string& filter) {
  // "Text|*.txt;*.dat|All|*.*||" splits into five parts, the last one empty, and so yields two
  // entries, the first with two patterns.
  std::vector<std::string> parts;
  std::string part;
  for (char ch : filter) {
    if (ch == '|') {
      parts.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  // Text after the last bar still counts as a part, so a list without its closing bars keeps its
  // last pattern.
  if (!part.empty()) parts.push_back(part);
  std::vector<FilterEntry> entries;
  // Parts are taken in pairs. A description with no part after it is dropped, and writing i + 1 on
  // the left avoids an unsigned wrap when there are no parts.
  for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
    FilterEntry entry{parts[i], {}};
    std::string pattern;
    // The added semicolon flushes the last pattern through the same branch as the others; empty
    // patterns between semicolons are skipped.
    for (char ch : parts[i + 1] + ';') {
      if (ch != ';') {
        pattern += ch;
      } else if (!pattern.empty()) {
        entry.patterns.push_back(pattern);
        pattern.clear();
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The toolkit's file dialog reads its history, last folder, view and sidebar from the toolkit's
// shared settings file (QtProject.conf in the user's configuration folder) when it opens, and
// writes them back when it goes. The program keeps nothing between runs: the toolkit looks for
// its settings in a folder that cannot exist, so that none are read and none are written.
void KeepNoToolkitSettings() {
#if defined(Q_OS_UNIX)
  // The static initializer runs once per process. QSettings::setPath affects only settings objects
  // created afterwards, so this has to come before the file dialog is constructed.
  static const bool done = [] {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
      for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
        QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
    return true;
  }();
  (void)done;
#endif
}

}  // namespace

std::string ToolkitNameFilters(const std::string& filter) {
  std::string out;
  for (const FilterEntry& e : ParseFilter(filter)) {
    std::string patterns;
    for (const std::string& p : e.patterns) patterns += (patterns.empty() ? "" : " ") + p;
    const std::string tail = "(" + patterns + ")";
    std::string entry = e.description;
    // The size test comes first because the subtraction in the compare would wrap for a
    // description shorter than the tail. With the pattern *.txt, "Text" becomes "Text (*.txt)",
    // while "Text (*.txt)" stays as it is.
    if (entry.size() < tail.size() ||
        entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
      entry += " " + tail;
    // Qt separates the entries of a filter string with two semicolons.
    if (!out.empty()) out += ";;";
    out += entry;
  }
  return out;
}

int InitialFilterIndex(const std::string& filter, const std::string& fileName, int noName) {
  const QString name = QFileInfo(QString::fromStdString(fileName)).fileName();
  // A path that ends in a separator has no file name either, and gets noName too.
  if (name.isEmpty()) return noName;
  const std::vector<FilterEntry> entries = ParseFilter(filter);
  // List order decides between several matches. The expression covers the whole name, so
  // "plot.txt" passes over "*.dat" and selects a following "*.txt" entry.
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (const std::string& p : entries[i].patterns)
      if (QRegularExpression(
              QRegularExpression::wildcardToRegularExpression(QString::fromStdString(p)),
              QRegularExpression::CaseInsensitiveOption)
              .match(name)
              .hasMatch())
        return static_cast<int>(i);
  return 0;
}

CFileDialog::CFileDialog(bool bOpenFileDialog, const char* lpszDefExt,
                         const std::string& lpszFileName, DWORD dwFlags, const char* lpszFilter,
                         CWnd* pParentWnd)
    : m_bOpen(bOpenFileDialog),
      m_strDefExt(lpszDefExt ? lpszDefExt : ""),
      m_strFileName(lpszFileName),
      m_dwFlags(dwFlags),
      m_strFilter(lpszFilter ? lpszFilter : ""),
      m_pParentWnd(pParentWnd) {}

int CFileDialog::DoModal() {
  // The main window may be missing as well; the dialog then opens without a parent.
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  KeepNoToolkitSettings();
  QFileDialog dialog(owner ? owner->GetSafeHwnd() : nullptr);
  // Set ahead of the other properties, as Qt asks for this option, since it decides which dialog
  // implementation they apply to.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(m_bOpen && (m_dwFlags & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST))
                         ? QFileDialog::ExistingFile
                         : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite,
                   m_bOpen || !(m_dwFlags & OFN_OVERWRITEPROMPT));
  dialog.setWindowModality(Qt::ApplicationModal);
  std::string ext = m_strDefExt;
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (!ext.empty()) dialog.setDefaultSuffix(QString::fromStdString(ext));
  const std::string filters = ToolkitNameFilters(m_strFilter);
  if (!filters.empty()) {
    dialog.setNameFilter(QString::fromStdString(filters));
    const QStringList offered = dialog.nameFilters();
    const int initial = InitialFilterIndex(m_strFilter, m_strFileName, m_nFilterIndex);
    // m_nFilterIndex is public and unchecked, so an index outside the list leaves the dialog on
    // its own choice.
    if (initial >= 0 && initial < offered.size()) dialog.selectNameFilter(offered[initial]);
  }
  if (!m_strFileName.empty()) {
    const QFileInfo info(QString::fromStdString(m_strFileName));
    // The folder is set first because selectFile gets a bare name, which the dialog looks up in
    // its current folder.
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  // exec() runs a nested event loop in which the active window can be destroyed; the QPointer then
  // yields null instead of a dangling pointer.
  const QPointer<QWidget> active(QApplication::activeWindow());
  const int result = dialog.exec();
  ReactivateAfterModal(owner ? owner->GetSafeHwnd() : nullptr, active.data());
  // Cancelling returns before the assignment, so GetPathName() keeps the value it had before the
  // call.
  if (result != QDialog::Accepted) return IDCANCEL;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return IDCANCEL;
  m_strPathName =
      QDir::toNativeSeparators(QFileInfo(files.front()).absoluteFilePath()).toStdString();
  return IDOK;
}

}  // namespace plotmeter
