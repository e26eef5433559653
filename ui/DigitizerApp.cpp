#include "DigitizerApp.h"

#include <QGuiApplication>

#include "DigitizerDlg.h"
#include "Resources.h"

namespace plotmeter {

bool CDigitizerApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControlsStatic();
  QCoreApplication::setApplicationVersion(QString::fromLatin1(res::kVersion));
  // The windows name the desktop entry they belong to, so that docks and task bars show them
  // under its name and icon.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(res::kDesktopId));
  {
    CDigitizerDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;  // the object goes now, and the current picture with it
  }
  return false;
}

}  // namespace plotmeter
