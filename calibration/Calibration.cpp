#include "Calibration.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "NumberText.h"

namespace plotmeter {
namespace {

int Saturate(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<int>::min();
  constexpr std::int64_t hi = std::numeric_limits<int>::max();
  return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
}

// y reflected about the row oy: 2*oy - y. The same formula turns a stored y back into the
// client y it came from.
int Reflect(int oy, int y) { return Saturate(2 * std::int64_t{oy} - y); }

// Pixel difference a - b; exact, since it fits in an int64 and that in a double.
double Diff(int a, int b) { return static_cast<double>(std::int64_t{a} - b); }

}  // namespace

CCalibration::CCalibration() = default;
CCalibration::~CCalibration() = default;

bool CCalibration::ExchangeFields(IDataExchange& dx) {
  ExchangeGuard::Scope scope(m_exchange);
  if (!dx.Double(res::IDC_XMAX, m_dXMax)) return false;
  if (!dx.Double(res::IDC_XMIN, m_dXMin)) return false;
  dx.Text(res::IDC_X_VALUE, m_strXValue);
  if (!dx.Double(res::IDC_YMAX, m_dYMax)) return false;
  if (!dx.Double(res::IDC_YMIN, m_dYMin)) return false;
  dx.Text(res::IDC_Y_VALUE, m_strYValue);
  dx.Text(res::IDC_MESSAGE1, m_strMessage1);
  dx.Text(res::IDC_MESSAGE2, m_strMessage2);
  dx.Text(res::IDC_ORIGIN_X, m_strOriginX);
  dx.Text(res::IDC_ORIGIN_Y, m_strOriginY);
  dx.Text(res::IDC_XMAX_X, m_strXMaxX);
  dx.Text(res::IDC_XMAX_Y, m_strXMaxY);
  dx.Text(res::IDC_YMAX_X, m_strYMaxX);
  dx.Text(res::IDC_YMAX_Y, m_strYMaxY);
  dx.Text(res::IDC_CURRENT_X, m_strCurrentX);
  dx.Text(res::IDC_CURRENT_Y, m_strCurrentY);
  return true;
}

void CCalibration::SetOrigin(int x, int y) { m_ptOrigin = {x, y}; }

void CCalibration::SetXMaxPoint(int x, int y) { m_ptXMax = {x, Reflect(m_ptOrigin.y, y)}; }

void CCalibration::SetYMaxPoint(int x, int y) { m_ptYMax = {x, Reflect(m_ptOrigin.y, y)}; }

void CCalibration::ComputeAxisFrame() {
  const double ax = Diff(m_ptXMax.x, m_ptOrigin.x);
  const double ay = Diff(m_ptXMax.y, m_ptOrigin.y);
  const double bx = Diff(m_ptYMax.x, m_ptOrigin.x);
  const double by = Diff(m_ptYMax.y, m_ptOrigin.y);
  // The one-argument arctangent: an X axis pointing left gets the angle of its mirror image,
  // and the sign of its length carries the direction.
  const double q = ay / ax;
  const double theta = std::atan(q);
  m_dAxisAngle = theta;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  m_dXAxisLength = ax * c + ay * s;
  m_dYAxisLength = by * c - bx * s;
}

void CCalibration::MeasurePoint(int x, int y) {
  if (IsExchangeRunning()) return;
  const int stepBefore = m_nStep;
  UpdateData(true);
  if (m_nStep != stepBefore) return;

  m_ptCurrent = {x, Reflect(m_ptOrigin.y, y)};
  m_strCurrentX = FormatInt(m_ptCurrent.x);
  m_strCurrentY = FormatInt(m_ptCurrent.y);

  const double dx = Diff(m_ptCurrent.x, m_ptOrigin.x);
  const double dy = Diff(m_ptCurrent.y, m_ptOrigin.y);
  const double c = std::cos(m_dAxisAngle);
  const double s = std::sin(m_dAxisAngle);
  const double u = c * dx + s * dy;
  const double v = c * dy - s * dx;
  const double xValue = m_dXMin + (u / m_dXAxisLength) * (m_dXMax - m_dXMin);
  const double yValue = m_dYMin + (v / m_dYAxisLength) * (m_dYMax - m_dYMin);
  m_strXValue = FormatFixed2(xValue);
  m_strYValue = FormatFixed2(yValue);

  UpdateData(false);
}

Point CCalibration::GetOriginPoint() const { return m_ptOrigin; }

Point CCalibration::GetXMaxPoint() const { return {m_ptXMax.x, Reflect(m_ptOrigin.y, m_ptXMax.y)}; }

Point CCalibration::GetYMaxPoint() const { return {m_ptYMax.x, Reflect(m_ptOrigin.y, m_ptYMax.y)}; }

void CCalibration::UpdatePrompts() {
  switch (m_nStep) {
    case 1:
      UpdatePositionFields(false);
      m_strMessage1 = kTextClickOrigin;
      m_strMessage2.clear();
      break;
    case 2:
      UpdatePositionFields(true);
      m_strMessage1 = kTextClickXMax;
      m_strMessage2 = kTextResetOrigin;
      break;
    case 3:
      UpdatePositionFields(true);
      m_strMessage1 = kTextClickYMax;
      m_strMessage2 = kTextResetXMax;
      break;
    case 4:
      UpdatePositionFields(true);
      m_strMessage1 = m_strMessage1 == kTextSetPoint ? kTextReleasePoint : kTextSetPoint;
      m_strMessage2 = kTextResetYMax;
      break;
    default:  // step 0: no picture, the lines stay as they are
      break;
  }
  UpdateData(false);
}

void CCalibration::UpdatePositionFields(bool bShow) {
  if (bShow) {
    switch (m_nStep) {
      case 2:
        m_strOriginX = FormatInt(m_ptOrigin.x);
        m_strOriginY = FormatInt(m_ptOrigin.y);
        break;
      case 3:
        m_strXMaxX = FormatInt(m_ptXMax.x);
        m_strXMaxY = FormatInt(m_ptXMax.y);
        break;
      case 4:
        m_strYMaxX = FormatInt(m_ptYMax.x);
        m_strYMaxY = FormatInt(m_ptYMax.y);
        break;
      default:
        break;
    }
  } else if (m_nStep >= 1 && m_nStep <= 3) {
    // Each step keeps the read-outs of the points it has and clears the rest.
    if (m_nStep == 1) {
      m_strOriginX = kTextUnset;
      m_strOriginY = kTextUnset;
    }
    if (m_nStep <= 2) {
      m_strXMaxX = kTextUnset;
      m_strXMaxY = kTextUnset;
    }
    m_strYMaxX = kTextUnset;
    m_strYMaxY = kTextUnset;
    m_strCurrentX = kTextUnset;
    m_strCurrentY = kTextUnset;
    m_strXValue = kTextUnset;
    m_strYValue = kTextUnset;
  }
  UpdateData(false);
}

void CCalibration::OnKillFocusAxisValue() {
  if (IsExchangeRunning()) return;
  UpdateData(true);
  if (m_nStep == 4) MeasurePoint(m_ptCurrent.x, Reflect(m_ptOrigin.y, m_ptCurrent.y));
}

void CCalibration::Restart() {
  m_nStep = 1;
  UpdatePrompts();
}

void CCalibration::ResetAxisValues() {
  m_dXMin = 0.0;
  m_dXMax = 100.0;
  m_dYMin = 0.0;
  m_dYMax = 100.0;
}

}  // namespace plotmeter
