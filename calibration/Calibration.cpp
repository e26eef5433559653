/*
 * Turns three clicked points and four axis values into a tilted axis frame, and reads chart values
 * off the picture with it. A step number decides which prompts and read-outs are shown, and text
 * moves between members and controls through one exchange walk, which also decides when the
 * observer hears of a change. The origin must be set before the two maximum points, since their y
 * is stored relative to it, and ComputeAxisFrame must follow all three before a measurement means
 * anything. Measuring reads the screen first, computes, then writes back, and it is refused while
 * another exchange is running.
 */
#include "Calibration.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "NumberText.h"

namespace plotmeter {
namespace {

// Clamps to the range of int. With oy = 0 and y = -2147483648 the reflection is 2147483648, one
// too many for an int, and comes back as 2147483647.
int Saturate(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<int>::min();
  constexpr std::int64_t hi = std::numeric_limits<int>::max();
  return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
}

// y reflected about the row oy: 2*oy - y. The same formula turns a stored y back into the
// client y it came from.
int Reflect(int oy, int y) { return Saturate(2 * std::int64_t{oy} - y); }

}  // namespace

// t is not limited to 0..1, so points beyond the ends of an axis are extrapolated. Halfway along,
// 0 to 100 gives 50 on a linear axis, while 1 to 100 gives 1 * 100^0.5 = 10 on a logarithmic one.
double AxisValue(double t, double vMin, double vMax, bool bLogarithmic) {
  if (bLogarithmic) return vMin * std::pow(vMax / vMin, t);
  return vMin + t * (vMax - vMin);
}

std::string FormatAxisValue(double value, bool bLogarithmic) {
  return bLogarithmic ? FormatSignificant4(value) : FormatFixed2(value);
}

// Rotates the offset into the frame: u runs along the X axis and v at right angles to it. For an X
// maximum at (3, 4), c = 0.6 and s = 0.8, so that point has u = 5 and v = 0; divided by the length
// 5 it lies at fraction 1 and reads xMax.
void AxisMapping::Values(double dx, double dy, double& x, double& y) const {
  const double c = std::cos(axisAngle);
  const double s = std::sin(axisAngle);
  const double u = c * dx + s * dy;
  const double v = c * dy - s * dx;
  x = AxisValue(u / xAxisLength, xMin, xMax, logX);
  y = AxisValue(v / yAxisLength, yMin, yMax, logY);
}

void AxisMapping::ValuesAt(PicturePosition p, double& xValue, double& yValue) const {
  Values(p.x - origin.x, origin.y - p.y, xValue, yValue);
}

namespace {
// NaN never equals itself, so with a plain == a mapping with a NaN angle or length would differ
// even from its own copy.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
}  // namespace

bool AxisMapping::operator==(const AxisMapping& o) const {
  return origin.x == o.origin.x && origin.y == o.origin.y && Same(axisAngle, o.axisAngle) &&
         Same(xAxisLength, o.xAxisLength) && Same(yAxisLength, o.yAxisLength) &&
         Same(xMin, o.xMin) && Same(xMax, o.xMax) && Same(yMin, o.yMin) && Same(yMax, o.yMax) &&
         logX == o.logX && logY == o.logY;
}

CCalibration::CCalibration() = default;
CCalibration::~CCalibration() = default;

bool CCalibration::ExchangeFields(IDataExchange& dx) {
  bool done = false;
  {
    // The inner block ends the guard before TellIfChanged, so an observer that measures or
    // switches an axis in its callback is not turned away as if the exchange were still running.
    ExchangeGuard::Scope scope(m_exchange);
    done = ExchangeMembers(dx);
  }
  TellIfChanged();
  return done;
}

// The rules are fixed from the axis kinds when the walk starts. A refusal leaves what was already
// exchanged in place and the later members untouched: if the Y maximum is refused, both X values
// have been taken but the Y minimum has not.
bool CCalibration::ExchangeMembers(IDataExchange& dx) {
  const AxisRule x = m_bLogX ? AxisRule::Positive : AxisRule::AnyNumber;
  const AxisRule y = m_bLogY ? AxisRule::Positive : AxisRule::AnyNumber;
  if (!dx.Double(res::IDC_XMAX, m_dXMax, x)) return false;
  if (!dx.Double(res::IDC_XMIN, m_dXMin, x)) return false;
  dx.Text(res::IDC_X_VALUE, m_strXValue);
  if (!dx.Double(res::IDC_YMAX, m_dYMax, y)) return false;
  if (!dx.Double(res::IDC_YMIN, m_dYMin, y)) return false;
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

void CCalibration::SetObserver(ICalibrationObserver* observer) {
  m_pObserver = observer;
  m_bTold = false;
}

bool CCalibration::Observed::operator==(const Observed& o) const {
  // Axis values compared as bits: a NaN read again is no change.
  const double a[] = {xMin, xMax, yMin, yMax}, b[] = {o.xMin, o.xMax, o.yMin, o.yMax};
  return step == o.step && origin == o.origin && xMaxPoint == o.xMaxPoint &&
         yMaxPoint == o.yMaxPoint && std::memcmp(a, b, sizeof a) == 0 && logX == o.logX &&
         logY == o.logY && frame == o.frame;
}

// The initializers follow the declaration order of Observed; swapping two doubles would still
// compile. The frame is the current one rather than m_frame, so a moved or resized picture counts
// as a change before the axis frame is derived again.
CCalibration::Observed CCalibration::Observe() const {
  return {m_nStep, m_ptOrigin, m_ptXMax, m_ptYMax, m_dXMin,          m_dXMax,
          m_dYMin, m_dYMax,    m_bLogX,  m_bLogY,  GetPictureFrame()};
}

void CCalibration::TellIfChanged() {
  if (m_pObserver == nullptr || m_nDeferred > 0) return;
  const Observed now = Observe();
  if (m_bTold && m_told == now) return;
  // Recorded before the call, so an exchange started by the observer finds the state already told
  // and does not notify it again.
  m_told = now;
  m_bTold = true;
  m_pObserver->OnCalibrationChanged();
}

// Leaves the stored maximum points alone, although they are reflected about the origin's row. With
// the origin at y = 300, a click at y = 100 is stored as 500 and read back as 100; after moving
// the origin to 320 it would read back as 140.
void CCalibration::SetOrigin(int x, int y) { m_ptOrigin = {x, y}; }

void CCalibration::SetXMaxPoint(int x, int y) { m_ptXMax = {x, Reflect(m_ptOrigin.y, y)}; }

void CCalibration::SetYMaxPoint(int x, int y) { m_ptYMax = {x, Reflect(m_ptOrigin.y, y)}; }

void CCalibration::ComputeAxisFrame() {
  m_frame = GetPictureFrame();
  const PicturePosition o = ClientToPicture(m_frame, m_ptOrigin);
  const PicturePosition a = ClientToPicture(m_frame, GetXMaxPoint());
  const PicturePosition b = ClientToPicture(m_frame, GetYMaxPoint());
  // Differences with y upward, as the reflected points have it.
  const double ax = a.x - o.x;
  const double ay = o.y - a.y;
  const double bx = b.x - o.x;
  const double by = o.y - b.y;
  // The one-argument arctangent: an X axis pointing left gets the angle of its mirror image,
  // and the sign of its length carries the direction.
  const double q = ay / ax;
  const double theta = std::atan(q);
  m_dAxisAngle = theta;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  // For an X axis pointing left, ax = -100 and ay = 0 give an angle of zero and a length of -100;
  // a point at dx = -50 then has the fraction -50 / -100 = 0.5, as it should.
  m_dXAxisLength = ax * c + ay * s;
  // The same projection as v in AxisMapping::Values, so the Y maximum point lands at fraction 1.
  // Its offset along the X axis does not count.
  m_dYAxisLength = by * c - bx * s;
}

void CCalibration::MeasurePoint(int x, int y) { Measure(Point{x, y}); }

void CCalibration::MeasureCurrentPointAgain() {
  if (m_bPointMeasured)
    Measure(Point{m_ptCurrent.x, Reflect(m_ptOrigin.y, m_ptCurrent.y)});
  else
    Measure(std::nullopt);
}

void CCalibration::Measure(std::optional<Point> client) {
  if (IsExchangeRunning()) return;
  const int stepBefore = m_nStep;
  UpdateData(true);
  if (m_nStep != stepBefore) return;

  // The results are set only after the read above, which fills the read-out members from the
  // controls too and would overwrite them.
  if (client) {
    m_ptCurrent = {client->x, Reflect(m_ptOrigin.y, client->y)};
    m_bPointMeasured = true;
    m_strCurrentX = FormatInt(m_ptCurrent.x);
    m_strCurrentY = FormatInt(m_ptCurrent.y);

    double xValue = 0.0, yValue = 0.0;
    // Uses the frame saved by ComputeAxisFrame, as GetAxisMapping does for the origin, so point,
    // origin and lengths share one scale.
    GetAxisMapping().ValuesAt(ClientToPicture(m_frame, *client), xValue, yValue);
    m_strXValue = FormatAxisValue(xValue, m_bLogX);
    m_strYValue = FormatAxisValue(yValue, m_bLogY);
  }

  UpdateData(false);
}

AxisMapping CCalibration::GetAxisMapping() const {
  AxisMapping m;
  m.origin = ClientToPicture(m_frame, m_ptOrigin);
  m.axisAngle = m_dAxisAngle;
  m.xAxisLength = m_dXAxisLength;
  m.yAxisLength = m_dYAxisLength;
  m.xMin = m_dXMin;
  m.xMax = m_dXMax;
  m.yMin = m_dYMin;
  m.yMax = m_dYMax;
  m.logX = m_bLogX;
  m.logY = m_bLogY;
  return m;
}

void ProposeLogarithmicRange(double& vMin, double& vMax) {
  const bool minOk = vMin > 0.0, maxOk = vMax > 0.0;  // false for NaN too
  if (!minOk && !maxOk) {
    vMin = 1.0;
    vMax = 100.0;
  } else if (!minOk) {
    // Dividing a tiny maximum by 100 can underflow to 0, which a logarithmic axis cannot take; the
    // maximum itself then serves as minimum. Normally 0 and 50 become 0.5 and 50.
    vMin = vMax / 100.0 > 0.0 ? vMax / 100.0 : vMax;
  } else if (!maxOk) {
    // A minimum of 5 gives 500; where the product would overflow to infinity, the minimum is used
    // for both ends.
    vMax = std::isfinite(vMin * 100.0) ? vMin * 100.0 : vMin;
  }
}

bool CCalibration::SetLogarithmicAxis(bool bXAxis, bool bLogarithmic) {
  if (IsExchangeRunning()) return false;
  ChangeScope change(*this);  // the axis's kind is told once, with the values it took
  bool& flag = bXAxis ? m_bLogX : m_bLogY;
  if (flag == bLogarithmic) return true;
  flag = bLogarithmic;
  bool taken = true;
  if (bLogarithmic) {
    // Read under the new rule: a text of this axis that is not greater than 0 gets its notice.
    UpdateData(true);
    double& vMin = bXAxis ? m_dXMin : m_dYMin;
    double& vMax = bXAxis ? m_dXMax : m_dYMax;
    if (!(vMin > 0.0 && vMax > 0.0)) {
      // The axis turns logarithmic all the same, and the values it cannot take give way to ones
      // it can, shown in their edits for the user to correct. The other texts on the screen are
      // read first (as any number), so that writing the values back loses none of them.
      flag = false;
      // ExchangeMembers picks its rule from the flag, so while it is down a minimum of 0 no longer
      // stops the walk before the remaining controls. The ChangeScope keeps this passing linear
      // state from the observer.
      UpdateData(true);
      flag = true;
      ProposeLogarithmicRange(vMin, vMax);
      UpdateData(false);
      taken = false;
    }
  }
  if (m_nStep == 4)
    MeasureCurrentPointAgain();
  else
    UpdateData(false);
  return taken;
}

Point CCalibration::GetOriginPoint() const { return m_ptOrigin; }

Point CCalibration::GetXMaxPoint() const { return {m_ptXMax.x, Reflect(m_ptOrigin.y, m_ptXMax.y)}; }

Point CCalibration::GetYMaxPoint() const { return {m_ptYMax.x, Reflect(m_ptOrigin.y, m_ptYMax.y)}; }

void CCalibration::UpdatePrompts() {
  if (m_nStep >= 1 && m_nStep <= 3) m_measuring = Measuring::Off;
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
      // Off and Frozen both lead to Live, and Live leads to Frozen. The flip has to precede the
      // prompt, which is chosen from the new sub-state.
      m_measuring = m_measuring == Measuring::Live ? Measuring::Frozen : Measuring::Live;
      m_strMessage1 = MeasuringPrompt(m_measuring);
      m_strMessage2 = kTextResetYMax;
      break;
    default:  // step 0: no picture, the lines stay as they are
      break;
  }
  // UpdatePositionFields has already run an exchange, but before the prompts were set; this one
  // puts them on the screen.
  UpdateData(false);
}

void CCalibration::UpdatePositionFields(bool bShow) {
  // Fills just the point set in the step before and clears nothing, so going back a step needs a
  // call with false to blank the later read-outs.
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
    // The conditions build on each other: step 1 clears everything, step 2 keeps the origin, and
    // step 3 keeps the origin and the X maximum.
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
    // Without this, MeasureCurrentPointAgain could bring back a point from the previous
    // calibration once step 4 is reached again.
    m_bPointMeasured = false;
  }
  UpdateData(false);
}

void CCalibration::OnKillFocusAxisValue() {
  if (IsExchangeRunning()) return;
  UpdateData(true);
  if (m_nStep == 4) MeasureCurrentPointAgain();
}

void CCalibration::Restart() {
  m_nStep = 1;
  UpdatePrompts();
}

// Changes the members only. Until an UpdateData(false) shows them, a read from the screen would
// replace them with the old texts.
void CCalibration::ResetAxisValues() {
  m_dXMin = m_dYMin = 0.0;
  m_dXMax = m_dYMax = 100.0;
  if (m_bLogX) ProposeLogarithmicRange(m_dXMin, m_dXMax);
  if (m_bLogY) ProposeLogarithmicRange(m_dYMin, m_dYMax);
}

}  // namespace plotmeter
