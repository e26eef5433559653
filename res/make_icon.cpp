// Writes icon 128 as a file: OUTPUT.ico (both images, for the Windows resource script),
// OUTPUT.svg (the scalable theme icon) or OUTPUT.png SIZE (a theme icon of SIZE pixels).
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "IconArt.h"

namespace {

// The length test comes first because the unsigned subtraction would wrap for a string shorter
// than the tail. Case counts: "A.ICO" does not end with ".ico".
bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

bool WriteBytes(const char* path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::perror(path);
    return false;
  }
  const bool ok = std::fwrite(data, 1, size, f) == size;
  // fclose stands left of && so that the file is closed after a short write too; its result counts
  // because buffered bytes may fail to reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

bool WritePng(const char* path, int size) {
  const std::vector<std::uint8_t> pixels = plotmeter::res::IconPixelsScaled(size);
  if (pixels.empty()) {
    std::fprintf(stderr, "no icon of %d pixels\n", size);
    return false;
  }
  QImage image(size, size, QImage::Format_Indexed8);
  QList<QRgb> colours;
  // QRgb holds alpha in its top byte, so the OR makes each palette entry opaque.
  for (std::uint32_t rgb : plotmeter::res::kIconPalette) colours.push_back(0xFF000000u | rgb);
  image.setColorTable(colours);
  // The indices are packed row by row: at size 18, pixel (3, 2) is element 39. QImage pads its
  // rows to 4 bytes (20 here), hence scanLine for each row.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      image.scanLine(y)[x] = pixels[static_cast<std::size_t>(y * size + x)];
  return image.save(QString::fromLocal8Bit(path), "png");
}

}  // namespace

// Exits with 0 when written, 1 when that failed, 2 for unusable arguments.
int main(int argc, char** argv) {
  const std::string out = argc >= 2 ? argv[1] : "";
  bool ok = false;
  if (argc == 2 && EndsWith(out, ".ico")) {
    const auto bytes = plotmeter::res::IconFileBytes();
    ok = WriteBytes(argv[1], bytes.data(), bytes.size());
  } else if (argc == 2 && EndsWith(out, ".svg")) {
    const std::string svg = plotmeter::res::IconSvg();
    ok = WriteBytes(argv[1], svg.data(), svg.size());
  } else if (argc == 3 && EndsWith(out, ".png")) {
    ok = WritePng(argv[1], std::atoi(argv[2]));
  } else {
    std::fprintf(stderr, "usage: %s OUTPUT.ico | OUTPUT.svg | OUTPUT.png SIZE\n", argv[0]);
    return 2;
  }
  return ok ? 0 : 1;
}
