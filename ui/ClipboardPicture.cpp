/*
 * Takes MIME data to a DecodedPicture by one of two routes: PNG bytes go to DecodePng, otherwise
 * the QImage goes through PictureFromImage, which copies it row by row into a PixelSurface.
 * HoldsPicture tests for the same two formats without decoding, so its yes can still end in a
 * refusal.
 */
#include "ClipboardPicture.h"

#include <QByteArray>
#include <QImage>
#include <QMimeData>

#include "AlphaOnWhite.h"
#include "PngReader.h"

namespace plotmeter {

namespace {

constexpr const char* kPngType = "image/png";

}  // namespace

bool HoldsPicture(const QMimeData* mime) {
  return mime != nullptr && (mime->hasFormat(kPngType) || mime->hasImage());
}

DecodedPicture PictureFromMimeData(const QMimeData* mime, ILoadQuestions& questions) {
  if (mime != nullptr && mime->hasFormat(kPngType)) {
    const QByteArray png = mime->data(kPngType);
    return DecodePng(reinterpret_cast<const std::uint8_t*>(png.constData()),
                     static_cast<std::size_t>(png.size()), questions);
  }
  if (mime != nullptr && mime->hasImage())
    return PictureFromImage(qvariant_cast<QImage>(mime->imageData()), questions);
  return RefusePicture(PictureError::NotAPicture, "no picture on the clipboard");
}

DecodedPicture PictureFromImage(const QImage& image, ILoadQuestions& questions) {
  if (image.isNull()) return RefusePicture(PictureError::NotAPicture, "an empty image");
  const int width = image.width(), height = image.height();
  // Asked before convertToFormat and Allocate, which can each take four bytes a pixel: 10000 x
  // 10000 pixels may need 400 MB twice.
  if (auto refused = RefuseBeforeAllocating(width, height, questions)) return std::move(*refused);
  // 0xAARRGGBB, not premultiplied.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  PixelSurface pixels = PixelSurface::Allocate(width, height);
  if (argb.isNull() || pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  for (int y = 0; y < height; ++y) {
    const QRgb* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    COLORREF* to = pixels.Row(y);
    for (int x = 0; x < width; ++x) {
      const QRgb c = from[x];
      // QRgb has red in bits 16 to 23, COLORREF in bits 0 to 7, so the channels are packed anew:
      // opaque red 0xFFFF0000 reaches OnWhite as 0xFF0000FF.
      to[x] = OnWhite((std::uint32_t{static_cast<std::uint8_t>(qAlpha(c))} << 24) |
                      MakeColor(static_cast<std::uint8_t>(qRed(c)),
                                static_cast<std::uint8_t>(qGreen(c)),
                                static_cast<std::uint8_t>(qBlue(c))));
    }
  }
  return AcceptPicture(std::move(pixels), image.depth());
}

}  // namespace plotmeter
