// Reader of JPEG files over TurboJPEG (libjpeg-turbo): the picture of a file at its own size,
// or none. Standard library, libturbojpeg and libjpeg-turbo's libjpeg API only; files are read
// through ReadFileBytes.
//
// Reads baseline, extended and progressive JPEG (Huffman or arithmetic coded) in grey, YCbCr,
// RGB, CMYK and YCCK, at every sampling layout libjpeg-turbo decodes; those TurboJPEG's header
// call cannot name (1x4, or 2x2 luma with 1x1 and 2x1 chroma) go through the libjpeg API with
// the same settings. The decode is TurboJPEG's default: the accurate integer inverse DCT and
// smooth ("fancy") upsampling, so the colours are those libjpeg-turbo's own tools give. CMYK and
// YCCK are taken as Adobe software writes them, with inverted samples (255 meaning no ink): red =
// (C * K + 127) / 255 in integers, and likewise green from M and blue from Y. No colour profile
// is applied. The Exif orientation of the first APP1 Exif segment is applied (OrientPicture):
// the picture comes upright, its sides swapped for orientations 5 to 8.
//
// A file is refused, with a null picture, its kind and a reason, at libjpeg's errors and at its
// warnings while rows of the picture are still to come. A warning after the last row (junk
// before the end-of-image marker, or no marker) concerns nothing shown, and so does junk just
// before that marker in a progressive file. Refused are: NotAPicture without a start-of-image
// marker and for the variants libjpeg-turbo does not decode (lossless, 12-bit); Truncated when
// the data ends before the last row, or, in a progressive or multi-scan file (read whole before
// its first row), before every component has had its scan and every coefficient its last bit (a
// file that lacks only its end-of-image marker is whole); TooLarge when memory is short for the
// picture or it exceeds libjpeg's limits; Cancelled when the user declines its size (both decided
// by RefuseBeforeAllocating before the picture is allocated); Damaged for the rest (corrupt
// entropy data, markers out of place or out of range, a progressive file of more than 500
// scans). The kinds come from libjpeg's error codes (one table) and the reader's own checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

namespace plotmeter {

// Whether data starts with a JPEG start-of-image marker and the first byte of the next marker.
bool HasJpegSignature(const std::uint8_t* data, std::size_t size);

// Decodes the whole file held in data[0, size). bitsPerPixel is the file's own: 8 for grey, 24
// for YCbCr and RGB, 32 for CMYK and YCCK.
DecodedPicture DecodeJpeg(const std::uint8_t* data, std::size_t size,
                          ILoadQuestions& questions = DeclineLoadQuestions());

// Reads the file at path once (see ReadFileBytes) and decodes it as DecodeJpeg does.
DecodedPicture LoadJpegFile(const std::string& path,
                            ILoadQuestions& questions = DeclineLoadQuestions());

}  // namespace plotmeter
