// An independent model of the program as a user sees it: the calibration steps and their prompt
// lines, the read-outs and the texts they show, the axis edits with their number rules, the
// keyboard focus among the edits, the notices each action raises, and the current picture's
// size. Written from the program's rules alone: it calls none of the program's code, so that a
// fault in that code shows as a difference.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace plotmeter::model {

// Axis edits by index: X minimum, X maximum, Y minimum, Y maximum.
enum Axis { kXMin, kXMax, kYMin, kYMax };
// The exchange reads them in this order: each maximum before its minimum, X before Y.
inline constexpr std::array<int, 4> kExchangeOrder = {kXMax, kXMin, kYMax, kYMin};

// The number rules of an axis edit: the first 31 characters, leading blanks and tabs skipped,
// strtod in the C locale; refused when the value is zero but the text does not begin with the
// digit 0, or when anything but blanks and tabs follows the number.
bool ReadNumber(const std::string& text, double& value);
// "%.15g" in the C locale; "inf", "-inf", "nan" for the values that are not finite.
std::string WriteNumber(double value);
// Read-out formats: "%d" and "%.2f" (non-finite as above).
std::string Int(int value);
std::string Fixed2(double value);

// A modal window as the user meets it: a message box (caption, text) or another dialog.
struct Modal {
  std::string caption, text;
  bool operator==(const Modal& o) const { return caption == o.caption && text == o.text; }
};

struct Pt {
  int x = 0, y = 0;
};

class Model {
 public:
  // `appName` captions the refused-number notice; (w, h) is the graph window's client size.
  Model(std::string appName, int w, int h) : m_appName(std::move(appName)), W(w), H(h) {}

  // --- Events, each as the program takes it.
  // A click on the graph window (or its frame) activates it before the click counts.
  void ActivateGraph();
  void LeftClick(int x, int y);
  void RightClick();
  void Move(int x, int y);
  // The client size after a resize; no change means no resize reached the window.
  void Resized(int w, int h);
  // Puts the focus in edit `axis` and replaces its text.
  void Type(int axis, const std::string& text);
  // Takes the focus out of the edits (onto the "Open Graph" button).
  void Leave();
  // A click on "Open Graph", the Open dialog confirmed with `path`; w x h the file's picture, or
  // w = 0 when it does not load.
  void Open(const std::string& path, int w, int h, const std::string& failure);
  // Graph > Rotate; in the dialog the angle `text` and `direction` (0 clockwise), then Rotate.
  void Rotate(const std::string& text, int direction);
  // Graph > Rotate, then Restore Graph; the file gives w x h or does not load (w = 0).
  void Restore(int w, int h, const std::string& failure);
  void About();
  // Whether Exit would be refused now (a text the exchange refuses).
  bool ExitRefused() const;
  void Exit();

  // --- The state the windows show.
  int step = 0;
  std::string line1, line2;
  std::array<std::string, 10> readOuts{};  // origin X, Y; X max X, Y; Y max X, Y; current X, Y;
                                           // X value, Y value
  std::array<double, 4> axis{0.0, 100.0, 0.0, 100.0};
  std::array<std::string, 4> edits{"0", "100", "0", "100"};
  int focus = -1;  // the edit holding the keyboard focus, or -1
  int resized = 0;
  std::string file;
  bool hasHandle = false;     // the last load, rotation or restore gave a picture
  int picW = 0, picH = 0;     // the current picture, 0 x 0 for none
  std::vector<Modal> modals;  // raised by the events since the last TakeModals
  std::vector<Modal> TakeModals();
  // Whether the main window is the active window, or else the graph window.
  bool MainActive() const { return m_mainActive; }

 private:
  enum Owner { kMain, kGraph, kOther };
  void Raise(const std::string& caption, const std::string& text, Owner owner);
  void KillFocus(int edit);
  bool ExchangeIn();
  void ExchangeOut();
  void Measure(int x, int y);
  void Prompts();
  void PositionFields(bool show);
  bool Live() const { return line1 == "Click to set point"; }

  // A client pixel's position on the picture stretched into the client area less a 10-pixel
  // margin: its centre mapped onto the picture; without a picture, the pixel itself.
  struct Xy {
    double x = 0.0, y = 0.0;
  };
  struct Frame {
    int picW = 0, picH = 0, w = 0, h = 0;
    Xy At(int x, int y) const {
      if (picW <= 0 || picH <= 0 || w <= 20 || h <= 20) return {double(x), double(y)};
      return {(x - 10 + 0.5) * picW / (w - 20.0), (y - 10 + 0.5) * picH / (h - 20.0)};
    }
  };

  std::string m_appName;
  int W, H;
  Frame m_frame;         // how the picture lay when the axis frame was derived
  int m_exchange = 0;    // depth of the running field exchange: notifications are locked out
  int m_modalDepth = 0;  // modal windows open
  bool m_mainActive = true;
  Pt m_origin, m_xmax, m_ymax, m_current;
  bool m_measured = false;  // the Current and value read-outs show m_current
  double m_angle = 0.0, m_xLength = 0.0, m_yLength = 0.0;
};

}  // namespace plotmeter::model
