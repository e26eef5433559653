// The calibration and measurement state of the main window and the step machine that leads the
// user through it. The main window holds one (CMainCalibration), which supplies the field
// exchange by implementing UpdateData over ExchangeFields on the main window's controls; the
// graph window drives it. Standard library only: everything here runs and is tested without a
// window.
//
// Units: the points are graph-window client pixels (x right, y down) as the mouse events deliver
// them, and the read-outs show them so; m_ptXMax, m_ptYMax and m_ptCurrent hold y reflected about
// the origin's row (y' = 2*oy - y) so that stored and shown y grow upward. The geometry (the axis
// frame and every measurement) works on the picture positions of those points (PictureFrame.h),
// so that a picture stretched by different factors in x and y is measured as it was drawn: axes
// at right angles in the picture stay at right angles. Angles are radians. Integer arithmetic on
// coordinates is carried out without overflow: a reflected or difference value beyond the range
// of int (far outside any screen) saturates instead of wrapping.
#pragma once

#include <optional>
#include <string>

#include "DataExchange.h"
#include "PictureFrame.h"
#include "Point.h"

namespace plotmeter {

// Prompt lines. In step 4 the first line follows the measuring sub-state: kTextSetPoint while
// live, kTextReleasePoint while frozen (MeasuringPrompt).
inline constexpr const char* kTextClickOrigin = "Click on origin.";
inline constexpr const char* kTextClickXMax = "Click on X axis maximum.";
inline constexpr const char* kTextClickYMax = "Click on Y axis maximum.";
inline constexpr const char* kTextSetPoint = "Click to set point";
inline constexpr const char* kTextReleasePoint = "Click to release point";
inline constexpr const char* kTextResetOrigin = "Right click to reset origin.";
inline constexpr const char* kTextResetXMax = "Right click to reset X axis maximum.";
inline constexpr const char* kTextResetYMax = "Right click to reset Y axis maximum.";
// What a read-out shows while its point is not set.
inline constexpr const char* kTextUnset = "-";

// The sub-state of the measuring step (4): the point under the pointer is measured as it moves
// (Live), or the clicked point stays measured (Frozen). Off in steps 0 to 3.
enum class Measuring { Off, Live, Frozen };

// Line 1 of the prompts in step 4.
constexpr const char* MeasuringPrompt(Measuring m) {
  return m == Measuring::Live ? kTextSetPoint : kTextReleasePoint;
}

// How a point is read off the chart: the origin, the axis frame and the four axis values, each
// axis linear or logarithmic. A snapshot of the calibration, so that what is measured later (the
// rows of the points list) is measured by the same rule as the current point.
struct AxisMapping {
  PicturePosition origin;  // picture pixels
  double axisAngle = 0.0;
  double xAxisLength = 0.0;  // picture pixels
  double yAxisLength = 0.0;  // picture pixels
  double xMin = 0.0, xMax = 100.0, yMin = 0.0, yMax = 100.0;
  bool logX = false, logY = false;

  // The chart values of the point dx picture pixels right of the origin and dy above it (y
  // upward), on the tilted frame: the fractions u / xAxisLength and v / yAxisLength of the axes,
  // mapped by AxisValue.
  void Values(double dx, double dy, double& x, double& y) const;
  // The same for picture position p (y downward).
  void ValuesAt(PicturePosition p, double& xValue, double& yValue) const;

  // Equal in every field (NaNs of a degenerate frame equal to each other): measuring again would
  // give the same values.
  bool operator==(const AxisMapping& o) const;
  bool operator!=(const AxisMapping& o) const { return !(*this == o); }
};

// The value at fraction t of an axis from vMin to vMax: vMin + t * (vMax - vMin) on a linear
// axis, evaluated in that order; vMin * (vMax / vMin)^t on a logarithmic one.
double AxisValue(double t, double vMin, double vMax, bool bLogarithmic);

// Values a logarithmic axis can take in place of vMin and vMax where either is not greater than
// 0: a minimum becomes a hundredth of the maximum, a maximum a hundred times the minimum, and
// both 1 to 100 when neither can stay; values greater than 0 stay.
void ProposeLogarithmicRange(double& vMin, double& vMax);

// The text of a chart value: "%.2f" on a linear axis, four significant digits ("%.4g") on a
// logarithmic one.
std::string FormatAxisValue(double value, bool bLogarithmic);

// What follows the calibration's state (a session mirroring it) implements this to be told of
// its changes.
class ICalibrationObserver {
 public:
  virtual ~ICalibrationObserver() = default;
  // The step, a calibration point, an axis value or kind, or the picture frame changed since the
  // observer was last told (or it has not been told yet).
  virtual void OnCalibrationChanged() = 0;
};

class CCalibration {
 public:
  CCalibration();
  virtual ~CCalibration();
  CCalibration(const CCalibration&) = delete;
  CCalibration& operator=(const CCalibration&) = delete;

  // --- Field exchange -------------------------------------------------------------------
  // TRUE: reads every bound control into its member in exchange order, stopping after the
  // notice at the first refused axis text, and returns false then; FALSE: writes every member
  // into its control and returns true. The main window implements it by running
  // ExchangeFields over its controls.
  virtual bool UpdateData(bool bSaveAndValidate) = 0;

  // Walks the sixteen bound members in exchange order (see kExchangeOrder) through `dx`,
  // stopping at the first axis value that dx.Double refuses. Returns false when it stopped.
  // Every change of the state is shown or read through here, so once the walk is over the
  // observer is told when that state (see ICalibrationObserver) differs from what it was last
  // told.
  bool ExchangeFields(IDataExchange& dx);

  // The one observer told of changes (SetObserver(nullptr): none), and told of the state as it
  // stands at the next exchange, whatever it was told before.
  void SetObserver(ICalibrationObserver* observer);

  // While one lives, the observer is not told: changes made through several exchanges (a step
  // walked through the ones before it) are told once, when the outermost scope ends.
  class ChangeScope {
   public:
    explicit ChangeScope(CCalibration& calibration) : m_cal(calibration) { ++m_cal.m_nDeferred; }
    ~ChangeScope() {
      if (--m_cal.m_nDeferred == 0) m_cal.TellIfChanged();
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

   private:
    CCalibration& m_cal;
  };

  // True while ExchangeFields runs, that is while the notice of a refused axis text may be on
  // show. Measurements, kill-focus notifications and the graph window's mouse events that
  // arrive then are ignored (see MeasurePoint).
  bool IsExchangeRunning() const { return m_exchange.IsRunning(); }

  // --- Geometry -------------------------------------------------------------------------
  void SetOrigin(int x, int y);     // m_ptOrigin := (x, y)
  void SetXMaxPoint(int x, int y);  // m_ptXMax := (x, 2*oy - y)
  void SetYMaxPoint(int x, int y);  // m_ptYMax := (x, 2*oy - y)

  // Takes the picture frame as it stands (GetPictureFrame), which every measurement of this
  // calibration then uses, and derives m_dAxisAngle = atan(ay / ax) (one-argument arctangent, in
  // -pi/2..pi/2), m_dXAxisLength = ax*c + ay*s and m_dYAxisLength = by*c - bx*s, with (ax, ay)
  // and (bx, by) the X- and Y-maximum points less the origin in picture pixels, y upward.
  // Degenerate points are not refused: they give NaN or infinite values, which every later
  // read-out shows.
  void ComputeAxisFrame();

  // How the picture lies in the graph window now; the main window implements it. Without a
  // picture (as here) client pixels are measured as they are.
  virtual PictureFrame GetPictureFrame() const { return {}; }

  // Measures client point (x, y) on the axis frame with the axis values read from the screen
  // (a refused text keeps its old value): m_ptCurrent (y reflected) and the Current read-outs
  // ("%d") and chart values ("%.2f"), then shown. Ignored while an exchange runs (a pointer
  // move delivered while the notice of a refused axis text is on show must not exchange
  // again); abandoned when reading the axis values restarted the calibration (a resize while
  // that notice was on show: the point belongs to the calibration that is gone).
  void MeasurePoint(int x, int y);

  // In step 4, after the axis values or kinds changed: measures the current point again
  // (MeasurePoint at m_ptCurrent in client pixels), so that the Current read-outs keep their
  // texts and the values follow. Before a point has been measured in this step 4 the same two
  // exchanges run (from the screen, with the notice of a refused text, and back), and every
  // read-out keeps "-": there is no point to show.
  void MeasureCurrentPointAgain();

  // The measuring rule as it stands: origin, frame, axis values and axis kinds.
  AxisMapping GetAxisMapping() const;

  // Makes the X (bXAxis) or Y axis logarithmic or linear; it always becomes what is asked for.
  // Turning one logarithmic reads the axis values from the screen first; when that axis's minimum
  // or maximum is not greater than 0, the exchange has said so, the values give way to
  // ProposeLogarithmicRange's, shown in their edits, and this returns false. In step 4 then
  // MeasureCurrentPointAgain, as after an axis edit.
  bool SetLogarithmicAxis(bool bXAxis, bool bLogarithmic);

  // The three calibration points in client pixels, as they were clicked.
  Point GetOriginPoint() const;
  Point GetXMaxPoint() const;
  Point GetYMaxPoint() const;

  // --- Steps ----------------------------------------------------------------------------
  // Sets the read-outs and both prompt lines from m_nStep, then UpdateData(FALSE). In step 4
  // every call flips the sub-state (the first after steps 1 to 3 makes it Live); steps 1 to 3
  // set it Off.
  void UpdatePrompts();

  // Step 4 and measuring live: pointer moves measure.
  bool IsLive() const { return m_nStep == 4 && m_measuring == Measuring::Live; }

  // true: fills the read-outs of the point the last step set; false: sets to "-" the read-outs
  // the step does not have. Either way then UpdateData(FALSE).
  void UpdatePositionFields(bool bShow);

  // Handler of an axis edit losing the focus: UpdateData(TRUE), then in step 4
  // MeasureCurrentPointAgain with the new axis values. Ignored while an exchange runs.
  void OnKillFocusAxisValue();

  // Step 1, then UpdatePrompts(): the points and frame stay in memory but count as not set.
  void Restart();

  // The axis values of a new picture: X 0 to 100, Y 0 to 100; a logarithmic axis, which cannot
  // start at 0, 1 to 100 (ProposeLogarithmicRange).
  void ResetAxisValues();

  // --- State ----------------------------------------------------------------------------
  Point m_ptOrigin;  // as clicked
  Point m_ptXMax;    // x as clicked, y reflected
  Point m_ptYMax;    // x as clicked, y reflected
  // Last measured point, y reflected; shown while m_bPointMeasured.
  Point m_ptCurrent;
  // The Current and value read-outs show m_ptCurrent: a point has been measured since step 4
  // was entered. Cleared with those read-outs.
  bool m_bPointMeasured = false;
  double m_dAxisAngle = 0.0;    // radians, -pi/2..pi/2
  double m_dXAxisLength = 0.0;  // signed, picture pixels along the X axis
  double m_dYAxisLength = 0.0;  // signed, picture pixels perpendicular to the X axis
  PictureFrame m_frame;         // the picture frame the axis frame was derived in
  double m_dXMin = 0.0;         // edit 1004
  double m_dXMax = 100.0;       // edit 1002
  double m_dYMin = 0.0;         // edit 1005
  double m_dYMax = 100.0;       // edit 1003
  int m_nStep = 0;              // 0 no picture, 1 origin, 2 X maximum, 3 Y maximum, 4 measuring
  bool m_bLogX = false;         // X axis logarithmic: both X values greater than 0
  bool m_bLogY = false;         // Y axis logarithmic: both Y values greater than 0

  Measuring m_measuring = Measuring::Off;  // step 4's sub-state

  std::string m_strXValue;    // 1014
  std::string m_strYValue;    // 1015
  std::string m_strOriginX;   // 1006
  std::string m_strOriginY;   // 1007
  std::string m_strXMaxX;     // 1008
  std::string m_strXMaxY;     // 1009
  std::string m_strYMaxX;     // 1011
  std::string m_strYMaxY;     // 1010
  std::string m_strCurrentX;  // 1012
  std::string m_strCurrentY;  // 1013
  std::string m_strMessage1;  // 1017
  std::string m_strMessage2;  // 1018

 private:
  // ExchangeFields's walk.
  bool ExchangeMembers(IDataExchange& dx);
  // MeasurePoint at `client`; without one, the exchanges alone.
  void Measure(std::optional<Point> client);

  // What the observer is told of: the step, the three points, the axis values and kinds, and
  // the picture frame they are measured in.
  struct Observed {
    int step = 0;
    Point origin, xMaxPoint, yMaxPoint;
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
    bool logX = false, logY = false;
    PictureFrame frame;
    bool operator==(const Observed& o) const;
  };
  Observed Observe() const;
  // Tells the observer when the state differs from what it was last told.
  void TellIfChanged();

  ExchangeGuard m_exchange;
  ICalibrationObserver* m_pObserver = nullptr;
  int m_nDeferred = 0;  // ChangeScopes living
  Observed m_told;      // what the observer was last told, once m_bTold
  bool m_bTold = false;
};

}  // namespace plotmeter
