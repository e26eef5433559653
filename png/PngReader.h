// Reader of PNG files over libpng: the picture of a file at its own size, or none. Standard
// library and libpng only; files are read through ReadFileBytes.
//
// Reads every colour type at every bit depth PNG allows: grey 1, 2, 4, 8 and 16, palette 1, 2,
// 4 and 8, RGB, grey + alpha and RGBA 8 and 16, with tRNS transparency and Adam7 interlace.
// Samples become 8 bits exactly as follows:
//   - a 16-bit sample v becomes round(v / 257), that is (v * 255 + 32895) >> 16;
//   - 1-, 2- and 4-bit grey is scaled to 0..255 (bit replication: a 2-bit 1 becomes 85);
//   - a pixel with alpha a (8 bits, after the step above; tRNS gives 0 to its colour or
//     palette entries and 255 to the rest) is put on white, each of red, green and blue as
//     (c * a + 255 * (255 - a) + 127) / 255 in integers (OnWhite, AlphaOnWhite.h).
// No gamma, colour profile, significant-bits or background chunk is applied (nor read: a text
// or profile chunk of any length, or a faulty one, does not refuse the picture; an ancillary chunk
// with a bad CRC is dropped): the samples are shown as stored, on white. The Exif orientation of
// the first eXIf chunk, before the image data or after it, is applied (OrientPicture): the
// picture comes upright, its sides swapped for orientations 5 to 8.
//
// A file is refused, with a null picture, its kind and a reason: NotAPicture without the PNG
// signature; Truncated when it ends before its IEND chunk; TooLarge when a side in the header
// exceeds PixelSurface::kMaxSide (checked before anything is allocated) or memory is short;
// Cancelled when the user declines its size (RefuseBeforeAllocating, before the picture is
// allocated); Damaged for whatever else libpng finds wrong, a CRC error in
// any chunk (ancillary ones included), what libpng calls a benign error (image data beyond the
// picture, a bad tRNS) and a palette index beyond the palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

namespace plotmeter {

// Whether data starts with the 8-byte PNG signature.
bool HasPngSignature(const std::uint8_t* data, std::size_t size);

// Decodes the whole file held in data[0, size). bitsPerPixel is the file's own: bit depth times
// channels (1 for grey and palette, 2 for grey + alpha, 3 for RGB, 4 for RGBA), 1 to 64.
DecodedPicture DecodePng(const std::uint8_t* data, std::size_t size,
                         ILoadQuestions& questions = DeclineLoadQuestions());

// Reads the file at path once (see ReadFileBytes) and decodes it as DecodePng does.
DecodedPicture LoadPngFile(const std::string& path,
                           ILoadQuestions& questions = DeclineLoadQuestions());

}  // namespace plotmeter
