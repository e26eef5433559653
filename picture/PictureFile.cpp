#include "PictureFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "BmpReader.h"

namespace plotmeter {

namespace {

DecodedPicture Refuse(PictureError error, std::string reason) {
  DecodedPicture picture;
  picture.error = error;
  picture.reason = std::move(reason);
  return picture;
}

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

DecodedPicture LoadPictureFile(const std::string& path) {
  unsigned char magic[8] = {};
  std::size_t got = 0;
  {
    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
    if (!file) return Refuse(PictureError::Missing, "cannot open the file");
    got = std::fread(magic, 1, sizeof magic, file.get());
  }
  if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') return LoadBmpFile(path);
  if (got == 0) return Refuse(PictureError::Truncated, "the file is empty");
  return Refuse(PictureError::NotAPicture, "not a picture format Plotmeter reads");
}

}  // namespace plotmeter
