// Reader of PDF files over poppler's GLib interface, drawing with cairo: one page of a document,
// drawn as a picture at a chosen resolution, or none. Standard library, poppler and cairo only;
// files are read through ReadFileBytes.
//
// The page and the resolution come from ILoadQuestions::ChoosePage, asked once the page count
// is known. The page's crop box (what PDF viewers show, the media box where there is none), turned
// by the page's own rotation, is drawn at that resolution by poppler with cairo, antialiased, on
// white paper, ceil(points x dots per inch / 72) pixels a side, as `pdftocairo -cropbox` draws
// it; a picture with a side over cairo's 32767 is drawn in parts of at most that side. Documents
// encrypted without a user password open, as in every viewer.
//
// A file is refused, with a null picture, its kind and a reason: NotAPicture without "%PDF-"
// in its first 1024 bytes, and for a document that needs a password; Truncated without a
// "%%EOF" marker in its last 1024 bytes (where a cut file loses it); Cancelled when ChoosePage
// gives no answer, or one outside the document's pages or 1..PageChoice::kMaxDotsPerInch, or
// when RefuseBeforeAllocating says so; TooLarge when the page's picture, or twice its size for
// what a page may draw aside, do not fit the memory (checked before poppler draws), or a side
// exceeds PixelSurface::kMaxSide; Damaged for the rest (poppler cannot read the document or the
// page, no pages, a page without area, a page poppler cannot draw).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

namespace plotmeter {

// How far into a file its "%PDF-" header may lie, and how far from its end the "%%EOF"
// marker: the window PDF readers search.
constexpr std::size_t kPdfMarkerWindow = 1024;

// Whether "%PDF-" occurs within the first kPdfMarkerWindow bytes of data.
bool HasPdfSignature(const std::uint8_t* data, std::size_t size);

// Draws the page of the document held in data[0, size) that questions.ChoosePage names. The
// picture carries the page and resolution drawn (DecodedPicture::page, dotsPerInch) and 24 bits
// per pixel.
DecodedPicture DecodePdf(const std::uint8_t* data, std::size_t size, ILoadQuestions& questions);

// Reads the file at path once (see ReadFileBytes) and decodes it as DecodePdf does.
DecodedPicture LoadPdfFile(const std::string& path, ILoadQuestions& questions);

}  // namespace plotmeter
