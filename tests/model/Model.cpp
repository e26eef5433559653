#include "Model.h"

#include <locale.h>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace plotmeter::model {

namespace {

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// printf in the C locale, whatever the process has set.
template <class... Args>
std::string Print(const char* format, Args... args) {
  const locale_t before = uselocale(CLocale());
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  uselocale(before);
  return buffer;
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

const char* const kRefused = "Please enter a number.";

}  // namespace

bool ReadNumber(const std::string& text, double& value) {
  const std::string read = text.substr(0, std::min<std::size_t>(text.find('\0'), 31));
  std::size_t i = 0;
  while (i < read.size() && Blank(read[i])) ++i;
  const char* start = read.c_str() + i;
  char* end = nullptr;
  const double v = strtod_l(start, &end, CLocale());
  if (v == 0.0 && *start != '0') return false;
  while (Blank(*end)) ++end;
  if (*end != '\0') return false;
  value = v;
  return true;
}

std::string WriteNumber(double value) {
  return std::isfinite(value) ? Print("%.15g", value) : NonFinite(value);
}
std::string Int(int value) { return Print("%d", value); }
std::string Fixed2(double value) {
  return std::isfinite(value) ? Print("%.2f", value) : NonFinite(value);
}

std::vector<Modal> Model::TakeModals() {
  std::vector<Modal> out;
  out.swap(modals);
  m_mainActive = true;  // the driver brings the main window forward before each event
  return out;
}

// A modal window takes the activation from the main window: an axis edit holding the focus
// loses it then (unless a field exchange runs); the main window is active again when a window
// it owns closes.
void Model::Raise(const std::string& caption, const std::string& text, Owner owner) {
  // The notices of that loss of focus open over the window and are answered before it.
  ++m_modalDepth;
  if (m_modalDepth == 1 && m_mainActive && focus >= 0 && m_exchange == 0) KillFocus(focus);
  --m_modalDepth;
  modals.push_back({caption, text});
  if (m_modalDepth == 0) m_mainActive = owner == kMain;
}

void Model::KillFocus(int edit) {
  (void)edit;
  if (m_exchange) return;
  ExchangeIn();
  if (step != 4) return;
  if (m_measured) {
    Measure(m_current.x, 2 * m_origin.y - m_current.y);
  } else {
    // No point yet: the read-outs stay "-", the second exchange runs all the same.
    ExchangeIn();
    ExchangeOut();
  }
}

bool Model::ExchangeIn() {
  ++m_exchange;
  bool ok = true;
  for (int i : kExchangeOrder) {
    double v;
    if (!ReadNumber(edits[i], v)) {
      Raise(m_appName, kRefused, kMain);
      focus = i;
      ok = false;
      break;
    }
    axis[i] = v;
  }
  --m_exchange;
  return ok;
}

void Model::ExchangeOut() {
  for (int i = 0; i < 4; ++i) edits[i] = WriteNumber(axis[i]);
}

void Model::Measure(int x, int y) {
  ExchangeIn();
  m_current = {x, 2 * m_origin.y - y};
  m_measured = true;
  readOuts[6] = Int(m_current.x);
  readOuts[7] = Int(m_current.y);
  // Measured in picture pixels: the pointer's picture position less the origin's, y upward.
  const Xy at = m_frame.At(x, y), o = m_frame.At(m_origin.x, m_origin.y);
  const double dx = at.x - o.x, dy = o.y - at.y;
  const double c = std::cos(m_angle), s = std::sin(m_angle);
  const double u = c * dx + s * dy, v = c * dy - s * dx;
  const double X = axis[kXMin] + (u / m_xLength) * (axis[kXMax] - axis[kXMin]);
  const double Y = axis[kYMin] + (v / m_yLength) * (axis[kYMax] - axis[kYMin]);
  readOuts[8] = Fixed2(X);
  readOuts[9] = Fixed2(Y);
  ExchangeOut();
}

void Model::PositionFields(bool show) {
  if (show) {
    const Pt* p = step == 2 ? &m_origin : step == 3 ? &m_xmax : step == 4 ? &m_ymax : nullptr;
    if (p) {
      readOuts[2 * (step - 2)] = Int(p->x);
      readOuts[2 * (step - 2) + 1] = Int(p->y);
    }
  } else if (step >= 1 && step <= 3) {
    for (int i = 2 * (step - 1); i < 10; ++i) readOuts[i] = "-";
    m_measured = false;
  }
  ExchangeOut();
}

void Model::Prompts() {
  switch (step) {
    case 1:
      PositionFields(false);
      line1 = "Click on origin.";
      line2 = "";
      break;
    case 2:
      PositionFields(true);
      line1 = "Click on X axis maximum.";
      line2 = "Right click to reset origin.";
      break;
    case 3:
      PositionFields(true);
      line1 = "Click on Y axis maximum.";
      line2 = "Right click to reset X axis maximum.";
      break;
    case 4:
      PositionFields(true);
      line1 = Live() ? "Click to release point" : "Click to set point";
      line2 = "Right click to reset Y axis maximum.";
      break;
    default:
      break;
  }
  ExchangeOut();
}

// The main window gives the activation away: an edit holding the focus loses it. A notice of
// that loss brings the main window back, the focus in the refused edit.
void Model::ActivateGraph() {
  if (!m_mainActive) return;
  m_mainActive = false;
  if (focus >= 0) KillFocus(focus);
}

void Model::LeftClick(int x, int y) {
  switch (step) {
    case 0:
      Raise("No Graph", "No graph loaded !", kGraph);
      break;
    case 1:
      m_origin = {x, y};
      step = 2;
      break;
    case 2:
      m_xmax = {x, 2 * m_origin.y - y};
      step = 3;
      break;
    case 3: {
      m_ymax = {x, 2 * m_origin.y - y};
      // The frame in picture pixels, as the picture lies in the window now.
      m_frame = {picW, picH, W, H};
      const Xy o = m_frame.At(m_origin.x, m_origin.y);
      const Xy a = m_frame.At(m_xmax.x, 2 * m_origin.y - m_xmax.y);
      const Xy b = m_frame.At(x, y);
      const double ax = a.x - o.x, ay = o.y - a.y;
      const double bx = b.x - o.x, by = o.y - b.y;
      m_angle = std::atan(ay / ax);
      const double c = std::cos(m_angle), s = std::sin(m_angle);
      m_xLength = ax * c + ay * s;
      m_yLength = by * c - bx * s;
      step = 4;
      break;
    }
    default:
      if (Live()) Measure(x, y);
      break;
  }
  Prompts();
}

void Model::RightClick() {
  if (step < 2) return;
  --step;
  PositionFields(false);
  Prompts();
}

void Model::Move(int x, int y) {
  const bool inside = 10 < x && x < W - 10 && 10 < y && y < H - 10;
  if (inside && step == 4 && Live()) Measure(x, y);
  if (!file.empty() && resized) {
    Raise("Graph Resized", "Graph has been resized!. Please re-enter coordinates.", kGraph);
    resized = 0;
    PositionFields(false);
  }
}

void Model::Resized(int w, int h) {
  if (w == W && h == H) return;
  W = w;
  H = h;
  if (!file.empty() && step != 1) {
    step = 1;
    resized = 1;
    Prompts();
  }
}

void Model::Type(int edit, const std::string& text) {
  if (focus != edit) {
    const int old = focus;
    focus = edit;
    if (old >= 0) KillFocus(old);
  }
  edits[edit] = text;
}

void Model::Leave() {
  if (focus < 0) return;
  const int old = focus;
  focus = -1;
  KillFocus(old);
}

void Model::Open(const std::string& path, int w, int h, const std::string& failure) {
  // The press on "Open Graph" gives the button the focus. A notice raised by the edit that loses
  // it takes the pointer from the button in the middle of the click, which then does not
  // count; the focus is back in the refused edit.
  if (focus >= 0) {
    const int old = focus;
    focus = -1;
    const std::size_t before = modals.size();
    KillFocus(old);
    if (modals.size() != before) return;
  }
  Raise("<file>", "", kMain);
  file = path;
  hasHandle = w > 0;
  if (hasHandle) {
    picW = w;
    picH = h;
  }
  axis = {0.0, 100.0, 0.0, 100.0};
  step = 1;
  Prompts();
  // Told after the restart: behind the box the previous picture shows and step 1 asks for the
  // origin.
  if (!hasHandle) Raise("Open Graph", "Cannot open \"" + path + "\".\n" + failure, kMain);
}

void Model::Rotate(const std::string& text, int direction) {
  if (file.empty()) {
    Raise("No Graph", "No Graph loaded!", kMain);
    return;
  }
  Raise("Rotate Graph", "<dialog>", kMain);
  ++m_modalDepth;  // the dialog is up: its own notices leave the main window's focus alone
  double angle = 0.0;
  if (!ReadNumber(text, angle)) {
    Raise(m_appName, kRefused, kOther);
  } else if (!(angle >= 0.0) || angle > 360.0) {
    Raise("Degrees out of range", "Please enter an angle between 0\u00B0 and 360\u00B0", kOther);
  } else if (!hasHandle) {
    Raise("No Graph", "No Graph loaded!", kOther);
  } else {
    const double r = angle * 0.017453292519943295;
    const double a = direction == 0 ? -r : r;
    const double c = std::cos(a), s = std::sin(a);
    const double w = picW, h = picH;
    const int xs[] = {0, static_cast<int>(-h * s), static_cast<int>(w * c),
                      static_cast<int>(w * c - h * s)};
    const int ys[] = {0, static_cast<int>(h * c), static_cast<int>(w * s),
                      static_cast<int>(w * s + h * c)};
    const int newW = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
    const int newH = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
    const bool empty = newW == 0 || newH == 0;
    picW = empty ? 1 : newW;
    picH = empty ? 1 : newH;
    step = 1;
    Prompts();
  }
  --m_modalDepth;
}

void Model::Restore(int w, int h, const std::string& failure) {
  if (file.empty()) {
    Raise("No Graph", "No Graph loaded!", kMain);
    return;
  }
  Raise("Rotate Graph", "<dialog>", kMain);
  ++m_modalDepth;
  if (w > 0) {
    picW = w;
    picH = h;
    hasHandle = true;
    step = 1;
    Prompts();
  } else {
    Raise("Restore Graph", "Cannot open \"" + file + "\".\n" + failure, kOther);
  }
  --m_modalDepth;
}

void Model::About() { Raise("About Plotmeter", "<dialog>", kMain); }

bool Model::ExitRefused() const {
  double v;
  for (int i : kExchangeOrder)
    if (!ReadNumber(edits[i], v)) return true;
  return false;
}

void Model::Exit() { ExchangeIn(); }

}  // namespace plotmeter::model
