#include "LoadFailure.h"

#include "ResourceIds.h"

namespace plotmeter {

std::string LoadFailureSentence(PictureError error) {
  switch (error) {
    case PictureError::None:
      return "";
    case PictureError::Missing:
      return "The file does not exist or cannot be read.";
    case PictureError::NotAPicture:
      return std::string("It is not a picture ") + res::kProductName +
             " reads (BMP, PNG, JPEG, GIF, TIFF, WebP, HEIF or PDF).";
    case PictureError::Truncated:
      return "The file is cut short.";
    case PictureError::Damaged:
      return "The file is damaged.";
    case PictureError::TooLarge:
      return "The picture is too large for the memory available.";
    case PictureError::Cancelled:
      return "";
  }
  return "";
}

std::string CannotOpenMessage(const std::string& path, PictureError error) {
  return "Cannot open \"" + path + "\".\n" + LoadFailureSentence(error);
}

}  // namespace plotmeter
