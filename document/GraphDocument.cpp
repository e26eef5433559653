/*
 * Keeps the picture on show together with what it takes to get it again: a file path with its
 * fingerprint and page, or a pasted copy, plus the turns made since. Commands that load, copy or
 * turn put the new pixels in a local first, so a failed restore, paste or turn can return with the
 * old picture intact. A picture that is taken goes through Replace, which gives it a handle, then
 * the repaint and calibration restart, and last through Report. An opened file that fails to load
 * skips Replace but still does the rest.
 */
#include "GraphDocument.h"

#include <algorithm>
#include <utility>

namespace plotmeter {

namespace {

// The document's memory and observer of reads for a load; answers ChoosePage with `choice`
// (when given) while the document has that page, and leaves the rest, and a document without
// it, to `questions`.
class CDocumentQuestions final : public ILoadQuestions {
 public:
  CDocumentQuestions(ILoadQuestions& questions, std::optional<PageChoice> choice,
                     IPixelMemory& memory, IFileReadObserver* reads)
      : m_questions(questions), m_choice(choice), m_memory(memory), m_reads(reads) {}
  IPixelMemory& Memory() const override { return m_memory; }
  IFileReadObserver* FileReads() const override { return m_reads; }
  int PictureCopies() const override { return m_questions.PictureCopies(); }
  std::uint64_t LargePictureBytes() const override { return m_questions.LargePictureBytes(); }
  bool AgreeToLargePicture(const PictureSize& size) override {
    return m_questions.AgreeToLargePicture(size);
  }
  std::optional<PageChoice> ChoosePage(int pageCount) override {
    // With page 3 remembered, a document of 3 pages is answered at once, while one that now has 2
    // goes to the wrapped questions.
    if (m_choice && m_choice->page <= pageCount) return m_choice;
    return m_questions.ChoosePage(pageCount);
  }

 private:
  ILoadQuestions& m_questions;
  std::optional<PageChoice> m_choice;
  IPixelMemory& m_memory;
  IFileReadObserver* m_reads;
};

// The page and resolution a loaded picture was drawn at, when it is a document's page.
std::optional<PageChoice> PageChoiceOf(const DecodedPicture& picture) {
  // A page of 0 or less means the picture is not a document's page, so there is no choice to
  // remember.
  if (picture.page <= 0) return std::nullopt;
  return PageChoice{picture.page, picture.dotsPerInch};
}

// A copy of `pixels` from `memory`, or the null surface when the memory refuses it.
PixelSurface CopyOf(const PixelSurface& pixels, IPixelMemory& memory) {
  PixelSurface copy = memory.Allocate(pixels.Width(), pixels.Height());
  if (!copy.IsNull()) std::copy_n(pixels.Data(), pixels.PixelCount(), copy.Data());
  return copy;
}

}  // namespace

CGraphDocument::CGraphDocument(CCalibration& calibration, IPictureLoader& loader,
                               IPixelMemory& memory, IFileReadObserver* reads)
    : m_calibration(calibration), m_loader(loader), m_memory(memory), m_reads(reads) {}

CGraphDocument::~CGraphDocument() = default;

DecodedPicture CGraphDocument::Load(const std::string& path, ILoadQuestions& questions,
                                    std::optional<PictureSource>& fingerprint) {
  // Taken before the load reads the file: a change meanwhile shows as a changed file later,
  // never as the picture on show.
  PictureSource source;
  std::string reason;
  fingerprint.reset();
  if (FingerprintFile(path, source, reason)) fingerprint = std::move(source);
  // Has no page choice of its own, so ChoosePage passes straight through; for RestoreGraph it
  // reaches a second wrapper, which answers with the remembered page.
  CDocumentQuestions own(questions, std::nullopt, m_memory, m_reads);
  DecodedPicture picture = m_loader.Load(path, own);
  // Recorded for every outcome, a cancelled load included, before the caller decides whether to
  // take the picture.
  m_lastLoadError = picture.error;
  return picture;
}

void CGraphDocument::Replace(PixelSurface&& pixels, int bitsPerPixel) {
  m_picture = std::move(pixels);
  // Tested after the move, on the member: depth and handle follow the pixels now held, so a null
  // surface ends with depth 0 and kNoPicture.
  const bool none = m_picture.IsNull();
  m_nBitsPerPixel = none ? 0 : bitsPerPixel;
  m_hPicture = none ? kNoPicture : NewPictureHandle();
}

PictureSource CGraphDocument::GetPictureSource() const {
  PictureSource source;
  if (!m_strFileName.empty()) {
    // Must come first: the assignment overwrites the whole source, and the kind, path and page are
    // then set on top of it.
    if (m_fingerprint) source = *m_fingerprint;
    source.kind = PictureSource::Kind::File;
    source.path = m_strFileName;
    if (m_pageChoice) {
      source.page = m_pageChoice->page;
      source.dotsPerInch = m_pageChoice->dotsPerInch;
    }
  } else if (!m_pasted.IsNull()) {
    source.kind = PictureSource::Kind::Pasted;
  }
  // Taken from the picture on show, so after a turn these are the turned picture's sides, not the
  // file's.
  source.width = m_picture.Width();
  source.height = m_picture.Height();
  source.rotations = m_rotations;
  return source;
}

void CGraphDocument::Report() {
  if (m_session) m_session->SetPicture(GetPictureSource());
  OnPictureTaken();
}

// Install does the same without ResetAxisValues, so a turned or restored picture keeps its axis
// values.
void CGraphDocument::StartOver() {
  InvalidateGraph();
  OnNewPicture();
  m_calibration.ResetAxisValues();
  m_calibration.Restart();
}

void CGraphDocument::OpenGraph(const std::string& path, ILoadQuestions& questions) {
  std::optional<PictureSource> fingerprint;
  DecodedPicture picture = Load(path, questions, fingerprint);
  // Only a cancel stops here; any other failure goes on to TakeOpened, which makes the path
  // current even without a picture.
  if (picture.error == PictureError::Cancelled) return;
  TakeOpened(path, std::move(picture), std::move(fingerprint));
}

bool CGraphDocument::OpenGraphIfLoaded(const std::string& path, ILoadQuestions& questions) {
  std::optional<PictureSource> fingerprint;
  DecodedPicture picture = Load(path, questions, fingerprint);
  if (picture.IsNull()) return false;
  TakeOpened(path, std::move(picture), std::move(fingerprint));
  return true;
}

void CGraphDocument::TakeOpened(const std::string& path, DecodedPicture picture,
                                std::optional<PictureSource> fingerprint) {
  m_strFileName = path;
  m_fingerprint = std::move(fingerprint);
  m_rotations.clear();
  m_pageChoice = PageChoiceOf(picture);
  m_pasted = PixelSurface();
  m_bLastLoadFailed = picture.IsNull();
  // On a failure the old pixels and m_hPicture stay, but the flag makes GetGraphBitmap answer
  // kNoPicture, so RotateGraph refuses until a picture is taken again.
  if (!m_bLastLoadFailed) Replace(std::move(picture.pixels), picture.bitsPerPixel);
  StartOver();
  Report();
}

void CGraphDocument::PasteGraph(DecodedPicture picture) {
  m_lastLoadError = picture.error;
  if (picture.IsNull()) return;
  // Made before the file name or picture changes, so a refused copy can still return. It stays
  // apart from m_picture, which turns replace, so that RestoreGraph has the unturned pixels.
  PixelSurface kept = CopyOf(picture.pixels, m_memory);
  if (kept.IsNull()) {
    m_lastLoadError = PictureError::TooLarge;
    return;
  }
  m_strFileName.clear();
  m_fingerprint.reset();
  m_pasted = std::move(kept);
  m_nPastedBitsPerPixel = picture.bitsPerPixel;
  m_bLastLoadFailed = false;
  m_rotations.clear();
  Replace(std::move(picture.pixels), picture.bitsPerPixel);
  StartOver();
  Report();
}

void CGraphDocument::InstallGraphBitmap(PixelSurface&& pixels, int bitsPerPixel) {
  m_rotations.clear();  // a picture from elsewhere: no turn of the source
  Install(std::move(pixels), bitsPerPixel);
  Report();
}

// Leaves m_rotations alone, because RotateGraph has just added its turn; InstallGraphBitmap and
// RestoreGraph clear the list themselves before calling.
void CGraphDocument::Install(PixelSurface&& pixels, int bitsPerPixel) {
  Replace(std::move(pixels), bitsPerPixel);
  m_bLastLoadFailed = false;
  InvalidateGraph();
  OnNewPicture();
  m_calibration.Restart();
}

RotateStatus CGraphDocument::RotateGraph(double dRadians, RotateDirection direction,
                                         IRotationProgress& progress) {
  if (GetGraphBitmap() == kNoPicture) return RotateStatus::NullSource;
  // A clockwise turn of 0.5 is passed on as -0.5, while the list of turns below keeps 0.5 with its
  // clockwise flag.
  const double angle = direction == RotateDirection::Clockwise ? -dRadians : dRadians;
  RotateResult result = RotateSurfaceChecked(m_picture, angle, kRotateFill, progress,
                                             RotationKernel::Auto, ThreadPool::Shared(), m_memory);
  // A rotation that fails keeps the picture and the calibration, rather than leaving none.
  if (result.status == RotateStatus::Ok) {
    // The turn is the picture's before the window hears of the new one.
    m_rotations.push_back({dRadians, direction == RotateDirection::Clockwise});
    Install(std::move(result.surface), kRotatedBitsPerPixel);
    Report();
  }
  return result.status;
}

void CGraphDocument::RestoreGraph(ILoadQuestions& questions) {
  DecodedPicture picture;
  if (m_strFileName.empty()) {
    if (m_pasted.IsNull()) return;  // nothing chosen yet
    // Copied rather than moved, so that m_pasted is still there for the next restore.
    picture = AcceptPicture(CopyOf(m_pasted, m_memory), m_nPastedBitsPerPixel);
    m_lastLoadError = picture.IsNull() ? PictureError::TooLarge : PictureError::None;
  } else {
    CDocumentQuestions samePage(questions, m_pageChoice, m_memory, m_reads);
    // A local, so a reload that fails leaves m_fingerprint and m_pageChoice as the last taken load
    // set them.
    std::optional<PictureSource> fingerprint;
    picture = Load(m_strFileName, samePage, fingerprint);
    if (!picture.IsNull()) {
      m_pageChoice = PageChoiceOf(picture);
      m_fingerprint = std::move(fingerprint);
    }
  }
  if (picture.IsNull()) return;
  m_rotations.clear();
  Install(std::move(picture.pixels), picture.bitsPerPixel);
  Report();
}

}  // namespace plotmeter
