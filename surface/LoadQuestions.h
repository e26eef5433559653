// What a picture load may ask the user before it goes on: whether to take a picture whose load
// would fill a large share of the machine's memory, and which page of a document file to draw at
// what resolution. Readers ask through ILoadQuestions; the windows answer with boxes and dialogs,
// tools and fuzzers with fixed answers. The same object gives the load the memory its pixels
// come from and, for tests, word of each read of the file. Standard library only.
#pragma once

#include <atomic>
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

// What a load needs, stated by the reader where it knows the sides: the picture's sides and the
// memory the decoding works in beside the picture's pixels at its peak (the library's planes,
// strip buffers and coefficients, an intermediate copy), in bytes.
struct PictureNeed {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint64_t workingBytes = 0;
};

// The memory a load takes, as the question names it and the memory check counts it.
struct PictureSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint64_t bytes = 0;         // pictureBytes + workingBytes: what the load takes at its peak
  std::uint64_t pictureBytes = 0;  // the pixels kept: width x height x 4 for each copy
  std::uint64_t workingBytes = 0;  // PictureNeed::workingBytes
};

class ILoadQuestions {
 public:
  virtual ~ILoadQuestions() = default;

  // Where the load's pixel surfaces come from and the figures its memory checks read: the
  // system's.
  virtual IPixelMemory& Memory() const { return SystemPixelMemory(); }

  // Told of every read of the picture's file (FileReader); none.
  virtual IFileReadObserver* FileReads() const { return nullptr; }

  // Loads that take more than this many bytes (PictureSize::bytes) need AgreeToLargePicture:
  // LargePictureBytesFor the physical memory (Memory()'s figures).
  virtual std::uint64_t LargePictureBytes() const;

  // How many copies of the picture the load's taker keeps: 1; a pasted picture's document keeps
  // a second one.
  virtual int PictureCopies() const { return 1; }

  // Whether to go on with a load that takes more than LargePictureBytes(); false cancels it.
  virtual bool AgreeToLargePicture(const PictureSize& size) = 0;

  // The page (1 to pageCount) and resolution to draw from a document of pageCount pages; empty
  // cancels the load.
  virtual std::optional<PageChoice> ChoosePage(int pageCount) = 0;

  // Told by readers that decode row by row, as they go: `rows` of the picture's `of` rows
  // (1 or more) are decoded, rising to `of`. Readers that decode on several threads tell it from
  // them (RowsDecodedTogether), so that a told figure may come after a larger one. Nothing.
  virtual void RowsDecoded(std::int64_t rows, std::int64_t of) {
    (void)rows;
    (void)of;
  }
};

// Rows decoded on several threads at once, told to the questions as the sum so far.
class RowsDecodedTogether {
 public:
  RowsDecodedTogether(ILoadQuestions& questions, std::int64_t of)
      : m_questions(questions), m_of(of) {}
  void Add(std::int64_t rows) { m_questions.RowsDecoded(m_done.fetch_add(rows) + rows, m_of); }

 private:
  ILoadQuestions& m_questions;
  const std::int64_t m_of;
  std::atomic<std::int64_t> m_done{0};
};

// The size above which a picture needs the user's agreement on a machine of `physical` bytes: a
// quarter of it, or no limit where the system does not tell.
std::uint64_t LargePictureBytesFor(std::optional<std::uint64_t> physical);

// Fixed answers for loads with nobody to ask: no to a large picture, the first page at the
// default resolution.
ILoadQuestions& DeclineLoadQuestions();

// The memory `need` takes with `copies` copies of the picture kept, or empty when the sides are
// out of range (as PixelSurface::CanAllocate decides). Sums beyond 64 bits saturate.
std::optional<PictureSize> SizeOf(const PictureNeed& need, int copies = 1);

// The rule every reader applies once it knows the picture's sides and the memory it will work in,
// and before it allocates anything of the picture's size: a refusal when the sides are out of
// range or the memory cannot hold what the load takes (SizeOf with questions.PictureCopies(),
// checked against questions.Memory(): TooLarge), or when that is more than
// questions.LargePictureBytes() and questions.AgreeToLargePicture says no (Cancelled); empty to
// go on.
std::optional<DecodedPicture> RefuseBeforeAllocating(const PictureNeed& need,
                                                     ILoadQuestions& questions);
// The same for a picture that needs no working memory beside its pixels.
inline std::optional<DecodedPicture> RefuseBeforeAllocating(std::int64_t width, std::int64_t height,
                                                            ILoadQuestions& questions) {
  return RefuseBeforeAllocating(PictureNeed{width, height, 0}, questions);
}

}  // namespace plotmeter
