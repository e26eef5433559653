// What the user is told when a picture file or the clipboard gives no picture, and what a load
// asks before it takes a large picture. Standard library only.
#pragma once

#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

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
// then on a line of its own the sentence of `error`. Without a path (the pasted picture, copied
// again for a restore) the sentence alone.
std::string CannotOpenMessage(const std::string& path, PictureError error);

// The text of the box shown when Paste Graph takes no picture from the clipboard: there is none
// (Missing, NotAPicture), it is damaged (Truncated, Damaged) or too large (TooLarge).
std::string CannotPasteMessage(PictureError error);

// An amount of memory in the largest unit it reaches, one decimal: "512 bytes", "1.5 KiB",
// "17.1 GiB" (rounded to the nearest tenth).
std::string MemoryText(std::uint64_t bytes);

// The question before a large picture opens (ILoadQuestions::AgreeToLargePicture): `"<path>"
// holds a 65535 x 70000 picture, which takes 17.1 GiB of memory. Open it?`; without a path, for
// the clipboard: `The clipboard holds ... Paste it?`.
std::string LargePictureQuestion(const std::string& path, const PictureSize& size);

}  // namespace plotmeter
