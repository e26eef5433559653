// The Qt widgets behind the common controls. Not part of the layer's interface.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <vector>

#include "CommonControls.h"
#include "DialogTemplate.h"

class QLineEdit;
class QToolButton;

namespace plotmeter::detail {

// The widget for a radio button, up-down control or progress bar of a template, or null for
// another kind.
QWidget* MakeCommonControl(const ControlTemplate& c, QWidget* parent);

// Ties the common controls of a freshly built dialog together: every up-down control with
// UDS_AUTOBUDDY takes the control before it as its buddy (and with UDS_ALIGNRIGHT moves into
// the buddy's right edge, narrowing it), and the radio buttons of each WS_GROUP run become one
// exclusive group. `widgets` holds the widget of each template control, in template order
// (null where none was made); `window` owns the groups.
void ConnectCommonControls(const DialogTemplate& tpl, const std::vector<QWidget*>& widgets,
                           QWidget* window);

// A progress bar that paints itself at once when its filled length changes by a pixel or more,
// at most once per kMinPaintInterval.
class ProgressControl : public QProgressBar {
 public:
  explicit ProgressControl(QWidget* parent);

  void SetRangeValues(int nLower, int nUpper);
  int Lower() const { return m_nLower; }
  int Upper() const { return m_nUpper; }
  // Returns the previous position.
  int SetPosition(int nPos);
  int Position() const { return m_nPos; }

  // Often enough for the eye, rarely enough that painting stays cheap beside the work.
  static constexpr qint64 kMinPaintIntervalMs = 20;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  // The filled length in pixels that m_nPos gives on the bar's present width.
  long long Filled() const;
  void ShowPosition();

  int m_nLower = 0;
  int m_nUpper = 100;
  int m_nPos = 0;
  long long m_nShownFilled = -1;  // the filled length last handed to the bar
  int m_nPaints = 0;
  QElapsedTimer m_sincePaint;  // invalid until the first paint
};

// An up-down control: two arrow buttons that step a position within a range and, with
// UDS_SETBUDDYINT, write it into the buddy edit as a whole number.
class UpDownControl : public QWidget {
 public:
  UpDownControl(DWORD style, QWidget* parent);

  void SetBuddy(QLineEdit* buddy);
  QLineEdit* Buddy() const;
  void SetRangeValues(int nLower, int nUpper);
  int Lower() const { return m_nLower; }
  int Upper() const { return m_nUpper; }
  // Sets the position, clamped into the range, and shows it in the buddy; returns the
  // previous one.
  int SetPosition(int nPos);
  // With UDS_SETBUDDYINT the buddy's text first: a number by the axis number rules,
  // truncated toward zero and clamped into the range; any other text leaves the position.
  int Position() const;
  // One step of the Up (+1) or Down (-1) arrow: from Position() towards the upper bound or the
  // lower one, stopping at the range's ends.
  void Step(int nArrow);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  int Clamp(long long n) const;
  void WriteBuddy();

  DWORD m_style;
  QToolButton* m_pUp;
  QToolButton* m_pDown;
  // Held as a plain widget: its events still arrive while the edit's destructor runs.
  QPointer<QWidget> m_pBuddy;
  // The classic control's range when none has been set: 100 at the bottom, 0 at the top.
  int m_nLower = 100;
  int m_nUpper = 0;
  int m_nPos = 0;
};

}  // namespace plotmeter::detail
