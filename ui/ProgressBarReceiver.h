// The rotation's progress on the rotate dialog's progress bar.
#pragma once

#include "CommonControls.h"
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

}  // namespace plotmeter
