// The field exchange between the calibration's members and the main window's controls.
// CCalibration::ExchangeFields walks the sixteen bound controls in their one fixed order and
// calls an IDataExchange for each; the main window's real exchange over its widgets and the
// text substitute of the tests both implement IDataExchange, so both share that order.
#pragma once

#include <string>

namespace plotmeter {

// Control ids of the main window that the exchange binds.
inline constexpr int kIdEditXMax = 1002;  // "X maximum", m_dXMax
inline constexpr int kIdEditYMax = 1003;  // "Y maximum", m_dYMax
inline constexpr int kIdEditXMin = 1004;  // "X minimum", m_dXMin
inline constexpr int kIdEditYMin = 1005;  // "Y minimum", m_dYMin
inline constexpr int kIdOriginX = 1006;   // m_strOriginX
inline constexpr int kIdOriginY = 1007;   // m_strOriginY
inline constexpr int kIdXMaxX = 1008;     // m_strXMaxX
inline constexpr int kIdXMaxY = 1009;     // m_strXMaxY
inline constexpr int kIdYMaxY = 1010;     // m_strYMaxY
inline constexpr int kIdYMaxX = 1011;     // m_strYMaxX
inline constexpr int kIdCurrentX = 1012;  // m_strCurrentX
inline constexpr int kIdCurrentY = 1013;  // m_strCurrentY
inline constexpr int kIdXValue = 1014;    // m_strXValue
inline constexpr int kIdYValue = 1015;    // m_strYValue
inline constexpr int kIdMessage1 = 1017;  // m_strMessage1, first prompt line
inline constexpr int kIdMessage2 = 1018;  // m_strMessage2, second prompt line

// The sixteen controls in exchange order.
inline constexpr int kExchangeOrder[16] = {kIdEditXMax, kIdEditXMin, kIdXValue,   kIdEditYMax,
                                           kIdEditYMin, kIdYValue,   kIdMessage1, kIdMessage2,
                                           kIdOriginX,  kIdOriginY,  kIdXMaxX,    kIdXMaxY,
                                           kIdYMaxX,    kIdYMaxY,    kIdCurrentX, kIdCurrentY};

// The notice of a refused axis text; its caption is the application's name.
inline constexpr const char* kTextEnterNumber = "Please enter a number.";

// One exchange in one direction (towards the members or towards the controls, as the
// implementation was made for).
class IDataExchange {
 public:
  virtual ~IDataExchange() = default;

  // Exchanges an axis value with edit `nID`. Towards the members: reads the edit's text with
  // ReadAxisNumber; when it is refused, shows kTextEnterNumber, puts the focus into that edit
  // with its whole text selected, leaves `value` as it was and returns false, which ends the
  // exchange. Towards the controls: writes WriteAxisNumber(value) and returns true.
  virtual bool Double(int nID, double& value) = 0;

  // Exchanges a display string with static control `nID`, unchanged.
  virtual void Text(int nID, std::string& value) = 0;
};

}  // namespace plotmeter
