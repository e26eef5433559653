// The pixels of icon 128, standard library only: indices into the standard 16-colour palette.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace plotmeter::res {

// The standard 16-colour palette as 0x00RRGGBB.
extern const std::array<std::uint32_t, 16> kIconPalette;

// One image of the icon: size x size palette indices, rows from the top. Size 32 or 16; empty
// for another size.
std::vector<std::uint8_t> IconPixels(int size);

// The icon as the bytes of a Windows .ico file: both images at 4 bits per pixel with the
// standard palette and an all-opaque mask, 32 x 32 first.
std::vector<std::uint8_t> IconFileBytes();

}  // namespace plotmeter::res
