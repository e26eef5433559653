// What the windows do while a picture is read in the decoder process: they keep repainting and
// answering the window system, show the wait cursor, take no input (what is clicked or typed
// meanwhile is dropped, so nothing acts after the load), and after half a second show a small
// modal box whose Cancel (or Esc) ends the load at once. The box's bar shows the rows decoded of
// the picture's rows once the decoder tells them, and that it is busy until then.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include "DecoderWait.h"
#include "GraphDocument.h"

class QProgressBar;
class QProgressDialog;
class QWidget;

namespace plotmeter {

class CLoadWait final : public QObject, public IDecoderWait {
  Q_OBJECT
 public:
  // The box is captioned `caption` and owned by `owner` (when null, the main window, or the
  // active one before it shows). The clock of the half second starts here.
  explicit CLoadWait(const QString& caption, QWidget* owner = nullptr);
  ~CLoadWait() override;

  bool WaitReadable(int fd) override;
  void RowsDecoded(int rows, int of) override;

  // How long the box waits before it shows.
  static constexpr int kBoxDelayMs = 500;
  // The box's object name, for tests.
  static constexpr const char* kBoxName = "plotmeter-load-wait";
  // What the owner's accessible description says while the load runs, for assistive
  // technology (the wait cursor shows it to the eye): input meanwhile is dropped.
  static constexpr const char* kBusyDescription = "Reading a picture";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowBox();
  void ShowRows();

  QString m_caption;
  QPointer<QWidget> m_owner;
  QString m_ownerDescription;  // the owner's accessible description before the load
  QElapsedTimer m_clock;
  QPointer<QProgressDialog> m_box;
  QPointer<QProgressBar> m_bar;  // the box's
  int m_rows = 0;
  int m_of = 0;                  // 0: not told
  QPointer<QWidget> m_previous;  // the active window when the box showed
  bool m_cancelled = false;
  bool m_waiting = false;
};

// The program's loader: LoadProgramPicture (PictureLoading.h) under a CLoadWait over the
// active window, captioned with the application's name.
IPictureLoader& ProgramPictureLoader();

}  // namespace plotmeter
