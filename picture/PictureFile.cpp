#include "PictureFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "BmpReader.h"
#include "JpegReader.h"
#include "PngReader.h"

namespace plotmeter {

namespace {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

DecodedPicture LoadPictureFile(const std::string& path) {
  std::uint8_t magic[8] = {};
  std::size_t got = 0;
  {
    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
    if (!file) return RefusePicture(PictureError::Missing, "cannot open the file");
    got = std::fread(magic, 1, sizeof magic, file.get());
    // A folder opens, but does not read: it is no file, not an empty one.
    if (std::ferror(file.get()))
      return RefusePicture(PictureError::Missing, "cannot read the file");
  }
  if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') return LoadBmpFile(path);
  if (HasPngSignature(magic, got)) return LoadPngFile(path);
  if (HasJpegSignature(magic, got)) return LoadJpegFile(path);
  if (got == 0) return RefusePicture(PictureError::Truncated, "the file is empty");
  return RefusePicture(PictureError::NotAPicture, "not a picture format Plotmeter reads");
}

}  // namespace plotmeter
