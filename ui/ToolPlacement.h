// Where a tool window (the magnifier, the points window) opens: clear of the windows it serves
// and of the other tool windows, as near as it can to where it would go first.
#pragma once

#include <vector>

#include "WinTypes.h"

namespace plotmeter {

// The frame a tool window gets, in screen pixels (rectangles with exclusive right and bottom
// edges). `wanted` is its frame where it would go first, which also gives its size; the result
// lies on `workArea` where the window fits there. Of every place, the one chosen covers the
// least of `keepClear` (the windows the tool window serves), then the least of `others` (the
// other tool windows), then, for a window that may be lower (`minHeight` below its height), takes
// the least height off, then lies nearest to `wanted`.
// What a tool window that places itself keeps clear of, in screen pixels: the main window's
// frame, the graph window's client area and the frames of the other tool windows that show.
struct ToolSurroundings {
  CRect mainWindow, graphClient;
  std::vector<CRect> others;
};

CRect PlaceToolWindow(const CRect& wanted, int minHeight, const std::vector<CRect>& keepClear,
                      const std::vector<CRect>& others, const CRect& workArea);

}  // namespace plotmeter
