// A stand-in for the main window's controls, for building and testing the calibration without
// a window system: the texts of the four axis edits and the twelve statics keyed by control id,
// exchanged with a CCalibration through ExchangeFields and ExchangeAxisNumber, exactly as the
// real exchange does it. A refused axis text records the notice instead of
// showing it. Standard library only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Calibration.h"

namespace plotmeter {

class TextFieldExchange {
 public:
  // A notice the exchange would have shown, and the edit it put the focus back into.
  struct Notice {
    std::string text;
    std::string caption;
    int nFocusID = 0;
  };

  // Runs the exchange: true reads the texts into the members (stopping at the first refused
  // axis text, after recording its notice, and returning false); false writes the members
  // into the texts and returns true.
  bool Exchange(CCalibration& calibration, bool bSaveAndValidate);

  // The text of control `nID` (empty if it never had one).
  const std::string& Text(int nID) const;
  // Types `text` into control `nID`, as the user would into an edit.
  void SetText(int nID, std::string text);

  std::map<int, std::string> m_texts;      // control id -> text
  std::vector<Notice> m_notices;           // every notice raised, in order
  int m_nFocusID = 0;                      // edit that got the focus back after the last notice
  std::string m_strAppName = "Plotmeter";  // the application's name, the notice's caption
  int m_nReads = 0;                        // exchanges run towards the members
  int m_nWrites = 0;                       // exchanges run towards the controls

  // Called while a notice "is on show", after it has been recorded: a test can deliver here
  // the events that would reach the program during the modal notice.
  std::function<void()> m_onNotice;
};

// A calibration whose field exchange is a TextFieldExchange. Built as the main window opens:
// the texts show the initial members (edits "100", "0", "100", "0"; statics empty).
class CTextCalibration : public CCalibration {
 public:
  CTextCalibration();
  bool UpdateData(bool bSaveAndValidate) override;
  PictureFrame GetPictureFrame() const override { return m_pictureFrame; }

  TextFieldExchange m_fields;
  // How a picture lies in the graph window; none at first, so that client pixels are measured.
  PictureFrame m_pictureFrame;
};

}  // namespace plotmeter
