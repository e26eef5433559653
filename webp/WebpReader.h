// Reader of WebP files over libwebp: the picture of a still file, or the first frame of an
// animated one laid on its canvas, or none. Standard library and libwebp only; files are read
// through ReadFileBytes.
//
// Reads lossy and lossless WebP, with or without alpha, simple or extended (VP8X), still or
// animated. The picture is the canvas; the first frame is decoded straight into it at its
// offset with libwebp's own settings (the pixels dwebp gives), and the canvas outside the frame
// is transparent. Alpha is laid on white by the PNG reader's rule (OnWhite, AlphaOnWhite.h).
// The Exif orientation in the EXIF chunk is applied (OrientPicture): the picture comes upright,
// as photo viewers show it. Later frames, colour profiles and other metadata are not read.
//
// A file is refused, with a null picture, its kind and a reason: NotAPicture without the RIFF
// "WEBP" header, and for what libwebp calls an unsupported feature; Truncated when the file ends
// before the first frame does; TooLarge when RefuseBeforeAllocating refuses the canvas (checked
// before anything of its size is allocated), or memory is short; Cancelled when the user
// declines a large picture; Damaged for whatever else libwebp finds wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

namespace plotmeter {

// Whether data starts with a RIFF header whose form type is "WEBP".
bool HasWebpSignature(const std::uint8_t* data, std::size_t size);

// Decodes the first frame of the file held in data[0, size). bitsPerPixel is 32 when the frame
// has alpha, 24 otherwise.
DecodedPicture DecodeWebp(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions);

// Reads the file at path once (see ReadFileBytes) and decodes it as DecodeWebp does.
DecodedPicture LoadWebpFile(const std::string& path, ILoadQuestions& questions);

}  // namespace plotmeter
