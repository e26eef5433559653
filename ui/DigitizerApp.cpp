#include "DigitizerApp.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <vector>

#include "CommandLine.h"

#include "DigitizerDlg.h"
#include "ManualWindow.h"
#include "Resources.h"

namespace plotmeter {

bool CDigitizerApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControlsStatic();
  QCoreApplication::setApplicationVersion(QString::fromLatin1(res::kVersion));
  // The windows name the desktop entry they belong to, so that docks and task bars show them
  // under its name and icon.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(res::kDesktopId));
  if (m_strHelpFilePath.empty())
    m_strHelpFilePath = FindManual(QCoreApplication::applicationDirPath().toStdString());
  std::vector<std::string> args;
  for (const QString& a : QCoreApplication::arguments()) args.push_back(a.toStdString());
  const QString startFile = QString::fromStdString(StartFile(args));
  {
    CDigitizerDlg dlg;
    if (!startFile.isEmpty())
      dlg.m_strStartFile =
          QDir::toNativeSeparators(QFileInfo(startFile).absoluteFilePath()).toStdString();
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;  // the object goes now, and the current picture with it
  }
  return false;
}

void CDigitizerApp::OnHelp() { OpenManual(m_pMainWnd, m_strHelpFilePath); }

}  // namespace plotmeter
