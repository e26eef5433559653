// The main window's document: the current picture, the path of its file, and the commands that
// change the picture (open, paste, install, rotate, restore), each in the order of its steps,
// which decides what changes, what stays on a failure and when the calibration restarts.
// The main window holds one (CMainDocument) beside its calibration; the graph window draws its
// picture through IShownPicture. Pictures come from files through an IPictureLoader, or from the
// clipboard already decoded. Standard library only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Calibration.h"
#include "DecodedPicture.h"
#include "LoadQuestions.h"
#include "PictureHandle.h"
#include "RotateSurface.h"
#include "Session.h"

namespace plotmeter {

// Reads picture files: the picture at path, or a refusal with its kind and reason; `questions`
// answers what the file leaves to the user.
class IPictureLoader {
 public:
  virtual ~IPictureLoader() = default;
  virtual DecodedPicture Load(const std::string& path, ILoadQuestions& questions) = 0;
};

// The in-process loader: LoadPictureFile (the file's content picks the reader), in
// plotmeter_document_files.
IPictureLoader& PictureFileLoader();

enum class RotateDirection { Clockwise, Anticlockwise };

// The picture a view shows, as the document provides it: whether one has been chosen, the
// pixels on show, their handle and depth.
class IShownPicture {
 public:
  virtual ~IShownPicture() = default;
  virtual bool HasGraph() const = 0;
  virtual const PixelSurface& GetPicture() const = 0;
  virtual PictureHandle GetPictureHandle() const = 0;
  virtual int GetPictureBitsPerPixel() const = 0;
};

class CGraphDocument : public IShownPicture {
 public:
  // The background of a rotated picture: white.
  static constexpr COLORREF kRotateFill = 0xFFFFFF;
  // A rotated picture is made in the display's format, whatever the source's depth was.
  static constexpr int kRotatedBitsPerPixel = 32;
  // The copies of a pasted picture's pixels that PasteGraph keeps: the one on show and the one
  // RestoreGraph brings back. The load of a paste asks for them (ILoadQuestions::PictureCopies).
  static constexpr int kPastedCopies = 2;

  // `calibration` restarts with every new picture; `loader` reads the files; the pictures, their
  // copies and turns take their memory from `memory`, and `reads` (when given) is told of every
  // read of a picture file. All outlive the document.
  CGraphDocument(CCalibration& calibration, IPictureLoader& loader,
                 IPixelMemory& memory = SystemPixelMemory(), IFileReadObserver* reads = nullptr);
  ~CGraphDocument() override;
  CGraphDocument(const CGraphDocument&) = delete;
  CGraphDocument& operator=(const CGraphDocument&) = delete;

  // A path confirmed in the Open dialog: it becomes GetFileName() and is loaded. A picture that
  // loads becomes the current one, with a new handle in GetGraphBitmap(); one that does not
  // leaves the current picture (or none) in place and GetGraphBitmap() kNoPicture. Either way
  // the graph window then repaints, the axis values go back to 0, 100, 0, 100 and the
  // calibration restarts at step 1. A load the user cancels (a No to one of `questions`) changes
  // nothing but GetLastLoadError().
  void OpenGraph(const std::string& path, ILoadQuestions& questions = DeclineLoadQuestions());
  // As OpenGraph, but only a picture that loads is taken: a file that gives none, or a load the
  // user declines, changes nothing but GetLastLoadError(). Returns whether it was taken.
  bool OpenGraphIfLoaded(const std::string& path,
                         ILoadQuestions& questions = DeclineLoadQuestions());

  // A picture with no file behind it (pasted from the clipboard) becomes the current one as an
  // opened file's does (repaint, axis values reset, calibration at step 1), and GetFileName()
  // becomes empty. The document keeps a copy of its pixels, which RestoreGraph brings back: a
  // pasted picture takes twice its memory. A refusal (no pixels), or a copy the memory refuses,
  // changes nothing but GetLastLoadError().
  void PasteGraph(DecodedPicture picture);

  // Makes `pixels` (of the given bits per pixel) the current picture under a new handle, or,
  // when null, leaves no picture; the previous one is gone. Then the graph window repaints and
  // the calibration restarts at step 1; the axis values and the file name stay.
  void InstallGraphBitmap(PixelSurface&& pixels, int bitsPerPixel);

  // Turns the current picture by dRadians (clockwise as seen on the screen: by -dRadians) onto
  // kRotateFill, reporting its rows to `progress`, and installs the result. Without a picture
  // from the last load, rotation or restore (GetGraphBitmap() kNoPicture) or when the turned
  // picture cannot be made, nothing changes (no restart either) and the status says why.
  RotateStatus RotateGraph(double dRadians, RotateDirection direction, IRotationProgress& progress);

  // Loads GetFileName() again, or copies the pasted picture again, and installs that picture
  // (see InstallGraphBitmap). When it cannot be had, nothing changes (picture, handle,
  // calibration), only GetLastLoadError() tells why: the picture on show stays usable rather
  // than being dropped. A document file is drawn at the page and resolution of the last picture
  // loaded from it, without asking `questions`, while it still has that page.
  void RestoreGraph(ILoadQuestions& questions = DeclineLoadQuestions());

  // Whether a picture has been chosen: a file opened (whether or not it loaded) or a picture
  // pasted. Until then the graph window shows nothing and the calibration waits.
  bool HasGraph() const override { return !m_strFileName.empty() || !m_pasted.IsNull(); }
  // The path of the last picture file chosen; empty before the first and after a paste.
  const std::string& GetFileName() const { return m_strFileName; }

  // The page and resolution of the picture last loaded from GetFileName(), when it is a
  // document's page.
  const std::optional<PageChoice>& GetPageChoice() const { return m_pageChoice; }
  // The fingerprint of GetFileName() (its size, modification time and content hash, see
  // FingerprintFile) taken just before the last open or restore read it, so that a file changed
  // since is told from the picture on show; none after a paste, or when the file could not be
  // read for it.
  const std::optional<PictureSource>& GetFileFingerprint() const { return m_fingerprint; }
  // The pasted picture as it came (what RestoreGraph brings back), while it has no file; the
  // null surface otherwise.
  const PixelSurface& GetPastedPicture() const { return m_pasted; }

  // The current picture (m_bmpGraph): the null surface when there is none.
  const PixelSurface& GetPicture() const override { return m_picture; }
  int GetPictureBitsPerPixel() const override { return m_nBitsPerPixel; }
  PictureHandle GetPictureHandle() const override { return m_hPicture; }
  // The handle from the last load, paste, rotation or restore: the current picture's, or
  // kNoPicture after an open that failed (the picture shown is then an older one, or none).
  PictureHandle GetGraphBitmap() const { return m_bLastLoadFailed ? kNoPicture : m_hPicture; }

  // What the last load (open, paste or restore) came to: PictureError::None, or why it gave no
  // picture.
  PictureError GetLastLoadError() const { return m_lastLoadError; }

  // The picture's source as the session keeps it: the file with its fingerprint
  // (GetFileFingerprint) and page, or a pasted picture (whose PNG bytes a save makes), the size
  // of the picture on show, and the turns since the picture was opened, pasted or restored.
  PictureSource GetPictureSource() const;
  // From now on `session` is told of every change of the picture (CSession::SetPicture with
  // GetPictureSource), once the command that made it is done. It outlives the document.
  void ReportTo(CSession& session) { m_session = &session; }

  // Where the document's pictures take their memory from, and the observer of file reads.
  IPixelMemory& PixelMemory() const { return m_memory; }
  IFileReadObserver* FileReads() const { return m_reads; }

 protected:
  // Repaints the graph window's whole client area, background erased.
  virtual void InvalidateGraph() = 0;
  // A picture comes in its place (a confirmed open, whether or not the file loads, a paste, a
  // rotation or a restore), just before the calibration restarts.
  virtual void OnNewPicture() {}
  // The command that brought a new picture is done: the calibration has restarted and the
  // session has heard of the picture.
  virtual void OnPictureTaken() {}

 private:
  // Loads `path`, after taking its fingerprint into `fingerprint`.
  DecodedPicture Load(const std::string& path, ILoadQuestions& questions,
                      std::optional<PictureSource>& fingerprint);
  // A picture loaded from `path` (or none) becomes the current one (see OpenGraph).
  void TakeOpened(const std::string& path, DecodedPicture picture,
                  std::optional<PictureSource> fingerprint);
  void Replace(PixelSurface&& pixels, int bitsPerPixel);
  // InstallGraphBitmap without the report to the session.
  void Install(PixelSurface&& pixels, int bitsPerPixel);
  void Report();
  // The repaint and restart of a picture chosen anew (opened or pasted).
  void StartOver();

  CCalibration& m_calibration;
  IPictureLoader& m_loader;
  IPixelMemory& m_memory;
  IFileReadObserver* m_reads;
  std::string m_strFileName;
  PixelSurface m_picture;
  int m_nBitsPerPixel = 0;
  PictureHandle m_hPicture = kNoPicture;
  bool m_bLastLoadFailed = false;  // the last open gave no picture: m_hPicture is an older one's
  // The page and resolution of the picture last loaded from m_strFileName, when it is a
  // document's page.
  std::optional<PageChoice> m_pageChoice;
  std::optional<PictureSource> m_fingerprint;  // of m_strFileName, before its last load
  std::vector<PictureRotation> m_rotations;    // since the picture was opened, pasted or restored
  CSession* m_session = nullptr;
  PixelSurface m_pasted;  // the pasted picture as it came, while it has no file
  int m_nPastedBitsPerPixel = 0;
  PictureError m_lastLoadError = PictureError::None;
};

}  // namespace plotmeter
