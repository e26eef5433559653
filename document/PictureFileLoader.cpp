/*
 * Puts LoadPictureFile behind the IPictureLoader interface, through one stateless loader created
 * on first use and shared by all its callers.
 */
#include "GraphDocument.h"
#include "PictureFile.h"

namespace plotmeter {

namespace {

class CPictureFileLoader final : public IPictureLoader {
 public:
  DecodedPicture Load(const std::string& path, ILoadQuestions& questions) override {
    return LoadPictureFile(path, questions);
  }
};

}  // namespace

IPictureLoader& PictureFileLoader() {
  static CPictureFileLoader loader;
  return loader;
}

}  // namespace plotmeter
