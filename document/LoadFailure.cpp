/*
 * Turns load results and picture sizes into the texts shown to the user. An empty path stands for
 * the clipboard and selects the wording without a file name. MemoryText supplies the amount for
 * the large-picture question.
 */
#include "LoadFailure.h"

#include <cstdio>
#include <iterator>

#include "ResourceIds.h"

namespace plotmeter {

// There is no default case, so a compiler can warn about an enumerator left out; the final return
// serves values outside the cases.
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
  if (path.empty()) return LoadFailureSentence(error);
  return "Cannot open \"" + path + "\".\n" + LoadFailureSentence(error);
}

std::string CannotPasteMessage(PictureError error) {
  switch (error) {
    case PictureError::Truncated:
    case PictureError::Damaged:
      return "The picture on the clipboard is damaged.";
    case PictureError::TooLarge:
      return "The picture on the clipboard is too large for the memory available.";
    // None and Cancelled land here too, so the sentence fits only an error that IsLoadFailure
    // accepts.
    default:
      return "The clipboard holds no picture.";
  }
}

std::string MemoryText(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  double amount = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // The limit is 1023.95 because one decimal would round that up to 1024.0. So 1048575 bytes,
  // about 1023.999 KiB, is divided once more and prints as "1.0 MiB". The second test stops at the
  // last unit.
  while (amount >= 1024 - 0.05 && unit + 1 < std::size(kUnits)) {  // as printed below
    amount /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", amount, kUnits[unit]);
  return text;
}

std::string LargePictureQuestion(const std::string& path, const PictureSize& size) {
  // The middle part is shared by both questions, so it starts and ends with a space.
  const std::string picture = " holds a " + std::to_string(size.width) + " x " +
                              std::to_string(size.height) + " picture, which takes " +
                              MemoryText(size.bytes) + " of memory. ";
  if (path.empty()) return "The clipboard" + picture + "Paste it?";
  return "\"" + path + "\"" + picture + "Open it?";
}

}  // namespace plotmeter
