// Turning a picture about its bottom-left corner, with no interpolation: the rotation core of
// the rotate command (the main window's document turns its picture with it). Standard library
// only.
#pragma once

#include "PixelSurface.h"
#include "RotationKernel.h"

namespace plotmeter {

enum class RotateStatus {
  Ok,
  NullSource,      // there is no picture to turn
  BadAngle,        // the angle is not a finite number
  TargetTooLarge,  // the turned picture's size cannot be held, or its memory was refused
};

struct RotateResult {
  PixelSurface surface;  // null unless status is Ok
  RotateStatus status = RotateStatus::Ok;
};

// Turns `src` by `dRadians` (positive anticlockwise as seen on the screen) about its
// bottom-left corner onto a new surface of the size of the box of its turned corners, each
// corner coordinate truncated toward zero. Every target pixel takes the colour of the source
// pixel its position falls on when turned back, positions truncated toward zero, or `crFill`
// where that lies outside the source.
//
// Progress: SetRange(0, newH) with the true number of target rows, Show(), SetPos(0) ..
// SetPos(newH - 1) in order, each before its row is written, then Hide(). On failure nothing
// is called.
//
// A box of zero width or height (possible for pictures of one or two pixels) gives a 1 x 1
// surface of `crFill`; the progress still counts the box's rows.
//
// The pixels are computed on the threads of `pool` (see RotatePixels); the progress is called
// on the calling thread, and the call returns with the result. The target comes from `memory`.
RotateResult RotateSurfaceChecked(const PixelSurface& src, double dRadians, COLORREF crFill,
                                  IRotationProgress& progress,
                                  RotationKernel kernel = RotationKernel::Auto,
                                  ThreadPool& pool = ThreadPool::Shared(),
                                  IPixelMemory& memory = SystemPixelMemory());

}  // namespace plotmeter
