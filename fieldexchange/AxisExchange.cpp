#include "AxisExchange.h"

#include "NumberText.h"

namespace plotmeter {

bool ExchangeAxisNumber(IAxisEdit& edit, bool bSaveAndValidate, double& value,
                        const std::string& appName) {
  if (!bSaveAndValidate) {
    edit.SetText(WriteAxisNumber(value));
    return true;
  }
  if (ReadAxisNumber(edit.GetText(), value)) return true;
  edit.Refuse(kTextEnterNumber, appName);
  return false;
}

}  // namespace plotmeter
