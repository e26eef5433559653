/*
 * Turns the icon's palette indices into Qt images and a shared icon holding both sizes.
 */
#include "IconArt.h"
#include "Resources.h"

namespace plotmeter::res {

QImage MainIconImage(int size) {
  const std::vector<std::uint8_t> pixels = IconPixels(size);
  if (pixels.empty()) return QImage();
  QImage image(size, size, QImage::Format_Indexed8);
  QList<QRgb> colours;
  // The palette entries carry no alpha; without 0xFF on top the colours would be fully
  // transparent.
  for (std::uint32_t rgb : kIconPalette) colours.push_back(0xFF000000u | rgb);
  image.setColorTable(colours);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      image.scanLine(y)[x] = pixels[static_cast<std::size_t>(y * size + x)];
  return image;
}

const QIcon* MainIcon() {
  // Built at the first call, which must come after the QGuiApplication exists because QPixmap
  // needs it.
  static const QIcon icon = [] {
    QIcon i;
    i.addPixmap(QPixmap::fromImage(MainIconImage(32)));
    i.addPixmap(QPixmap::fromImage(MainIconImage(16)));
    return i;
  }();
  return &icon;
}

}  // namespace plotmeter::res
