// The binding of the rotation core to pictures, the progress bar and the wait cursor: what
// CGraphDlg::RotateBitmap runs.
#pragma once

#include "Bitmap.h"
#include "CommonControls.h"
#include "RotateSurface.h"
#include "RotationKernel.h"

namespace plotmeter {

// Hands the core's progress to a dialog's progress bar: the range (the bar starting empty, not
// where the last rotation left it), showing it (painted at once), a position per row (painted
// at once when the filled length moves by a pixel, see CProgressCtrl) and hiding it. Does
// nothing while the bar has no window.
class CProgressBarReceiver final : public IRotationProgress {
 public:
  explicit CProgressBarReceiver(CProgressCtrl& bar) : m_bar(bar) {}
  void SetRange(int nLower, int nUpper) override {
    m_bar.SetRange32(nLower, nUpper);
    m_bar.SetPos(nLower);
  }
  void Show() override {
    m_bar.ShowWindow(SW_SHOW);
    m_bar.UpdateWindow();
  }
  void SetPos(int nPos) override { m_bar.SetPos(nPos); }
  void Hide() override { m_bar.ShowWindow(SW_HIDE); }

 private:
  CProgressCtrl& m_bar;
};

// A receiver that takes the calls and shows nothing.
class CNoProgress final : public IRotationProgress {
 public:
  void SetRange(int, int) override {}
  void Show() override {}
  void SetPos(int) override {}
  void Hide() override {}
};

// Turns picture hSrc by dRadians (positive anticlockwise on the screen) about its bottom-left
// corner onto crFill (COLORREF), under the wait cursor, reporting to `progress` as the core
// does (range, show, every row's position, hide). The core reads hSrc's pixels where they lie
// and writes straight into the new picture's, so the memory needed is the two pictures. The
// result is a new 32-bit picture, or null (nothing reported to `progress`) when hSrc is not a
// live picture or the rotated one cannot be made; *pStatus, when given, tells which.
// hSrc is neither changed nor destroyed.
HBITMAP RotateBitmapWithProgress(HBITMAP hSrc, double dRadians, COLORREF crFill,
                                 IRotationProgress& progress, RotateStatus* pStatus = nullptr);

}  // namespace plotmeter
