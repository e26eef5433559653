#include "PdfReader.h"

#include <cairo.h>
#include <poppler.h>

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

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Document = std::unique_ptr<PopplerDocument, Unref>;
using Page = std::unique_ptr<PopplerPage, Unref>;

// The largest side of a picture cairo draws into at once.
constexpr int kCairoMaxSide = 32767;

// A side of the page's picture: ceil(points x dpi / 72), or -1 when there is none (no area, or
// not a number), or kMaxSide + 1 when it exceeds kMaxSide.
std::int64_t PixelSide(double points, int dotsPerInch) {
  const double pixels = std::ceil(points * dotsPerInch / 72.0);
  if (!(pixels >= 1)) return -1;
  if (pixels > static_cast<double>(PixelSurface::kMaxSide)) return PixelSurface::kMaxSide + 1;
  return static_cast<std::int64_t>(pixels);
}

// Draws part of `page` with cairo into `first`, the pixel of the part's top-left corner in rows
// of `stride` bytes: `width` x `height` pixels from (x0, y0) of the page's picture at `scale`
// pixels a point. False when cairo could not.
bool DrawPart(PopplerPage* page, unsigned char* first, int stride, int x0, int y0, int width,
              int height, double scale) {
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(first, CAIRO_FORMAT_ARGB32, width, height, stride);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, -x0, -y0);
  cairo_scale(cr, scale, scale);
  poppler_page_render(page, cr);
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const bool whole = drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return whole;
}

// Draws `page` at `choice` into a new picture, with every check before anything of its size
// is allocated.
DecodedPicture DrawPage(PopplerPage* page, const PageChoice& choice, ILoadQuestions& questions) {
  // The crop box in points, turned by the page's rotation.
  double widthPoints = 0, heightPoints = 0;
  poppler_page_get_size(page, &widthPoints, &heightPoints);
  const std::int64_t width = PixelSide(widthPoints, choice.dotsPerInch);
  const std::int64_t height = PixelSide(heightPoints, choice.dotsPerInch);
  if (width < 0 || height < 0)
    return RefusePicture(PictureError::Damaged,
                         "damaged PDF: page " + std::to_string(choice.page) + " has no area");
  // cairo draws straight into the picture; the memory must also hold as much again for what a
  // page may draw aside first (transparency groups, soft masks).
  const std::uint64_t aside =
      width > 0 && height > 0 ? static_cast<std::uint64_t>(width) * height * 4 : 0;
  if (std::optional<DecodedPicture> refusal =
          RefuseBeforeAllocating(PictureNeed{width, height, aside}, questions))
    return std::move(*refusal);
  PixelSurface pixels = questions.Memory().Allocate(width, height);
  if (pixels.IsNull()) return RefuseNoMemoryFor(width, height);

  // cairo draws onto transparent pixels, premultiplied, which are then laid on the white paper:
  // the page as `pdftocairo` draws it. Cleared, backed with memory, and laid on the paper in
  // bands of rows on the pool.
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  ThreadPool& pool = ThreadPool::Shared();
  ForEachRange(pool, h, 32, [&](int begin, int end, int) {
    const std::size_t bytes = static_cast<std::size_t>(end - begin) * w * sizeof(COLORREF);
    BackWithMemory(pixels.Row(begin), bytes);
    std::memset(pixels.Row(begin), 0, bytes);
  });
  // A picture of more than cairo's largest side is drawn in parts of at most that side.
  const int stride = w * static_cast<int>(sizeof(COLORREF));
  const double scale = choice.dotsPerInch / 72.0;
  for (int y0 = 0; y0 < h; y0 += kCairoMaxSide) {
    for (int x0 = 0; x0 < w; x0 += kCairoMaxSide) {
      auto* first = reinterpret_cast<unsigned char*>(pixels.Row(y0) + x0);
      if (!DrawPart(page, first, stride, x0, y0, std::min(kCairoMaxSide, w - x0),
                    std::min(kCairoMaxSide, h - y0), scale))
        return RefusePicture(PictureError::Damaged, "damaged PDF: poppler cannot draw page " +
                                                        std::to_string(choice.page));
    }
  }
  // Each pixel is alpha, red, green, blue premultiplied, from the high byte down: over white,
  // a colour c of alpha a becomes c + 255 - a.
  ForEachRange(pool, h, 32, [&](int begin, int end, int) {
    for (int y = begin; y < end; ++y) {
      COLORREF* row = pixels.Row(y);
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = row[x];
        const std::uint32_t clear = 255 - (p >> 24);
        row[x] = MakeColor(static_cast<std::uint8_t>(((p >> 16) & 0xFF) + clear),
                           static_cast<std::uint8_t>(((p >> 8) & 0xFF) + clear),
                           static_cast<std::uint8_t>((p & 0xFF) + clear));
      }
    }
  });
  DecodedPicture picture = AcceptPicture(std::move(pixels), 24);
  picture.page = choice.page;
  picture.dotsPerInch = choice.dotsPerInch;
  return picture;
}

DecodedPicture Decode(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions) {
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return RefusePicture(PictureError::TooLarge, "a PDF file of more than 2 GiB");
  // poppler reads the bytes where they are, for as long as the document lives.
  GBytes* bytes = g_bytes_new_static(data, size);
  GError* error = nullptr;
  const Document document(poppler_document_new_from_bytes(bytes, nullptr, &error));
  g_bytes_unref(bytes);
  if (!document) {
    const bool locked =
        error && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED;
    if (error) g_error_free(error);
    if (locked)
      return RefusePicture(PictureError::NotAPicture, "the PDF document needs a password");
    return RefusePicture(PictureError::Damaged, "damaged PDF: poppler cannot read it");
  }
  const int pageCount = poppler_document_get_n_pages(document.get());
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
  const Page page(poppler_document_get_page(document.get(), choice->page - 1));
  if (!page)
    return RefusePicture(PictureError::Damaged,
                         "damaged PDF: poppler cannot read page " + std::to_string(choice->page));
  return DrawPage(page.get(), *choice, questions);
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
  const FileBytes file = ReadFileBytes(path, questions.FileReads());
  if (file.error != PictureError::None) return RefusePicture(file.error, file.reason);
  return DecodePdf(file.data.get(), file.size, questions);
}

}  // namespace plotmeter
