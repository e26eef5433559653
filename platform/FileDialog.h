// The Open dialog: the toolkit's own file dialog (the same on every platform), run modally. It
// reads and writes no settings: what it remembers, such as the last folder, lasts only while the
// program runs.
#pragma once

#include <string>

#include "WinTypes.h"

namespace plotmeter {

class CWnd;

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog {
 public:
  // lpszDefExt: the extension added to a typed name that has none (with or without its dot).
  // lpszFileName: the initial name, a full path or empty. lpszFilter: "description|pattern|...|"
  // pairs, patterns separated by ';'; the dialog starts on the entry InitialFilterIndex picks
  // (m_nFilterIndex without an initial name).
  // Unless OFN_FILEMUSTEXIST (or OFN_PATHMUSTEXIST) is given, a typed name of a file that does not
  // exist is accepted. The owner is pParentWnd, else the application's main window.
  CFileDialog(bool bOpenFileDialog, const char* lpszDefExt, const std::string& lpszFileName,
              DWORD dwFlags, const char* lpszFilter, CWnd* pParentWnd = nullptr);

  // IDOK when a name was chosen, IDCANCEL otherwise.
  int DoModal();
  // The full path of the name chosen.
  std::string GetPathName() const { return m_strPathName; }

  // The entry of the filter list (from 0) the dialog starts on when it has no initial name.
  int m_nFilterIndex = 0;

 private:
  bool m_bOpen;
  std::string m_strDefExt;
  std::string m_strFileName;
  DWORD m_dwFlags;
  std::string m_strFilter;
  CWnd* m_pParentWnd;
  std::string m_strPathName;
};

// The filter list of the toolkit's dialog from "description|pattern|...|" pairs: each entry is
// its description, followed by its patterns in parentheses unless the description already ends
// with them.
std::string ToolkitNameFilters(const std::string& filter);

// The entry of the filter list that the dialog starts on for the initial name `fileName` (a path
// or empty): the first entry one of whose patterns matches its file name, ignoring case; the
// first entry when none matches; `noName` when the name is empty.
int InitialFilterIndex(const std::string& filter, const std::string& fileName, int noName = 0);

}  // namespace plotmeter
