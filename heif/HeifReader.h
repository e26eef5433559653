// Reader of HEIF files over libheif: the primary picture of a HEIF file (HEIC photos, AVIF),
// upright, or none. Standard library and libheif only; files are read through ReadFileBytes.
//
// Reads what libheif decodes with the decoders it was built with (HEVC through libde265 and AV1
// through dav1d or libaom in Debian's): 8 to 12 bits, 4:2:0, 4:2:2 or 4:4:4, in one piece or
// in a grid of tiles, with or without an alpha picture. The file's transformations are
// applied as libheif applies them by default (clean aperture, then rotation, then mirroring): the
// picture comes upright, as photo viewers show it. Colours are libheif's RGB, as heif-convert
// gives them: 8-bit samples as they are, deeper ones (9 to 16 bits) as the PNG reader takes
// heif-convert's 16-bit PNG of them, v << (16 - bits) and then (v * 255 + 32895) >> 16 (libheif's
// own 8-bit output would shift them down instead). Alpha is laid on white by the PNG reader's
// rule (OnWhite, AlphaOnWhite.h), and colours stored multiplied by alpha (a 'prem' reference) as
// such, c + 255 - a (PremultipliedOnWhite). Exif orientation is not applied (a HEIF file carries
// its own in the transformations), nor colour profiles; thumbnails, depth and other pictures are
// not shown.
//
// A file is refused, with a null picture, its kind and a reason: NotAPicture without a 'ftyp'
// box naming a HEIF brand, and for what libheif cannot decode here (a codec without a decoder, an
// unsupported feature); Truncated when the file ends before the picture's data does; TooLarge
// when RefuseBeforeAllocating refuses the picture (checked before it is decoded), an item is
// larger than 32768 pixels a side (libheif's limit), or memory is short; Cancelled when the user
// declines a large picture; Damaged for whatever else libheif finds wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

namespace plotmeter {

// Whether data starts with a 'ftyp' box whose major brand, or one of whose compatible brands
// within data[0, size), is a HEIF or AVIF brand (heic, heix, heim, heis, hevc, hevx, hevm, hevs,
// mif1, msf1, avif, avis).
bool HasHeifSignature(const std::uint8_t* data, std::size_t size);

// Decodes the primary picture of the file held in data[0, size). bitsPerPixel is the file's
// own: the bits of a luma sample times the channels (3, or 4 with alpha).
DecodedPicture DecodeHeif(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions);

// Reads the file at path once (see ReadFileBytes) and decodes it as DecodeHeif does.
DecodedPicture LoadHeifFile(const std::string& path, ILoadQuestions& questions);

}  // namespace plotmeter
