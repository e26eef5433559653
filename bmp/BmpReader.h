// Reader of Windows bitmap files (.bmp): the picture of a file at its own size, or none.
// Standard library only; files are read through FileReader.
//
// Reads the 14-byte file header and the info-header kinds Windows reads: the 12-byte core
// header, the 40-byte header, its 52- and 56-byte extensions with colour masks, V4 (108) and
// V5 (124), and the OS/2 2.x headers whose size cannot be mistaken for a Windows one (16 to 64
// bytes at a field boundary, other than 40, 52 and 56). Bit depths 1, 4, 8, 16, 24 and 32;
// BI_RGB, BI_RLE8, BI_RLE4 and BI_BITFIELDS with any contiguous masks; bottom-up and top-down
// rows; the pixel offset of the file header is honoured.
//
// RLE runs may reach into a row's padding (the width rounded up to 32 bits, as an uncompressed
// row has it), as ImageMagick and GraphicsMagick write them; the pixels there are dropped.
//
// A file is refused, with a null picture, a PictureError and a reason, when it is not a bitmap
// this reader can show exactly: not a bitmap, or a variant Windows itself does not load (2 bits
// per pixel, JPEG or PNG payloads, OS/2 Huffman and RLE24, 64 bits per pixel) is NotAPicture;
// a file that ends inside its headers, palette, pixels or RLE stream (or shrinks or changes while
// read) is Truncated; contradictions (bad masks, palette indices the palette does not define, RLE
// runs or moves outside the picture, bad offsets) are Damaged; sides over the limit or memory that
// is refused are TooLarge; a file that cannot be opened is Missing; a picture the user declines
// (RefuseBeforeAllocating asks `questions` once the sides are known) is Cancelled. Nothing is
// allocated before the header has been checked against the size of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

namespace plotmeter {

// The decoded bitmap; bitsPerPixel is the file's own (1, 4, 8, 16, 24 or 32). Channels are
// scaled to the full 8-bit range (the largest value of a mask becomes 255). A bit-field bitmap
// whose header (56 bytes or longer) gives an alpha mask of its own has its alpha laid on white
// as PNG transparency is (OnWhite, AlphaOnWhite.h), unless the alpha is 0 everywhere: its writer
// left the byte unused and the picture is opaque. Other alpha bytes are left out.
using BmpImage = DecodedPicture;

// Decodes the whole file held in data[0, size). On refusal returns a null image whose error
// and one-line reason say why.
//
// Pixels that an RLE stream leaves out (deltas, early end of line, early end of bitmap) get
// the colour of palette entry 0, as a bitmap that starts out zeroed shows them. An RLE stream
// that runs out of data before its end-of-bitmap marker is taken as truncated and refused,
// unless it has already reached the last pixel of the picture.
BmpImage DecodeBmp(const std::uint8_t* data, std::size_t size,
                   ILoadQuestions& questions = DeclineLoadQuestions());

// Reads the file at path and decodes it as DecodeBmp does: the headers first, then the rows
// streamed through a buffer of about 1 MiB (an RLE stream is read whole), so that loading needs
// little more memory than the picture. A file that FileReader refuses, or that changes while it
// is read, is refused with FileReader's refusal.
BmpImage LoadBmpFile(const std::string& path, ILoadQuestions& questions = DeclineLoadQuestions());

}  // namespace plotmeter
