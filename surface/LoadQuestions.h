// What a picture load may ask the user before it goes on: whether to take a picture whose pixels
// would fill a large share of the machine's memory, and which page of a document file to draw at
// what resolution. Readers ask through ILoadQuestions; the windows answer with boxes and dialogs,
// tools and fuzzers with fixed answers. The same object gives the load the memory its pixels
// come from and, for tests, word of each read of the file. Standard library only.
#pragma once

#include <cstdint>
#include <optional>

#include "DecodedPicture.h"
#include "FileBytes.h"

namespace plotmeter {

// A page of a document file (a PDF) and the resolution it is drawn at.
struct PageChoice {
  static constexpr int kDefaultDotsPerInch = 300;
  // The resolutions a page may be drawn at.
  static constexpr int kMinDotsPerInch = 1;
  static constexpr int kMaxDotsPerInch = 2400;
  int page = 1;  // from 1
  int dotsPerInch = kDefaultDotsPerInch;
};

// The pixels a reader is about to allocate.
struct PictureSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint64_t bytes = 0;  // width x height x 4
};

class ILoadQuestions {
 public:
  virtual ~ILoadQuestions() = default;

  // Where the load's pixel surfaces come from and the figures its memory checks read: the
  // system's.
  virtual IPixelMemory& Memory() const { return SystemPixelMemory(); }

  // Told of every read of the picture's file (FileReader); none.
  virtual IFileReadObserver* FileReads() const { return nullptr; }

  // Pictures whose pixels take more than this many bytes need AgreeToLargePicture:
  // LargePictureBytesFor the physical memory (Memory()'s figures).
  virtual std::uint64_t LargePictureBytes() const;

  // Whether to go on with a picture larger than LargePictureBytes(); false cancels the load.
  virtual bool AgreeToLargePicture(const PictureSize& size) = 0;

  // The page (1 to pageCount) and resolution to draw from a document of pageCount pages; empty
  // cancels the load.
  virtual std::optional<PageChoice> ChoosePage(int pageCount) = 0;
};

// The size above which a picture needs the user's agreement on a machine of `physical` bytes: a
// quarter of it, or no limit where the system does not tell.
std::uint64_t LargePictureBytesFor(std::optional<std::uint64_t> physical);

// Fixed answers for loads with nobody to ask: no to a large picture, the first page at the
// default resolution.
ILoadQuestions& DeclineLoadQuestions();

// The rule every reader applies once it knows the picture's sides and before it allocates
// anything of the picture's size: a refusal when the sides are out of range or the memory cannot
// hold the pixels (TooLarge, as PixelSurface::CanAllocate decides), or when the picture is
// larger than questions.LargePictureBytes() and questions.AgreeToLargePicture says no
// (Cancelled); empty to go on.
std::optional<DecodedPicture> RefuseBeforeAllocating(std::int64_t width, std::int64_t height,
                                                     ILoadQuestions& questions);

}  // namespace plotmeter
