/*
 * Runs a calibration's field exchange over a map of texts keyed by control id. Exchange builds a
 * TextExchange for one direction and hands it to ExchangeFields, which calls it back control by
 * control until an axis text is refused.
 */
#include "TextFieldExchange.h"

#include <utility>

#include "NumberText.h"

namespace plotmeter {
namespace {

class TextExchange final : public IDataExchange {
 public:
  TextExchange(TextFieldExchange& fields, bool save) : fields_(fields), save_(save) {}

  bool Double(int nID, double& value) override {
    if (!save_) {
      fields_.m_texts[nID] = WriteAxisNumber(value);
      return true;
    }
    // On a refusal the notice is recorded before the callback, so a handler can already see it,
    // and the focus moves only after the callback returns.
    if (ReadAxisNumber(fields_.Text(nID), value)) return true;
    fields_.m_notices.push_back({kTextEnterNumber, fields_.m_strCaption, nID});
    if (fields_.m_onNotice) fields_.m_onNotice();
    fields_.m_nFocusID = nID;
    return false;
  }

  void Text(int nID, std::string& value) override {
    if (save_) {
      value = fields_.Text(nID);
    } else {
      fields_.m_texts[nID] = value;
    }
  }

 private:
  TextFieldExchange& fields_;
  bool save_;
};

}  // namespace

bool TextFieldExchange::Exchange(CCalibration& calibration, bool bSaveAndValidate) {
  ++(bSaveAndValidate ? m_nReads : m_nWrites);
  TextExchange dx(*this, bSaveAndValidate);
  return calibration.ExchangeFields(dx);
}

const std::string& TextFieldExchange::Text(int nID) const {
  static const std::string empty;
  const auto it = m_texts.find(nID);
  return it == m_texts.end() ? empty : it->second;
}

void TextFieldExchange::SetText(int nID, std::string text) { m_texts[nID] = std::move(text); }

// Base and m_fields are both constructed by now, so the initial members can be written out;
// m_nWrites therefore starts at 1.
CTextCalibration::CTextCalibration() { m_fields.Exchange(*this, false); }

bool CTextCalibration::UpdateData(bool bSaveAndValidate) {
  return m_fields.Exchange(*this, bSaveAndValidate);
}

}  // namespace plotmeter
