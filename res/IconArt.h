// The pixels of icon 128, standard library only: indices into the standard 16-colour palette.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plotmeter::res {

// The standard 16-colour palette as 0x00RRGGBB.
extern const std::array<std::uint32_t, 16> kIconPalette;

// One image of the icon: size x size palette indices, rows from the top. Size 32 or 16; empty
// for another size.
std::vector<std::uint8_t> IconPixels(int size);

// The icon at `size` x `size` pixels for a desktop icon theme: the larger image whose size divides
// `size`, enlarged by repeating each pixel (16 from 16, 48 from 16, 64 to 256 from 32); empty
// when neither size divides it.
std::vector<std::uint8_t> IconPixelsScaled(int size);

// The 32 x 32 image as a scalable SVG document on a 32 x 32 view box: a rect of the most common
// colour under one rect per run of other pixels in a row, with crisp edges.
std::string IconSvg();

// The icon as the bytes of a Windows .ico file: both images at 4 bits per pixel with the
// standard palette and an all-opaque mask, 32 x 32 first.
std::vector<std::uint8_t> IconFileBytes();

}  // namespace plotmeter::res
