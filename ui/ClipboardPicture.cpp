/*
 * Turns what a clipboard offers into pixels on white. PictureFormat picks one format name and
 * PictureFromMimeData branches on it: PNG bytes go to DecodeProgramPng, while an image of Qt's and
 * data that Qt decodes both end in FromImage. FromImage allocates without asking, so its callers
 * first put the size to RefuseBeforeAllocating.
 */
#include "ClipboardPicture.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QStringList>

#include "AlphaOnWhite.h"
#include "LoadWait.h"
#include "PictureLoading.h"

namespace plotmeter {

namespace {

constexpr const char* kPngType = "image/png";
// Qt's own type for an image handed over within the program.
constexpr const char* kQtImageType = "application/x-qt-image";

// `image` as a picture, its memory already agreed to.
DecodedPicture FromImage(const QImage& image, IPixelMemory& memory);

}  // namespace

QString PictureFormat(const QMimeData* mime) {
  if (mime == nullptr) return {};
  const QStringList formats = mime->formats();
  if (formats.contains(QLatin1String(kPngType))) return QLatin1String(kPngType);
  const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
  // Among several readable types the first in the order offered wins: of text/html, image/bmp and
  // image/gif it is image/bmp, if Qt has a reader for it.
  for (const QString& format : formats)
    if (format.startsWith(QLatin1String("image/")) && readable.contains(format.toLatin1()))
      return format;
  if (formats.contains(QLatin1String(kQtImageType))) return QLatin1String(kQtImageType);
  return {};
}

bool HoldsPicture(const QMimeData* mime) { return !PictureFormat(mime).isEmpty(); }

DecodedPicture PictureFromMimeData(const QMimeData* mime, ILoadQuestions& questions) {
  const QString format = PictureFormat(mime);
  if (format == QLatin1String(kPngType)) {
    // Held in a variable because the decoder gets only a pointer into these bytes and their
    // length.
    const QByteArray png = mime->data(format);
    CLoadWait wait(QApplication::applicationDisplayName());
    return DecodeProgramPng(reinterpret_cast<const std::uint8_t*>(png.constData()),
                            static_cast<std::size_t>(png.size()), questions, wait);
  }
  if (format == QLatin1String(kQtImageType))
    return PictureFromImage(qvariant_cast<QImage>(mime->imageData()), questions);
  if (!format.isEmpty()) {
    const QByteArray data = mime->data(format);
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    // The sides first, so that the question comes before any decoding.
    const QSize size = reader.size();
    // Without a size ahead of decoding, the question can only come after the read; a failed read
    // is refused there as a null image.
    if (!size.isValid()) return PictureFromImage(reader.read(), questions);
    // Qt's image of the data, then its copy in 0xAARRGGBB (FromImage), 4 bytes a pixel each.
    const std::uint64_t pixels = static_cast<std::uint64_t>(size.width()) * size.height();
    if (auto refused = RefuseBeforeAllocating(
            PictureNeed{size.width(), size.height(), 2 * 4 * pixels}, questions))
      return std::move(*refused);
    const QImage image = reader.read();
    // The question was about the announced sides only. Other sides are asked about afresh, and a
    // failed read, 0 x 0, is refused as an empty image.
    if (image.size() != size) return PictureFromImage(image, questions);
    return FromImage(image, questions.Memory());
  }
  return RefusePicture(PictureError::NotAPicture, "no picture on the clipboard");
}

DecodedPicture PictureFromImage(const QImage& image, ILoadQuestions& questions) {
  if (image.isNull()) return RefusePicture(PictureError::NotAPicture, "an empty image");
  // FromImage's copy in 0xAARRGGBB, unless the image is in that format already.
  const std::uint64_t converted = image.format() == QImage::Format_ARGB32
                                      ? 0
                                      : std::uint64_t{4} * image.width() * image.height();
  if (auto refused =
          RefuseBeforeAllocating(PictureNeed{image.width(), image.height(), converted}, questions))
    return std::move(*refused);
  return FromImage(image, questions.Memory());
}

namespace {

DecodedPicture FromImage(const QImage& image, IPixelMemory& memory) {
  if (image.isNull()) return RefusePicture(PictureError::NotAPicture, "an empty image");
  const int width = image.width(), height = image.height();
  // 0xAARRGGBB, not premultiplied.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  PixelSurface pixels = memory.Allocate(width, height);
  // The source is not null here, so a null conversion means that memory ran short, as a null
  // surface does.
  if (argb.isNull() || pixels.IsNull()) return RefuseNoMemoryFor(width, height);
  for (int y = 0; y < height; ++y) {
    const QRgb* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    COLORREF* to = pixels.Row(y);
    for (int x = 0; x < width; ++x) {
      const QRgb c = from[x];
      // Alpha is made unsigned before the shift, since 255 << 24 does not fit a 32-bit int. Pure
      // red at alpha 128 comes out as 255, 127, 127.
      to[x] = OnWhite((std::uint32_t{static_cast<std::uint8_t>(qAlpha(c))} << 24) |
                      MakeColor(static_cast<std::uint8_t>(qRed(c)),
                                static_cast<std::uint8_t>(qGreen(c)),
                                static_cast<std::uint8_t>(qBlue(c))));
    }
  }
  // The depth is the source's, not the 32 of the converted copy: an 8-bit indexed image reports 8.
  return AcceptPicture(std::move(pixels), image.depth());
}

}  // namespace

}  // namespace plotmeter
