#include "RotationBinding.h"

#include "DigitizerDlg.h"
#include "GraphDlg.h"
#include "WinApp.h"

namespace plotmeter {

namespace {
// The rotated picture is made in the display's format, whatever the source's depth was.
constexpr int kDisplayBitsPerPixel = 32;
}  // namespace

HBITMAP RotateBitmapWithProgress(HBITMAP hSrc, double dRadians, COLORREF crFill,
                                 IRotationProgress& progress, RotateStatus* pStatus) {
  CWaitCursor wait;
  const PixelSurface* src = GetBitmapPixels(hSrc);
  if (!src) {
    if (pStatus) *pStatus = RotateStatus::NullSource;
    return nullptr;
  }
  RotateResult result = RotateSurfaceChecked(*src, dRadians, crFill, progress);
  if (pStatus) *pStatus = result.status;
  if (result.status != RotateStatus::Ok) return nullptr;
  // The surface becomes the picture as it is: no copy.
  return CreateBitmapFromSurface(std::move(result.surface), kDisplayBitsPerPixel);
}

HBITMAP CGraphDlg::RotateBitmap(HBITMAP hSrc, double dRadians, COLORREF crFill,
                                RotateStatus* pStatus) {
  // The bar is the rotate dialog's, which exists while that dialog is open.
  CDigitizerDlg* owner = Owner();
  if (owner && owner->m_dlgRotate.m_ctlProgress.IsWindow()) {
    CProgressBarReceiver bar(owner->m_dlgRotate.m_ctlProgress);
    return RotateBitmapWithProgress(hSrc, dRadians, crFill, bar, pStatus);
  }
  CNoProgress none;
  return RotateBitmapWithProgress(hSrc, dRadians, crFill, none, pStatus);
}

}  // namespace plotmeter
