// Reader of TIFF files over libtiff: the first page of a file, at its own size, or none.
// Standard library and libtiff only; files are read through ReadFileBytes.
//
// Reads every page libtiff's RGBA interface reads: grey, palette, RGB, CMYK, YCbCr and the
// others it converts, 1 to 16 bits a sample, in strips or tiles, with any of libtiff's codecs,
// classic TIFF and BigTIFF. Besides, 16-bit CMYK, 16-bit grey with alpha (which libtiff shows
// opaque), and grey, RGB and CMYK of 32- and 64-bit integer and 16-, 32- and 64-bit
// floating-point samples are read here, each sample brought to 8
// bits from its range: SMinSampleValue to SMaxSampleValue where given, else 0 to 1 for floats,
// and for integers their full range, or 0 to 65535 when every sample lies in it (Pillow keeps
// 16-bit pictures in 32-bit samples); 16-bit samples as round(v / 257). The page's Orientation tag
// is applied (OrientPicture): the picture comes upright. CMYK of 8 bits is turned RGB by libtiff's
// rule, rounded (libtiff truncates). Alpha is laid on white as for PNG: libtiff gives colours
// multiplied by alpha (rounded as (c * a + 127) / 255 for unassociated alpha; grey with
// unassociated alpha is multiplied so here), so c + 255 - a is the PNG reader's rule exactly
// (OnWhite, AlphaOnWhite.h). Alpha of unspecified kind (ExtraSamples 0, as GraphicsMagick writes
// alpha) is taken as unassociated. Later pages are not read.
//
// A file is refused, with a null picture, its kind and a reason: NotAPicture without a TIFF
// header and for pages libtiff's RGBA interface does not read; Truncated when the file ends
// before the page's data does; TooLarge when memory is short for the page, or a strip or tile
// exceeds the limit libtiff's allocations are held to; Cancelled when the user declines its size
// (both decided by RefuseBeforeAllocating before the picture is allocated); Damaged for whatever
// else libtiff finds wrong, whatever its message says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

namespace plotmeter {

// Whether data starts with a TIFF or BigTIFF header ("II" or "MM", then 42 or 43).
bool HasTiffSignature(const std::uint8_t* data, std::size_t size);

// Decodes the first page of the file held in data[0, size). bitsPerPixel is the file's own:
// bits per sample times samples per pixel.
DecodedPicture DecodeTiff(const std::uint8_t* data, std::size_t size,
                          ILoadQuestions& questions = DeclineLoadQuestions());

// Reads the file at path once (see ReadFileBytes) and decodes it as DecodeTiff does.
DecodedPicture LoadTiffFile(const std::string& path,
                            ILoadQuestions& questions = DeclineLoadQuestions());

}  // namespace plotmeter
