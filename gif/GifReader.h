// Reader of GIF files: the first frame of a file, at the size of its logical screen, or none.
// giflib reads the file's structure up to the first frame; its LZW data is decoded by
// GifLzwDecoder, as giflib would. Standard library and giflib only; files are read through
// ReadFileBytes.
//
// Reads GIF87a and GIF89a, interlaced or not, with the frame's local colour table or the global
// one. The picture is the logical screen; the first frame is laid on it at its offset, and the
// screen outside the frame, and the frame's transparent colour (from a graphic control
// extension before it), are white: transparency laid on white, as for PNG. A screen of width or
// height 0 takes the frame's right and bottom edges instead. Later frames are not read.
//
// A file is refused, with a null picture, its kind and a reason: NotAPicture without the GIF
// signature; Truncated when it ends before the first frame's last row (and its data's
// terminator); TooLarge when memory is short for the picture; Cancelled when the user declines
// its size (both decided by RefuseBeforeAllocating before it is allocated); Damaged for the rest
// (no frame, no colour table, a frame reaching outside 16-bit coordinates, LZW data that ends
// before the frame's last pixel or holds a code its table does not, a pixel beyond its colour
// table).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

namespace plotmeter {

// Whether data starts with "GIF87a" or "GIF89a".
bool HasGifSignature(const std::uint8_t* data, std::size_t size);

// Decodes the first frame of the file held in data[0, size). bitsPerPixel is the depth of the
// frame's colour table, 1 to 8.
DecodedPicture DecodeGif(const std::uint8_t* data, std::size_t size,
                         ILoadQuestions& questions = DeclineLoadQuestions());

// Reads the file at path once (see ReadFileBytes) and decodes it as DecodeGif does.
DecodedPicture LoadGifFile(const std::string& path,
                           ILoadQuestions& questions = DeclineLoadQuestions());

}  // namespace plotmeter
