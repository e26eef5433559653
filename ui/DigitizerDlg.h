// The main window: opens picture files, shows the axis values and every read-out and prompt of
// the calibration, carries the menu bar, and owns the graph window, the calibration
// (m_calibration), the document with the current picture (m_document) and the session. The other
// windows reach the calibration, the picture and the points through the interfaces they are
// given, and send their commands here; values travel between the calibration's members and the
// controls only through the field exchange.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Calibration.h"
#include "Dialog.h"
#include "EditHistory.h"
#include "ExtractDlg.h"
#include "GraphDlg.h"
#include "GraphDocument.h"
#include "LoadQuestions.h"
#include "MagnifierDlg.h"
#include "PageDlg.h"
#include "PointList.h"
#include "PointsDlg.h"
#include "PointsModel.h"
#include "RotateDlg.h"
#include "Session.h"

namespace plotmeter {

// Where the graph window goes, in screen pixels: from the main window's right edge to the work
// area's right edge, from the main window's top down to the work area's bottom coordinate taken
// as a height (so it reaches below the work area by as much as the main window's top lies
// below the screen's top). Rectangles have exclusive right and bottom edges.
CRect PlaceGraphWindow(const CRect& mainWindow, const CRect& workArea);

// The caption of the box that says a file chosen to open gave no picture.
inline constexpr const char* kCaptionOpenGraph = "Open Graph";
// The caption of the box that says the clipboard gave no picture.
inline constexpr const char* kCaptionPasteGraph = "Paste Graph";
// The caption of the box that says the points file could not be written.
inline constexpr const char* kCaptionSavePoints = "Save Points";

// The captions of the boxes of the project commands.
inline constexpr const char* kCaptionSaveProject = "Save Project";
inline constexpr const char* kCaptionOpenProject = "Open Project";

// Whether the file at `path` is a project file rather than a picture: its content, not its name,
// decides (its first byte other than white space is "{", which begins no picture file).
bool IsProjectFile(const std::string& path);

// The question before a new picture or the end of the program would drop points not yet
// copied or saved: "Discard 12 points?" ("Discard 1 point?").
std::string DiscardPointsQuestion(std::size_t count);
// "Discard N points of "<set>"?", asked before a data set with such rows is deleted.
std::string DiscardSetQuestion(std::size_t count, const std::string& set);

class CDigitizerDlg;

// The main window's calibration: its field exchange runs over the main window's controls and its
// picture frame is the graph window's.
class CMainCalibration final : public CCalibration {
 public:
  explicit CMainCalibration(CDigitizerDlg& main) : m_main(main) {}
  bool UpdateData(bool bSaveAndValidate) override;
  PictureFrame GetPictureFrame() const override;

 private:
  CDigitizerDlg& m_main;
};

// The main window's document: a new picture repaints the graph window, empties the session's
// points and starts a new history.
class CMainDocument final : public CGraphDocument {
 public:
  CMainDocument(CDigitizerDlg& main, CCalibration& calibration, IPixelMemory& memory,
                IFileReadObserver* reads);

 protected:
  void InvalidateGraph() override;
  void OnNewPicture() override;

 private:
  CDigitizerDlg& m_main;
};

// What the main window shows on the graph window beside the picture: the points while the points
// window shows, and the extraction window's overlay.
class CMainGraphOverlay final : public IGraphOverlay {
 public:
  CMainGraphOverlay(const CPointsDlg& points, CExtractDlg& extract)
      : m_points(points), m_extract(extract) {}
  bool ArePointsShown() const override { return m_points.IsWindowVisible(); }
  void DrawOverlay(CDC& dc) override { m_extract.DrawOverlay(dc); }

 private:
  const CPointsDlg& m_points;
  CExtractDlg& m_extract;
};

// What a load the user asked for asks the user: a picture larger than the main window's
// LargePictureBytes() is taken only after a Yes to LargePictureQuestion about `path` (empty: the
// clipboard), in a box owned by `owner` and captioned with the command's name; the page of a
// document in the main window's page dialog.
class CLoadQuestionBoxes final : public ILoadQuestions {
 public:
  // `copies`: the copies of the picture that the load's taker keeps (PictureCopies).
  CLoadQuestionBoxes(CDigitizerDlg& main, CWnd& owner, std::string path, std::string caption,
                     int copies = 1)
      : m_main(main),
        m_owner(owner),
        m_path(std::move(path)),
        m_caption(std::move(caption)),
        m_copies(copies) {}
  IPixelMemory& Memory() const override;
  int PictureCopies() const override { return m_copies; }
  IFileReadObserver* FileReads() const override;
  std::uint64_t LargePictureBytes() const override;
  bool AgreeToLargePicture(const PictureSize& size) override;
  std::optional<PageChoice> ChoosePage(int pageCount) override;

 private:
  CDigitizerDlg& m_main;
  CWnd& m_owner;
  std::string m_path;
  std::string m_caption;
  int m_copies;
};

class CDigitizerDlg : public CDialog,
                      public IExtractOwner,
                      public IPointsOwner,
                      public ICalibrationObserver {
 public:
  // The pictures, and the graph window's screen surface, take their memory from `memory`;
  // `reads`, when given, is told of every read of a picture file. Both outlive the window.
  explicit CDigitizerDlg(CWnd* pParent = nullptr, IPixelMemory& memory = SystemPixelMemory(),
                         IFileReadObserver* reads = nullptr);
  ~CDigitizerDlg() override;

  // The exchange of the sixteen bound controls, in the calibration's order. In the measuring step
  // the points list then follows the calibration as it stands (measured again when it changed);
  // in the others its rows keep their values.
  bool UpdateData(bool bSaveAndValidate);
  // The calibration changed (its step, points, axis values or kinds, or the picture frame): the
  // session follows (SyncSession).
  void OnCalibrationChanged() override { SyncSession(); }
  void DoDataExchange(CDataExchange* pDX) override;

  // Shows the members, creates the graph window beside this one and shows it; returns true so
  // that the focus goes to "&Open Graph". A start file given is opened once the window shows; a
  // project file (IsProjectFile) as OpenProjectFile opens it, once both windows are exposed.
  bool OnInitDialog() override;
  bool OnCommand(int nID, int nCode, bool bFromControl) override;
  // The About item of the system menu (id 0x0010, low four bits ignored) opens the About box;
  // every other system command takes its default course (close: the window ends).
  void OnSysCommand(UINT nID, long lParam) override;
  HICON OnQueryDragIcon() const { return m_hIcon; }

  // Command 1000: the Open dialog, offering bitmaps, every picture Plotmeter reads and every
  // file, on the entry of the last file's name (every picture without one); a confirmed name is
  // opened (see OpenGraphFile).
  void OnOpenGraph();
  // Opens `path` as a name confirmed in the Open dialog (see OpenGraph), asking first about a
  // large picture (CLoadQuestionBoxes, captioned kCaptionOpenGraph; No changes nothing); when it
  // gives no picture, a box owned by this window, captioned kCaptionOpenGraph, then says which
  // file and why, with the calibration already back at step 1.
  void OpenGraphFile(const std::string& path);
  // After an open or a restore whose file gave no picture: a box owned by pOwner, captioned
  // `caption`, says which file and why (CannotOpenMessage). Nothing after a picture or the
  // user's own No.
  void TellLoadFailure(CWnd* pOwner, const char* caption);
  // Command 32777 (File > Paste Graph, Ctrl+V, in either window): the picture on the clipboard
  // becomes the current one as an opened file's does (PasteGraph), after the question whether
  // points not yet copied or saved may go and, for a large picture, whether to take it; boxes
  // owned by pOwner (this window when null) and captioned kCaptionPasteGraph. When the clipboard
  // gives no picture, a box says so and nothing changes.
  void OnPasteGraph(CWnd* pOwner = nullptr);
  // Files dropped onto this window or the graph window: the first is opened, after the discard
  // question: a project file (IsProjectFile) with OpenProjectFile, any other with OpenGraphFile.
  void OnDropFiles(const std::vector<std::string>& paths) override;
  // Command 32771: the rotate dialog, once a picture has been opened.
  void OnGraphRotate();
  // Command 100 (Help > About).
  void OnAbout();
  // Command 32772 (Graph > Magnifier): shows the magnifier below this window, or hides it; the
  // item's check mark tells which.
  void OnGraphMagnifier();
  // Once the window system has told this window's frame, or the graph window's: the graph window
  // (while it is where it was put), the magnifier and the points window go beside and below the
  // frame itself. The two frames come in either order, so each of them places again.
  void OnFrameChanged() override;

  // Exit, and Esc and the close box: first the question whether points not yet copied or saved
  // may go (ConfirmDiscardPoints); No keeps the window open.
  void OnOK() override;
  void OnCancel() override;

  // --- The points list
  // Command 32773 (Graph > Points): shows the points window, or hides it; the item's check mark
  // tells which. While it is hidden no point is added and no cross is drawn.
  void OnGraphPoints();
  // Commands 32774 and 32775: turns the X or Y axis logarithmic or linear (see
  // CCalibration::SetLogarithmicAxis); the item's check mark tells which it is.
  void OnGraphLogAxis(bool bXAxis);
  // Command 32776 (File > Save Points..., Ctrl+S): the Save dialog, then SavePointsFile.
  void OnSavePoints();
  // Writes every row to `path` as CSV, whole or not at all (SaveFileWhole). A failure is told in a
  // box captioned kCaptionSavePoints with the file and the reason, and the rows stay unsaved.
  // Returns whether the file was written.
  bool SavePointsFile(const std::string& path);
  // The session's selected rows, or all when none is selected, on the clipboard as
  // tab-separated text.
  void CopyPoints() override;
  void RemovePoints(const std::vector<std::size_t>& rows) override;
  // The table's Ctrl+Z and Ctrl+Shift+Z: the session's undo and redo (OnEditUndo, OnEditRedo).
  void UndoPoints() override;
  void RedoPoints() override;
  // Adds client point (x, y) of the graph window to the session's points, in the measuring step
  // while the points window shows (the graph window, told by the session, draws its cross at
  // once). Returns whether a row was added.
  bool AddPoint(int x, int y);
  // Command 32792 (Graph > Extract Points...): shows the extraction window (CExtractDlg).
  void OnGraphExtract();
  // Appends rows at picture positions to the session's points, in the measuring step, as one
  // change of the list (one undo takes them all back); shows the points window first where it is
  // hidden. Returns how many rows were added.
  std::size_t AddExtractedPoints(const std::vector<PicturePosition>& positions) override;
  // This window's frame, the graph window's client area on the screen and the frames of the
  // tool windows that show, `tool` left out.
  ToolSurroundings ToolSurroundingsOf(const CDialog& tool) const override;
  bool ArePointsShown() const { return m_dlgPoints.IsWindowVisible(); }

  // --- Data sets (DataSets.cpp): the points window's commands, each one step of the session's
  // history. New rows go to the current set.
  void SelectDataSet(std::size_t i) override;
  void AddDataSet() override;
  bool EditDataSet(std::size_t i, const DataSet& set) override;
  // Removes set `i` and its rows, after DiscardSetQuestion (Yes and No, owned by the points
  // window) when the set holds rows not copied or saved; the only set stays.
  bool RemoveDataSet(std::size_t i) override;
  // How the picture lies in the graph window now.
  PictureFrame GetPictureFrame() const;
  // Places the tool windows that show, and `opening` about to show, below this window clear of
  // it and of the graph window's client area: the magnifier first, then the points window clear
  // of the magnifier too (PlaceMagnifierWindow, PlacePointsWindow).
  void PlaceToolWindows(const CDialog* opening = nullptr) override;
  // The points window closed: Graph > Points unchecked, the graph window drawn without points.
  void OnPointsWindowClosed() override;
  // When the list holds rows not yet copied or saved: the question DiscardPointsQuestion with
  // Yes and No, owned by pOwner (this window when null). True when there are none or the answer
  // is Yes.
  bool ConfirmDiscardPoints(CWnd* pOwner = nullptr);
  // The memory above which a picture opens only after a Yes (CLoadQuestionBoxes): the rule of
  // ILoadQuestions::LargePictureBytes.
  virtual std::uint64_t LargePictureBytes() const;

  // --- Projects (ProjectCommands.cpp)
  // Command 32779 (File > Save Project..., Ctrl+Shift+S, in either window): the axis edits are
  // read (a refused text ends it with its notice), then the Save dialog, then SaveProjectFile.
  // Without a picture on show the "No Graph" notice says so.
  void OnSaveProject(CWnd* pOwner = nullptr);
  // Writes the session as it stands (CaptureSession) to `path` as a project file, whole or not at
  // all (SaveFileWhole); a failure is told in a box captioned kCaptionSaveProject with the file
  // and the reason. Written, every point counts as saved and the project heads the recent ones.
  bool SaveProjectFile(const std::string& path);
  // Command 32778 (File > Open Project...): the discard question, the Open dialog, then
  // OpenProjectFile.
  void OnOpenProject();
  // Opens the project at `path` (the discard question already answered): a file that does not
  // read, is damaged or is of a newer version is told by name in a box captioned
  // kCaptionOpenProject, and nothing changes; a picture file that is missing or changed since
  // the save is named in a box that offers to locate it (No changes nothing). Then the picture
  // is loaded again (turned again as it was), and the calibration step, its points, the axis
  // values and kinds and the points come back; a picture that does not load, or a No to the
  // large-picture question, changes nothing. Returns whether the project was opened.
  bool OpenProjectFile(const std::string& path);
  // The calibration and the axes as the windows show them now, as the session keeps them.
  CalibrationState CalibrationNow() const;
  AxesState AxesNow() const;
  // The session's calibration and axes made what the windows show (its observers told of what
  // changed): whenever the calibration tells of a change (OnCalibrationChanged), and where the
  // calibration cannot know of one: a resize of the graph window (the client size the session
  // keeps) and a project opened (the session's state replaced by the file's).
  void SyncSession();
  // The session as the windows show it now, the picture's file with the fingerprint taken when
  // it was read (GetFileFingerprint); false with the reason when there is none and the file
  // cannot be read for one now.
  bool CaptureSession(SessionState& state, std::string& reason) const;
  // The recent projects, newest first, from the settings (none before a project was saved).
  std::vector<std::string> RecentProjects() const;
  // Turns the picture as RotateGraph does; the document keeps the turn in the picture's source.
  RotateStatus RotatePicture(double dRadians, RotateDirection direction,
                             IRotationProgress& progress) {
    return m_document.RotateGraph(dRadians, direction, progress);
  }

  // --- Undo (EditHistory.cpp)
  // The calibration and axes as an edit changes them.
  CalibrationEditState TakeSnapshot() const;
  // After an edit that may have changed the calibration or the axes since `before`: kept as one
  // step of the history when it did.
  void RecordCalibrationEdit(const CalibrationEditState& before);
  // Commands 32790 and 32791 (Edit > Undo, Ctrl+Z, and Edit > Redo, Ctrl+Shift+Z, in every
  // window): the last edit of the session taken back (calibration clicks and steps back, axis
  // values and kinds, points added or deleted), or the last one taken back made again. A new
  // picture (opened, pasted, turned, restored, or a project opened) and a resize that restarts
  // the calibration start a new history.
  bool OnEditUndo();
  bool OnEditRedo();
  bool CanUndo() const { return m_session.History().CanUndo(); }
  bool CanRedo() const { return m_session.History().CanRedo(); }
  // A new history.
  void ClearHistory();

  // The calibration and its step machine, over this window's controls.
  CMainCalibration m_calibration{*this};
  // The current picture, its file and the commands that change it.
  CMainDocument m_document;
  // The session: its picture as the document reports it (ReportTo), its calibration and axes
  // as the windows show them (SyncSession), its points and data sets, which the commands of the
  // points window and the graph window change, emptied with every new picture, and the history
  // of the edits, whose undo and redo are its commands.
  CSession m_session;
  std::string m_strProjectFile;  // the last project saved or opened, for the dialogs

  CRotateDlg m_dlgRotate;    // run by the Rotate command; keeps its angle and direction
  CPageDlg m_dlgPage{this};  // asked which page of a document to open; keeps its resolution
  CGraphDlg m_dlgGraph{nullptr, m_document.PixelMemory()};
  HICON m_hIcon;
  CMagnifierDlg m_dlgMagnifier{m_dlgGraph};  // created the first time it is shown
  CPointsModel m_points{m_session};          // the session's points as a table
  CPointsDlg m_dlgPoints{*this, m_points};   // created the first time it is shown
  // Created the first time it is shown.
  CExtractDlg m_dlgExtract{*this, m_dlgGraph, m_session, m_calibration, m_document};
  CMainGraphOverlay m_graphOverlay{m_dlgPoints, m_dlgExtract};  // given to the graph window
  std::string m_strPointsFile;  // the last points file saved, for the Save dialog
  // The file the command line names, opened as a name confirmed in the Open dialog is
  // (OpenGraphFile, or OpenProjectFile for a project) once the window shows; empty: none.
  std::string m_strStartFile;

 protected:
  // Puts the graph window beside this window (PlaceGraphWindow).
  void PlaceGraph();
  CRect m_rcGraphPlaced;  // where PlaceGraph last put the graph window's frame
  // The graph window's client area on the screen; empty before the window exists.
  CRect GraphClientOnScreen() const;

 private:
  // Adds the Recent Projects submenu to File, below Open Project.
  void AddRecentProjectsMenu();
  void RememberProject(const std::string& path, bool bWrite);
  // The project's state on the windows, once its picture is on show.
  void ShowSession(const SessionState& state);
  // Loads the picture of the project at `project`, turned again as it was: false, with nothing
  // changed, when it gave none (a box has said why, as Open Graph's does for a file) or was
  // declined.
  bool LoadProjectPicture(const PictureSource& picture, const std::string& project);

  // The calibration's steps walked again as the clicks went, each showing the read-outs of its
  // point, to the step and points the members hold.
  void ShowCalibrationSteps();
  void ShowSnapshot(const CalibrationEditState& s);
  // After the session's undo or redo: the calibration's state it gave back (none for a points
  // step) shown, the session told what shows, the graph window repainted.
  void ShowEdit(const std::optional<CalibrationEditState>& show);
  // The axis values and kinds as members, the kinds' menu checks with them; the edits show
  // them at the next exchange.
  void SetAxes(const AxesState& axes);
};

}  // namespace plotmeter
