#include "GraphDocument.h"

#include <utility>

#include "PictureFile.h"

namespace plotmeter {

namespace {

class CPictureFileLoader final : public IPictureLoader {
 public:
  DecodedPicture Load(const std::string& path, ILoadQuestions& questions) override {
    return LoadPictureFile(path, questions);
  }
};

// Answers ChoosePage with `choice` while the document has that page, and leaves the rest, and
// a document without it, to `questions`.
class CSamePageQuestions final : public ILoadQuestions {
 public:
  CSamePageQuestions(ILoadQuestions& questions, std::optional<PageChoice> choice)
      : m_questions(questions), m_choice(choice) {}
  std::uint64_t LargePictureBytes() const override { return m_questions.LargePictureBytes(); }
  bool AgreeToLargePicture(const PictureSize& size) override {
    return m_questions.AgreeToLargePicture(size);
  }
  std::optional<PageChoice> ChoosePage(int pageCount) override {
    if (m_choice && m_choice->page <= pageCount) return m_choice;
    return m_questions.ChoosePage(pageCount);
  }

 private:
  ILoadQuestions& m_questions;
  std::optional<PageChoice> m_choice;
};

// The page and resolution a loaded picture was drawn at, when it is a document's page.
std::optional<PageChoice> PageChoiceOf(const DecodedPicture& picture) {
  if (picture.page <= 0) return std::nullopt;
  return PageChoice{picture.page, picture.dotsPerInch};
}

}  // namespace

IPictureLoader& PictureFileLoader() {
  static CPictureFileLoader loader;
  return loader;
}

CGraphDocument::CGraphDocument(CCalibration& calibration, IPictureLoader& loader)
    : m_calibration(calibration), m_loader(loader) {}

CGraphDocument::~CGraphDocument() = default;

DecodedPicture CGraphDocument::Load(const std::string& path, ILoadQuestions& questions) {
  DecodedPicture picture = m_loader.Load(path, questions);
  m_lastLoadError = picture.error;
  m_strLastLoadReason = picture.reason;
  return picture;
}

void CGraphDocument::Replace(PixelSurface&& pixels, int bitsPerPixel) {
  m_picture = std::move(pixels);
  const bool none = m_picture.IsNull();
  m_nBitsPerPixel = none ? 0 : bitsPerPixel;
  m_hPicture = none ? kNoPicture : NewPictureHandle();
}

void CGraphDocument::OpenGraph(const std::string& path, ILoadQuestions& questions) {
  DecodedPicture picture = Load(path, questions);
  if (picture.error == PictureError::Cancelled) return;
  m_strFileName = path;
  m_pageChoice = PageChoiceOf(picture);
  if (picture.IsNull()) {
    m_hGraphBitmap = kNoPicture;
  } else {
    Replace(std::move(picture.pixels), picture.bitsPerPixel);
    m_hGraphBitmap = m_hPicture;
  }
  InvalidateGraph();
  OnNewPicture();
  m_calibration.ResetAxisValues();
  m_calibration.Restart();
}

void CGraphDocument::InstallGraphBitmap(PixelSurface&& pixels, int bitsPerPixel) {
  Replace(std::move(pixels), bitsPerPixel);
  m_hGraphBitmap = m_hPicture;
  InvalidateGraph();
  OnNewPicture();
  m_calibration.Restart();
}

RotateStatus CGraphDocument::RotateGraph(double dRadians, RotateDirection direction,
                                         IRotationProgress& progress) {
  if (m_hGraphBitmap == kNoPicture) return RotateStatus::NullSource;
  const double angle = direction == RotateDirection::Clockwise ? -dRadians : dRadians;
  RotateResult result = RotateSurfaceChecked(m_picture, angle, kRotateFill, progress);
  // A rotation that fails keeps the picture and the calibration, rather than leaving none.
  if (result.status == RotateStatus::Ok)
    InstallGraphBitmap(std::move(result.surface), kRotatedBitsPerPixel);
  return result.status;
}

void CGraphDocument::RestoreGraph(ILoadQuestions& questions) {
  CSamePageQuestions samePage(questions, m_pageChoice);
  DecodedPicture picture = Load(m_strFileName, samePage);
  if (picture.IsNull()) return;
  m_pageChoice = PageChoiceOf(picture);
  InstallGraphBitmap(std::move(picture.pixels), picture.bitsPerPixel);
}

}  // namespace plotmeter
