// What the user is told when a picture file gives no picture. Standard library only.
#pragma once

#include <string>

#include "DecodedPicture.h"

namespace plotmeter {

// The sentence that says why a file gave no picture, in plain words; empty for
// PictureError::None and for Cancelled (the user's own answer: nothing to tell).
std::string LoadFailureSentence(PictureError error);

// Whether a load's outcome is a failure the user is to be told of: neither a picture nor the
// user's own No.
inline bool IsLoadFailure(PictureError error) {
  return error != PictureError::None && error != PictureError::Cancelled;
}

// The text of the box shown when the file at `path` gives no picture: `Cannot open "<path>".`,
// then on a line of its own the sentence of `error`.
std::string CannotOpenMessage(const std::string& path, PictureError error);

}  // namespace plotmeter
