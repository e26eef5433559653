#include "PdfReader.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "FileBytes.h"
#include "MemoryProbe.h"
#include "ThreadPool.h"

namespace plotmeter {

namespace {

bool Contains(const std::uint8_t* data, std::size_t size, const char* marker) {
  const std::size_t n = std::strlen(marker);
  if (size < n) return false;
  const std::uint8_t* end = data + size;
  return std::search(data, end, marker, marker + n) != end;
}

// poppler reports every oddity of a file on the standard error; the reader's refusals say what
// matters, so its reports are dropped.
void IgnorePopplerReport(const std::string&, void*) {}

// A side of the page's picture: ceil(points x dpi / 72), or -1 when there is none (no area, or
// not a number), or kMaxSide + 1 when it exceeds kMaxSide.
std::int64_t PixelSide(double points, int dotsPerInch) {
  const double pixels = std::ceil(points * dotsPerInch / 72.0);
  if (!(pixels >= 1)) return -1;
  if (pixels > static_cast<double>(PixelSurface::kMaxSide)) return PixelSurface::kMaxSide + 1;
  return static_cast<std::int64_t>(pixels);
}

// Draws `page` at `choice` into a new picture, with every check before poppler allocates.
DecodedPicture DrawPage(const poppler::page& page, const PageChoice& choice,
                        ILoadQuestions& questions) {
  const poppler::rectf box = page.page_rect(poppler::crop_box);
  double widthPoints = box.width(), heightPoints = box.height();
  const poppler::page::orientation_enum turned = page.orientation();
  if (turned == poppler::page::landscape || turned == poppler::page::seascape)
    std::swap(widthPoints, heightPoints);
  const std::int64_t width = PixelSide(widthPoints, choice.dotsPerInch);
  const std::int64_t height = PixelSide(heightPoints, choice.dotsPerInch);
  if (width < 0 || height < 0)
    return RefusePicture(PictureError::Damaged,
                         "damaged PDF: page " + std::to_string(choice.page) + " has no area");
  if (std::optional<DecodedPicture> refusal = RefuseBeforeAllocating(width, height, questions))
    return std::move(*refusal);
  // poppler draws three bytes a pixel with an alpha byte beside them and gives back a copy of
  // its drawing, which is then turned into the picture: 3 + 1 + 3 bytes a pixel while it draws,
  // 3 + 4 after.
  if (!FitsInMemory(std::uint64_t{7} * static_cast<std::uint64_t>(width) * height))
    return RefuseNoMemoryFor(width, height);

  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing |
                            poppler::page_renderer::text_antialiasing);
  renderer.set_paper_color(0xFFFFFFFFu);
  // The same pixels as poppler's four bytes a pixel, in less memory and so in less time.
  renderer.set_image_format(poppler::image::format_rgb24);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const double dpi = choice.dotsPerInch;
  ThreadPool& pool = ThreadPool::Shared();
  poppler::image drawn = renderer.render_page(&page, dpi, dpi, 0, 0, w, h);
  if (!drawn.is_valid() || drawn.width() != w || drawn.height() != h ||
      drawn.format() != poppler::image::format_rgb24 || drawn.bytes_per_row() < 3 * w)
    return RefusePicture(PictureError::Damaged,
                         "damaged PDF: poppler cannot draw page " + std::to_string(choice.page));

  // Each pixel is the bytes red, green, blue (opaque on the white paper). Bands of rows on the
  // pool, each band's fresh rows backed with memory just before they are written.
  PixelSurface pixels = PixelSurface::Allocate(width, height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  const char* const first = drawn.const_data();
  const std::size_t stride = static_cast<std::size_t>(drawn.bytes_per_row());
  ForEachRange(pool, h, 32, [&](int begin, int end, int) {
    BackWithMemory(pixels.Row(begin), static_cast<std::size_t>(end - begin) * w * 4);
    for (int y = begin; y < end; ++y) {
      const auto* in = reinterpret_cast<const std::uint8_t*>(first + y * stride);
      COLORREF* out = pixels.Row(y);
      for (int x = 0; x < w; ++x, in += 3) out[x] = MakeColor(in[0], in[1], in[2]);
    }
  });
  DecodedPicture picture = AcceptPicture(std::move(pixels), 24);
  picture.page = choice.page;
  picture.dotsPerInch = choice.dotsPerInch;
  return picture;
}

DecodedPicture Decode(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions) {
  static const bool quiet = (poppler::set_debug_error_function(IgnorePopplerReport, nullptr), true);
  static_cast<void>(quiet);
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return RefusePicture(PictureError::TooLarge, "a PDF file of more than 2 GiB");
  const std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(
      reinterpret_cast<const char*>(data), static_cast<int>(size)));
  if (!document) return RefusePicture(PictureError::Damaged, "damaged PDF: poppler cannot read it");
  if (document->is_locked())
    return RefusePicture(PictureError::NotAPicture, "the PDF document needs a password");
  const int pageCount = document->pages();
  if (pageCount < 1) return RefusePicture(PictureError::Damaged, "damaged PDF: no pages");

  const std::optional<PageChoice> choice = questions.ChoosePage(pageCount);
  if (!choice) return RefusePicture(PictureError::Cancelled, "the user chose no page");
  if (choice->page < 1 || choice->page > pageCount ||
      choice->dotsPerInch < PageChoice::kMinDotsPerInch ||
      choice->dotsPerInch > PageChoice::kMaxDotsPerInch)
    return RefusePicture(PictureError::Cancelled, "no page " + std::to_string(choice->page) +
                                                      " at " + std::to_string(choice->dotsPerInch) +
                                                      " dots per inch in " +
                                                      std::to_string(pageCount) + " pages");
  const std::unique_ptr<poppler::page> page(document->create_page(choice->page - 1));
  if (!page)
    return RefusePicture(PictureError::Damaged,
                         "damaged PDF: poppler cannot read page " + std::to_string(choice->page));
  return DrawPage(*page, *choice, questions);
}

}  // namespace

bool HasPdfSignature(const std::uint8_t* data, std::size_t size) {
  return data != nullptr && Contains(data, std::min(size, kPdfMarkerWindow), "%PDF-");
}

DecodedPicture DecodePdf(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions) {
  if (!HasPdfSignature(data, size))
    return RefusePicture(PictureError::NotAPicture, "not a PDF file");
  const std::size_t tail = std::min(size, kPdfMarkerWindow);
  if (!Contains(data + size - tail, tail, "%%EOF"))
    return RefusePicture(PictureError::Truncated, "the PDF file ends before its %%EOF marker");
  try {
    return Decode(data, size, questions);
  } catch (const std::bad_alloc&) {
    return RefusePicture(PictureError::TooLarge, "poppler ran out of memory");
  }
}

DecodedPicture LoadPdfFile(const std::string& path, ILoadQuestions& questions) {
  const FileBytes file = ReadFileBytes(path);
  if (file.error != PictureError::None) return RefusePicture(file.error, file.reason);
  return DecodePdf(file.data.get(), file.size, questions);
}

}  // namespace plotmeter
