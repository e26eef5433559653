// The rotate dialog: turns the main window's current picture by a typed angle, 0 to 360
// degrees, clockwise or anticlockwise, onto white, with a progress bar, and brings the picture
// back from its file. Modal, owned by the main window, which it reaches as its parent and whose
// members it reads and changes; the graph window stays usable while it is open. The angle and
// the direction live in the object, so they are kept from one opening to the next.
#pragma once

#include <string>

#include "CommonControls.h"
#include "Dialog.h"

namespace plotmeter {

class CDigitizerDlg;

// The notice of an angle outside 0..360 (or not a number); the degree sign is U+00B0.
inline constexpr const char* kTextAngleRange =
    "Please enter an angle between 0\u00B0 and 360\u00B0";
inline constexpr const char* kCaptionAngleRange = "Degrees out of range";
// The notice of Rotate without a picture, as the menu command gives it.
inline constexpr const char* kTextNoGraphLoaded = "No Graph loaded!";
inline constexpr const char* kCaptionNoGraphLoaded = "No Graph";
// The notice of a rotation whose picture could not be made; the current picture stays.
inline constexpr const char* kTextRotatedTooLarge =
    "The rotated picture is too large for the available memory.";
inline constexpr const char* kCaptionRotate = "Rotate Graph";
// The caption of the box that says the picture's file no longer loads.
inline constexpr const char* kCaptionRestoreGraph = "Restore Graph";

// Degrees to radians: a double product with this factor (pi / 180).
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

class CRotateDlg : public CDialog {
 public:
  explicit CRotateDlg(CWnd* pParent = nullptr);

  CProgressCtrl m_ctlProgress;  // control 1031, driven by the rotation
  CSpinButtonCtrl m_ctlSpin;    // control 1020, the angle's up-down arrows
  double m_dAngle;              // edit 1019, degrees
  int m_nDirection;             // radio group 1021, 1022: 0 clockwise, 1 anticlockwise, -1 neither

  // The progress bar, the up-down control, the angle (the axis number rules) and the direction,
  // in this order; a refused angle ends the exchange before the direction.
  void DoDataExchange(CDataExchange* pDX) override;
  // Shows the angle and direction and sets the up-down range to 0..360; the focus goes to Exit.
  bool OnInitDialog() override;
  bool OnCommand(int nID, int nCode, bool bFromControl) override;

  // Button 1024: reads the fields, checks the angle (0 to 360, both included), turns the main
  // window's current picture by it (clockwise negative) onto white and installs the result,
  // which restarts the calibration. Without a current picture it says so and changes nothing;
  // when the rotated picture cannot be made it says so, and the current picture and the
  // calibration stay.
  void OnRotatePicture();
  // Button 1030: loads the main window's picture file again, as Open Graph does, and installs
  // its picture. When the file no longer loads, the picture and the calibration stay and a box
  // owned by this dialog, captioned kCaptionRestoreGraph, says which file and why. The fields
  // are not read.
  void OnRestoreGraph();

 private:
  CDigitizerDlg* MainWindow() const;
};

}  // namespace plotmeter
