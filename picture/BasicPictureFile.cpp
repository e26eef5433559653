/*
 * Reads the head of the file into a FileStart, then hands the path to the loader of the first
 * signature that matches.
 */
#include "BasicPictureFile.h"

#include <algorithm>

#include "BmpReader.h"
#include "FileBytes.h"
#include "GifReader.h"
#include "JpegReader.h"
#include "PngReader.h"
#include "TiffReader.h"
#include "WebpReader.h"

namespace plotmeter {

std::optional<DecodedPicture> LoadBasicPictureFile(const std::string& path,
                                                   ILoadQuestions& questions, FileStart* start) {
  FileStart own;
  // Without a caller's `start` the bytes land in a local buffer, so the tests below need no second
  // case.
  FileStart& first = start ? *start : own;
  {
    FileReader file(path, questions.FileReads());
    // A 10-byte file gives size 10, which keeps the signature tests to bytes really read.
    first.size = std::min(file.size(), sizeof first.bytes);
    if (file.error() != PictureError::None || !file.ReadAt(0, first.bytes, first.size))
      return RefusePicture(file.error(), file.reason());
  }
  const std::uint8_t* magic = first.bytes;
  const std::size_t got = first.size;
  if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') return LoadBmpFile(path, questions);
  if (HasPngSignature(magic, got)) return LoadPngFile(path, questions);
  if (HasJpegSignature(magic, got)) return LoadJpegFile(path, questions);
  if (HasGifSignature(magic, got)) return LoadGifFile(path, questions);
  if (HasTiffSignature(magic, got)) return LoadTiffFile(path, questions);
  if (HasWebpSignature(magic, got)) return LoadWebpFile(path, questions);
  // Not a refusal: the caller may still match the bytes in `start` against other formats.
  return std::nullopt;
}

}  // namespace plotmeter
