// The rule for the moves that the window system reports after the program (or a test) moved the
// pointer itself, which the windows have had already. Not part of the layer's interface.
#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <algorithm>
#include <deque>

namespace plotmeter::detail {

// Drops the reported moves to the positions it was told to expect. They come in the order the
// moves were made, possibly several behind, or not at all (no report for a move to where the
// pointer already was): a reported move to one of the positions waited for is dropped with those
// before it; a move to anywhere else is the user's own and ends the wait. Watches `watched`'s
// events (a window, or the whole application) and lives as its child.
class PointerEcho : public QObject {
 public:
  explicit PointerEcho(QObject* watched) : QObject(watched) { watched->installEventFilter(this); }
  void Expect(QPoint global) {
    if (m_expected.size() == kMaxPending) m_expected.pop_front();
    m_expected.push_back(global);
  }

  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseMove || !e->spontaneous() || m_expected.empty()) return false;
    const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    const auto echo = std::find(m_expected.begin(), m_expected.end(), at);
    const bool isEcho = echo != m_expected.end();
    m_expected.erase(m_expected.begin(), isEcho ? echo + 1 : m_expected.end());
    return isEcho;
  }

 private:
  // Moves whose reports never came must not pile up.
  static constexpr std::size_t kMaxPending = 16;
  std::deque<QPoint> m_expected;
};

}  // namespace plotmeter::detail
