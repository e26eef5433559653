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
  DecodedPicture picture = Load(m_strFileName, questions);
  if (!picture.IsNull()) InstallGraphBitmap(std::move(picture.pixels), picture.bitsPerPixel);
}

}  // namespace plotmeter
