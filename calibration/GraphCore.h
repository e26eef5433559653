// The graph window's part of the step machine: what a left click, a right click, a pointer move
// and a resize do to the owner's calibration, and which markers are drawn when. CGraphDlg
// derives from CGraphCore and implements the narrow interface at the bottom (the owner, drawing,
// repainting, the cursor, its message boxes); its event handlers gather the inputs and call the
// operations here, passing the event on to the toolkit's default processing themselves (mouse
// events after the call, the resize before it). Standard library only.
#pragma once

#include <string>

#include "Calibration.h"

namespace plotmeter {

// Marker styles: a diagonal cross of two one-pixel lines, 17 pixels across.
inline constexpr int kMarkerSelected = 1;     // red (0x000000FF), the frozen point
inline constexpr int kMarkerCalibration = 2;  // blue (0x00FF0000), origin, X and Y maximum

// Notices of the graph window (text, caption), each with an OK button and no icon.
inline constexpr const char* kTextNoGraph = "No graph loaded !";
inline constexpr const char* kCaptionNoGraph = "No Graph";
inline constexpr const char* kTextResized = "Graph has been resized!. Please re-enter coordinates.";
inline constexpr const char* kCaptionResized = "Graph Resized";

class CGraphCore {
 public:
  CGraphCore() = default;
  virtual ~CGraphCore() = default;
  CGraphCore(const CGraphCore&) = delete;
  CGraphCore& operator=(const CGraphCore&) = delete;

  // Left click at client point (x, y), anywhere in the client area. Without a picture it
  // raises the "No Graph" notice; in steps 1 to 3 it sets that step's point (the third also
  // gives the axis frame) and moves on, marking the points set; in step 4 it freezes the
  // live point under a red marker, or releases a frozen one and repaints. The prompts follow.
  // Ignored without an owner or while the owner's field exchange runs.
  void OnLButtonDown(int x, int y);

  // Right click: in steps 2 to 4, one step back, with the read-outs and markers of the step
  // reached; in steps 0 and 1 nothing. Ignored without an owner or while the owner's field
  // exchange runs.
  void OnRButtonDown();

  // Pointer move at client point (x, y); bInPlotArea from IsInPlotArea with the client size.
  // Over the plot area the cross cursor is held (except over a frozen point) and a live point
  // is measured; elsewhere the cursor is let go. A resize notice still due is raised then,
  // while a picture file is open. Ignored without an owner or while the owner's field exchange
  // runs (the notice of a refused axis text is on show).
  void OnMouseMove(int x, int y, bool bInPlotArea);

  // Resize, after the default processing: with a picture file open and past step 1, the
  // calibration restarts at step 1 (its notice waits for the next pointer move); the window
  // repaints in every case.
  void OnSize();

  // Blue markers of the points the owner's step has: step 4 Y maximum, X maximum, origin;
  // step 3 X maximum, origin; step 2 origin; steps 0 and 1 none. Client pixels, as clicked.
  void DrawCalibrationMarkers();

  // Shows the cross cursor at once and sets m_bCrossCursor.
  void SetCrossCursor();

  // The plot area of a client area clientWidth x clientHeight pixels: m_nMargin < x <
  // clientWidth - m_nMargin and likewise for y, all strict and signed. A client area no more
  // than twice the margin wide or high has none.
  bool IsInPlotArea(int x, int y, int clientWidth, int clientHeight) const;

  int m_bResized = 0;      // a resize restarted the calibration and its notice is still due
  int m_nMargin = 10;      // client pixels between the picture and the window's edges
  int m_bCrossCursor = 0;  // the cross cursor is held (the cursor handler keeps it up)

  // --- What the graph window implements --------------------------------------------------
  // The calibration this window drives (the main window's); null when there is none.
  virtual CCalibration* GetOwner() = 0;
  // Whether a picture file has been chosen (the main window's file name is not empty), whether
  // or not it loaded.
  virtual bool HasGraphFile() = 0;
  // Draws one marker of `nStyle` centred on client point (x, y) at once, outside any repaint.
  virtual void DrawMarker(int x, int y, int nStyle) = 0;
  // Invalidates the whole client area, background erased: the repaint draws the picture and
  // the calibration markers, and so removes the red marker.
  virtual void InvalidateGraph() = 0;
  // Makes the cross the cursor at once.
  virtual void ShowCrossCursor() = 0;
  // A modal notice owned by the graph window: OK button, no icon. Returns when dismissed.
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
};

}  // namespace plotmeter
