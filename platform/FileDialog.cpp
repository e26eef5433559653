#include "FileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include "WinApp.h"
#include "Wnd.h"

namespace plotmeter {

std::string ToolkitNameFilters(const std::string& filter) {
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
  if (!part.empty()) parts.push_back(part);
  std::string out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    const std::string& description = parts[i];
    if (description.empty()) break;  // the "||" that ends the list
    std::string patterns = parts[i + 1];
    for (char& ch : patterns)
      if (ch == ';') ch = ' ';
    const std::string tail = "(" + patterns + ")";
    std::string entry = description;
    if (entry.size() < tail.size() ||
        entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
      entry += " " + tail;
    if (!out.empty()) out += ";;";
    out += entry;
  }
  return out;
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
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  QFileDialog dialog(owner ? owner->GetSafeHwnd() : nullptr);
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
  if (!filters.empty()) dialog.setNameFilter(QString::fromStdString(filters));
  if (!m_strFileName.empty()) {
    const QFileInfo info(QString::fromStdString(m_strFileName));
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  const QPointer<QWidget> active(QApplication::activeWindow());
  const int result = dialog.exec();
  ReactivateAfterModal(owner ? owner->GetSafeHwnd() : nullptr, active.data());
  if (result != QDialog::Accepted) return IDCANCEL;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return IDCANCEL;
  m_strPathName =
      QDir::toNativeSeparators(QFileInfo(files.front()).absoluteFilePath()).toStdString();
  return IDOK;
}

}  // namespace plotmeter
