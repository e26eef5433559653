#include "PictureFile.h"

#include <algorithm>
#include <cstdint>

#include "BmpReader.h"
#include "FileBytes.h"
#include "GifReader.h"
#include "HeifReader.h"
#include "JpegReader.h"
#include "PdfReader.h"
#include "PngReader.h"
#include "TiffReader.h"
#include "WebpReader.h"

namespace plotmeter {

DecodedPicture LoadPictureFile(const std::string& path, ILoadQuestions& questions) {
  // Enough for every signature: a PDF's header may lie anywhere in its first 1024 bytes.
  std::uint8_t magic[kPdfMarkerWindow] = {};
  std::size_t got = 0;
  {
    FileReader file(path, questions.FileReads());
    got = std::min(file.size(), sizeof magic);
    if (file.error() != PictureError::None || !file.ReadAt(0, magic, got))
      return RefusePicture(file.error(), file.reason());
  }
  if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') return LoadBmpFile(path, questions);
  if (HasPngSignature(magic, got)) return LoadPngFile(path, questions);
  if (HasJpegSignature(magic, got)) return LoadJpegFile(path, questions);
  if (HasGifSignature(magic, got)) return LoadGifFile(path, questions);
  if (HasTiffSignature(magic, got)) return LoadTiffFile(path, questions);
  if (HasWebpSignature(magic, got)) return LoadWebpFile(path, questions);
  if (HasHeifSignature(magic, got)) return LoadHeifFile(path, questions);
  if (HasPdfSignature(magic, got)) return LoadPdfFile(path, questions);
  return RefusePicture(PictureError::NotAPicture, "not a picture format Plotmeter reads");
}

}  // namespace plotmeter
