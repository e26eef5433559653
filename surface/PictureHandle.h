// Handles of pictures: a number that names one picture for the life of the process. A handle is
// never given out twice, so a stale one (of a picture replaced since) never names a newer
// picture, and anything cached for one picture is never taken for another. Standard library
// only; everything runs on the user-interface thread.
#pragma once

#include <cstdint>

namespace plotmeter {

using PictureHandle = std::uint64_t;

// No picture.
inline constexpr PictureHandle kNoPicture = 0;

// A handle that no picture of this process has had.
PictureHandle NewPictureHandle();

}  // namespace plotmeter
