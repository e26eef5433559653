// The field exchange's rules for an axis value, shared by the main window's exchange over its
// widgets and by the text stand-in that tests use: one exchange of a double with an edit, its
// notice, and the guard that tells handlers an exchange is running. Standard library only.
#pragma once

#include <string>

namespace plotmeter {

// The notice of a refused axis text; its caption is the application's name.
inline constexpr const char* kTextEnterNumber = "Please enter a number.";
// The notice of a number that a logarithmic axis cannot take (zero, negative or not a number).
inline constexpr const char* kTextEnterPositiveNumber =
    "Please enter a number greater than 0 for a logarithmic axis.";

// Which numbers an axis edit takes: any number, or, on a logarithmic axis, only those greater
// than 0.
enum class AxisRule { AnyNumber, Positive };

// One edit as the exchange sees it.
class IAxisEdit {
 public:
  virtual ~IAxisEdit() = default;
  virtual std::string GetText() const = 0;
  virtual void SetText(const std::string& text) = 0;
  // Shows the modal notice `text` captioned `caption` with the exclamation icon, then puts the
  // focus into this edit with its whole text selected.
  virtual void Refuse(const std::string& text, const std::string& caption) = 0;
};

// Exchanges `value` with `edit`. Towards the member (bSaveAndValidate): reads the text with
// ReadAxisNumber; a refused text gets kTextEnterNumber captioned `appName` through
// edit.Refuse, leaves `value` as it was and returns false, which ends the exchange; under
// AxisRule::Positive a number that is not greater than 0 is refused the same way, with
// kTextEnterPositiveNumber. Towards the edit: writes WriteAxisNumber(value) and returns true.
bool ExchangeAxisNumber(IAxisEdit& edit, bool bSaveAndValidate, double& value,
                        const std::string& appName, AxisRule rule = AxisRule::AnyNumber);

// Whether an exchange runs on an object (nested ones counted). What an exchange sets off while
// it runs (focus changes, the nested event loop of its notice) asks it, so as not to exchange
// again in the middle.
class ExchangeGuard {
 public:
  bool IsRunning() const { return m_nDepth > 0; }

  // Marks the exchange as running while it lives.
  class Scope {
   public:
    explicit Scope(ExchangeGuard& guard) : m_guard(guard) { ++m_guard.m_nDepth; }
    ~Scope() { --m_guard.m_nDepth; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ExchangeGuard& m_guard;
  };

 private:
  int m_nDepth = 0;
};

}  // namespace plotmeter
