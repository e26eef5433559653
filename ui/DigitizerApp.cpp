#include "DigitizerApp.h"

#include <QCoreApplication>

#include "DigitizerDlg.h"
#include "Resources.h"

namespace plotmeter {

bool CDigitizerApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControlsStatic();
  QCoreApplication::setApplicationVersion(QString::fromLatin1(res::kVersion));
  {
    CDigitizerDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;  // the object goes now, and the current picture with it
  }
  return false;
}

}  // namespace plotmeter
