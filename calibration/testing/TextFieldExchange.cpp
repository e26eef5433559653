/*
 * Lets a calibration exchange its fields with plain texts instead of window controls. Exchange
 * wraps the texts in a TextExchange, which ExchangeFields calls for each control; axis values go
 * on through a TextEdit to ExchangeAxisNumber, while display strings are copied directly.
 */
#include "TextFieldExchange.h"

#include <utility>

namespace plotmeter {
namespace {

// One edit of the texts, as the exchange of an axis value sees it.
class TextEdit final : public IAxisEdit {
 public:
  TextEdit(TextFieldExchange& fields, int nID) : fields_(fields), nID_(nID) {}
  std::string GetText() const override { return fields_.Text(nID_); }
  void SetText(const std::string& text) override { fields_.m_texts[nID_] = text; }
  // Same order as a modal box: the notice exists while the callback runs, and the focus returns to
  // the edit afterwards.
  void Refuse(const std::string& text, const std::string& caption) override {
    fields_.m_notices.push_back({text, caption, nID_});
    if (fields_.m_onNotice) fields_.m_onNotice();
    fields_.m_nFocusID = nID_;
  }

 private:
  TextFieldExchange& fields_;
  int nID_;
};

class TextExchange final : public IDataExchange {
 public:
  TextExchange(TextFieldExchange& fields, bool save) : fields_(fields), save_(save) {}

  bool Double(int nID, double& value, AxisRule rule) override {
    // The edit binds the control id for this one call, because ExchangeAxisNumber is given no id.
    TextEdit edit(fields_, nID);
    return ExchangeAxisNumber(edit, save_, value, fields_.m_strAppName, rule);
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
  // Counted before the exchange runs, so a refused read counts as well.
  ++(bSaveAndValidate ? m_nReads : m_nWrites);
  TextExchange dx(*this, bSaveAndValidate);
  return calibration.ExchangeFields(dx);
}

const std::string& TextFieldExchange::Text(int nID) const {
  static const std::string empty;
  // Uses find, since operator[] would add an entry for an unknown id; the static string keeps the
  // returned reference valid.
  const auto it = m_texts.find(nID);
  return it == m_texts.end() ? empty : it->second;
}

void TextFieldExchange::SetText(int nID, std::string text) { m_texts[nID] = std::move(text); }

CTextCalibration::CTextCalibration() { m_fields.Exchange(*this, false); }

bool CTextCalibration::UpdateData(bool bSaveAndValidate) {
  return m_fields.Exchange(*this, bSaveAndValidate);
}

}  // namespace plotmeter
