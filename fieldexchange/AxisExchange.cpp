/*
 * Moves one axis value between a member and its edit, in the direction bSaveAndValidate gives; a
 * number read is stored after the checks pass.
 */
#include "AxisExchange.h"

#include "NumberText.h"

namespace plotmeter {

bool ExchangeAxisNumber(IAxisEdit& edit, bool bSaveAndValidate, double& value,
                        const std::string& appName, AxisRule rule) {
  if (!bSaveAndValidate) {
    edit.SetText(WriteAxisNumber(value));
    return true;
  }
  double number = 0.0;
  if (!ReadAxisNumber(edit.GetText(), number)) {
    edit.Refuse(kTextEnterNumber, appName);
    return false;
  }
  // The negated comparison also refuses NaN, which ReadAxisNumber accepts from "nan".
  if (rule == AxisRule::Positive && !(number > 0.0)) {
    edit.Refuse(kTextEnterPositiveNumber, appName);
    return false;
  }
  value = number;
  return true;
}

}  // namespace plotmeter
