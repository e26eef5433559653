/*
 * Tries the basic readers first, then matches the bytes they left in `start` against HEIF and PDF.
 */
#include "PictureFile.h"

#include <optional>
#include <utility>

#include "BasicPictureFile.h"
#include "HeifReader.h"
#include "PdfReader.h"

namespace plotmeter {

DecodedPicture LoadPictureFile(const std::string& path, ILoadQuestions& questions) {
  static_assert(FileStart::kBytes >= kPdfMarkerWindow, "a PDF's header must be within the start");
  FileStart start;
  // A refusal is an answer too: a file with a PNG signature that fails to load ends here, and only
  // nullopt goes on.
  if (std::optional<DecodedPicture> basic = LoadBasicPictureFile(path, questions, &start))
    return std::move(*basic);
  if (HasHeifSignature(start.bytes, start.size)) return LoadHeifFile(path, questions);
  if (HasPdfSignature(start.bytes, start.size)) return LoadPdfFile(path, questions);
  return RefusePicture(PictureError::NotAPicture, "not a picture format Plotmeter reads");
}

}  // namespace plotmeter
