// Exif orientation: which of the eight ways a camera stored a picture, read from the file's
// Exif data, and the picture turned so that it shows upright, as photo viewers show it.
// Standard library only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PixelSurface.h"

namespace plotmeter {

// The Orientation tag (0x0112) of the first IFD of Exif data held in data[0, size): the TIFF
// structure that follows "Exif\0\0" in a JPEG's APP1 segment, or a PNG's eXIf chunk. 1 to 8,
// and 1 (as stored) when there is no such tag or the data cannot be read: a faulty tag never
// refuses a picture. Reads only within the data and allocates nothing.
int ReadExifOrientation(const std::uint8_t* data, std::size_t size);

// The picture as it shows with the given orientation (1 to 8; anything else is taken as 1):
//   1 as stored, 2 mirrored left to right, 3 turned 180 degrees, 4 mirrored top to bottom,
//   5 mirrored along the main diagonal (transposed), 6 turned 90 degrees clockwise,
//   7 mirrored along the other diagonal, 8 turned 90 degrees anticlockwise.
// 5 to 8 swap width and height and need a second surface; the null surface when the memory
// refuses it (the picture given is then released), taken from `memory`. The others work in
// place.
PixelSurface OrientPicture(PixelSurface pixels, int orientation,
                           IPixelMemory& memory = SystemPixelMemory());

}  // namespace plotmeter
