// The field exchange between the calibration's members and the main window's controls.
// CCalibration::ExchangeFields walks the sixteen bound controls in their one fixed order and
// calls an IDataExchange for each; the main window's real exchange over its widgets and the
// text substitute of the tests both implement IDataExchange, so both share that order.
#pragma once

#include <string>

#include "AxisExchange.h"
#include "ResourceIds.h"

namespace plotmeter {

// The sixteen controls in exchange order.
inline constexpr int kExchangeOrder[16] = {
    res::IDC_XMAX,     res::IDC_XMIN,     res::IDC_X_VALUE,   res::IDC_YMAX,
    res::IDC_YMIN,     res::IDC_Y_VALUE,  res::IDC_MESSAGE1,  res::IDC_MESSAGE2,
    res::IDC_ORIGIN_X, res::IDC_ORIGIN_Y, res::IDC_XMAX_X,    res::IDC_XMAX_Y,
    res::IDC_YMAX_X,   res::IDC_YMAX_Y,   res::IDC_CURRENT_X, res::IDC_CURRENT_Y};

// One exchange in one direction (towards the members or towards the controls, as the
// implementation was made for).
class IDataExchange {
 public:
  virtual ~IDataExchange() = default;

  // Exchanges an axis value with edit `nID` by ExchangeAxisNumber under `rule`; false ends the
  // exchange.
  virtual bool Double(int nID, double& value, AxisRule rule) = 0;

  // Exchanges a display string with static control `nID`, unchanged.
  virtual void Text(int nID, std::string& value) = 0;
};

}  // namespace plotmeter
