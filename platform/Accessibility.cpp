#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

#include "DialogTemplate.h"

namespace plotmeter {

namespace {

// A live text's caption, or for one without a caption the name it has while it shows nothing.
constexpr const char* kCaptionProperty = "plotmeterLiveTextCaption";
constexpr const char* kEmptyNameProperty = "plotmeterLiveTextEmptyName";

// The text as shown: an '&' marks the next character as the mnemonic, "&&" is one '&'.
QString WithoutMnemonic(const std::string& text) {
  const QString t = QString::fromStdString(text);
  QString out;
  for (int i = 0; i < t.size(); ++i) {
    if (t[i] == QLatin1Char('&') && i + 1 < t.size()) ++i;
    out += t[i];
  }
  return out;
}

QString CaptionText(const ControlTemplate& c) {
  QString t = c.style & SS_NOPREFIX ? QString::fromStdString(c.text) : WithoutMnemonic(c.text);
  if (t.endsWith(QLatin1Char(':'))) t.chop(1);
  return t.trimmed();
}

bool IsCaption(const ControlTemplate& c) {
  return c.kind == ControlKind::LText && c.id == -1 && !c.text.empty();
}

// The caption of control `index`: a caption ending left of it on its row, the nearest such;
// otherwise the control right above it (group boxes aside, as they surround others), when that
// is a caption. -1 when there is none.
int CaptionOf(const DialogTemplate& tpl, std::size_t index) {
  const ControlTemplate& c = tpl.controls[index];
  int best = -1;
  for (std::size_t i = 0; i < tpl.controls.size(); ++i) {
    const ControlTemplate& a = tpl.controls[i];
    if (!IsCaption(a) || a.x + a.cx > c.x || a.y >= c.y + c.cy || c.y >= a.y + a.cy) continue;
    if (best < 0 || a.x + a.cx > tpl.controls[static_cast<std::size_t>(best)].x +
                                     tpl.controls[static_cast<std::size_t>(best)].cx)
      best = static_cast<int>(i);
  }
  if (best >= 0) return best;
  for (std::size_t i = 0; i < tpl.controls.size(); ++i) {
    const ControlTemplate& a = tpl.controls[i];
    if (i == index || a.kind == ControlKind::GroupBox || a.y + a.cy > c.y || a.x >= c.x + c.cx ||
        c.x >= a.x + a.cx)
      continue;
    if (best < 0 || a.y + a.cy > tpl.controls[static_cast<std::size_t>(best)].y +
                                     tpl.controls[static_cast<std::size_t>(best)].cy)
      best = static_cast<int>(i);
  }
  return best >= 0 && IsCaption(tpl.controls[static_cast<std::size_t>(best)]) ? best : -1;
}

// A static text the program writes into (one with an id): its current text is its value and,
// after its caption when it has one, its name.
class LiveTextAccessible : public QAccessibleWidget {
 public:
  explicit LiveTextAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    const QString value = static_cast<const QLabel*>(widget())->text();
    const QString caption = widget()->property(kCaptionProperty).toString();
    switch (t) {
      case QAccessible::Name:
        if (caption.isEmpty())
          return value.isEmpty() ? widget()->property(kEmptyNameProperty).toString() : value;
        return value.isEmpty() ? caption : caption + QStringLiteral(": ") + value;
      case QAccessible::Value:
        return value;
      default:
        return QAccessibleWidget::text(t);
    }
  }
};

QAccessibleInterface* LiveTextFactory(const QString&, QObject* object) {
  auto* label = qobject_cast<QLabel*>(object);
  if (!label || !label->property(kEmptyNameProperty).isValid()) return nullptr;
  return new LiveTextAccessible(label);
}

// Makes `label` a live text. An interface made while it was built (with assistive technology
// running) is the plain one: it goes, so that the next query makes the live text's.
void MakeLiveText(QWidget* label, const QString& caption, const QString& emptyName) {
  label->setProperty(kCaptionProperty, caption);
  label->setProperty(kEmptyNameProperty, emptyName);
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
  if (made && !dynamic_cast<LiveTextAccessible*>(made))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

void SetAccessibleNames(QWidget* window, const DialogTemplate& tpl,
                        const std::vector<QWidget*>& controls, const std::string& description) {
  static const bool installed = [] {
    QAccessible::installFactory(LiveTextFactory);
    return true;
  }();
  (void)installed;
  window->setAccessibleName(QString::fromStdString(tpl.caption));
  if (!description.empty()) window->setAccessibleDescription(QString::fromStdString(description));
  for (std::size_t i = 0; i < tpl.controls.size() && i < controls.size(); ++i) {
    QWidget* w = controls[i];
    if (!w) continue;
    const ControlTemplate& c = tpl.controls[i];
    const int caption = CaptionOf(tpl, i);
    QLabel* captionLabel =
        caption >= 0 ? qobject_cast<QLabel*>(controls[static_cast<std::size_t>(caption)]) : nullptr;
    const QString captionText =
        caption >= 0 ? CaptionText(tpl.controls[static_cast<std::size_t>(caption)]) : QString();
    switch (c.kind) {
      case ControlKind::EditText:
      case ControlKind::UpDown:
      case ControlKind::Progress:
        if (!captionText.isEmpty())
          w->setAccessibleName(captionText);
        else if (c.kind == ControlKind::Progress)
          w->setAccessibleName(QStringLiteral("Progress"));
        // The caption labels the control (without a mnemonic there is no shortcut to it).
        if (captionLabel && c.kind == ControlKind::EditText) captionLabel->setBuddy(w);
        break;
      case ControlKind::LText:
        if (c.id == -1) {
          w->setAccessibleName(CaptionText(c));
        } else {
          MakeLiveText(w, captionText, CaptionText(c));
          if (captionLabel) captionLabel->setBuddy(w);
        }
        break;
      case ControlKind::Icon:
        w->setAccessibleName(QStringLiteral("Icon"));
        break;
      default:
        w->setAccessibleName(CaptionText(c));
        break;
    }
  }
}

}  // namespace plotmeter
