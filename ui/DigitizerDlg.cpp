/*
 * Takes the main window's commands, field edits and dropped files and passes them to the document,
 * the calibration and the points session, which hold the state. A load first asks about unexported
 * points, then goes to the document with a CLoadQuestionBoxes for questions on the way, and a
 * failure is told afterwards. A new picture comes back through CMainDocument::OnNewPicture, which
 * clears points and history. Points are taken only at calibration step 4, and UpdateData tells the
 * session whether they follow the axes. The graph window is placed against the main window, and
 * the tool windows against both.
 */
#include "DigitizerDlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "AboutDlg.h"
#include "ClipboardPicture.h"
#include "DataExchange.h"
#include "FileDialog.h"
#include "LoadFailure.h"
#include "LoadWait.h"
#include "MemoryProbe.h"
#include "PictureLoading.h"
#include "PointsText.h"
#include "Resources.h"
#include "SaveFile.h"

namespace plotmeter {

namespace {

// The calibration's exchange order carried out with the dialog's exchange calls.
class DialogFieldExchange : public IDataExchange {
 public:
  explicit DialogFieldExchange(CDataExchange* pDX) : m_pDX(pDX) {}
  bool Double(int nID, double& value, AxisRule rule) override {
    return DDX_Text(m_pDX, nID, value, rule);
  }
  void Text(int nID, std::string& value) override { DDX_Text(m_pDX, nID, value); }

 private:
  // Borrowed for the one DoDataExchange call in which this adapter lives.
  CDataExchange* m_pDX;
};

// Runs `then` (posted) once every one of `windows` is exposed, and goes. A window manager
// places, sizes and frames a window before it maps it, and the window is exposed only once it
// is mapped: by then those changes, and the windows' own placing on them, have come in.
class CExposedWatch final : public QObject {
 public:
  // `windows` must not be empty: the first one becomes the parent, so the watch dies with it. The
  // check at the end serves windows that are exposed already and may send no further event.
  CExposedWatch(const std::vector<QWidget*>& windows, std::function<void()> then)
      : QObject(windows.front()),
        m_windows(windows.begin(), windows.end()),
        m_then(std::move(then)) {
    for (QWidget* w : windows) w->installEventFilter(this);
    Check();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Show reaches the widget, and by then its native window may have come into being; Expose goes
    // to that native window, which is why Check puts the filter on both.
    if (event->type() == QEvent::Show || event->type() == QEvent::Expose) Check();
    return QObject::eventFilter(watched, event);
  }

 private:
  void Check() {
    bool all = true;
    for (QWidget* w : m_windows) {
      // A window destroyed meanwhile no longer holds up the others.
      if (!w) continue;
      QWindow* handle = w->windowHandle();
      if (handle && !m_watched.contains(handle)) {
        handle->installEventFilter(this);
        m_watched.append(handle);
      }
      all = all && handle && handle->isExposed();
    }
    // deleteLater leaves this object alive until the event loop runs again, and a further Expose
    // must not post `then` twice.
    if (!all || m_done) return;
    m_done = true;
    // The parent is the timer's context, not this object, whose deletion could cancel the call. If
    // the parent window goes first, `then` is dropped with it.
    QTimer::singleShot(0, parent(), std::move(m_then));
    deleteLater();
  }

  QList<QPointer<QWidget>> m_windows;
  // Only compared, never dereferenced, so a pointer to a native window that is gone does no harm
  // here.
  QList<QWindow*> m_watched;
  std::function<void()> m_then;
  bool m_done = false;
};

}  // namespace

// The graph window begins at the main window's right edge and top. A main window of (0, 0, 300,
// 500) in a work area of (0, 0, 1920, 1040) gives (300, 0, 1920, 1040).
CRect PlaceGraphWindow(const CRect& mainWindow, const CRect& workArea) {
  return CRect(mainWindow.right, mainWindow.top, workArea.right, mainWindow.top + workArea.bottom);
}

// The document's own memory object, so that the size question and the allocation rest on the same
// figures.
IPixelMemory& CLoadQuestionBoxes::Memory() const { return m_main.m_document.PixelMemory(); }

IFileReadObserver* CLoadQuestionBoxes::FileReads() const { return m_main.m_document.FileReads(); }

std::uint64_t CLoadQuestionBoxes::LargePictureBytes() const { return m_main.LargePictureBytes(); }

// The box stands over m_owner, which for a paste may be another window than the main one. Any
// answer but Yes declines.
bool CLoadQuestionBoxes::AgreeToLargePicture(const PictureSize& size) {
  return m_owner.MessageBox(LargePictureQuestion(m_path, size), m_caption, MB_YESNO) == IDYES;
}

std::optional<PageChoice> CLoadQuestionBoxes::ChoosePage(int pageCount) {
  return m_main.m_dlgPage.ChoosePage(pageCount);
}

std::string DiscardPointsQuestion(std::size_t count) {
  return "Discard " + std::to_string(count) + (count == 1 ? " point?" : " points?");
}

// Goes through the dialog's UpdateData, so that an exchange started by the calibration also
// settles whether the points follow the axes.
bool CMainCalibration::UpdateData(bool bSaveAndValidate) {
  return m_main.UpdateData(bSaveAndValidate);
}

PictureFrame CMainCalibration::GetPictureFrame() const { return m_main.GetPictureFrame(); }

// `main` is only stored: the dialog is still being constructed when this runs.
CMainDocument::CMainDocument(CDigitizerDlg& main, CCalibration& calibration, IPixelMemory& memory,
                             IFileReadObserver* reads)
    : CGraphDocument(calibration, ProgramPictureLoader(), memory, reads), m_main(main) {}

void CMainDocument::InvalidateGraph() { m_main.m_dlgGraph.InvalidateRect(nullptr, true); }

// The points and the undo steps belong to the picture being replaced, so both go together.
void CMainDocument::OnNewPicture() {
  m_main.m_session.ClearPoints();
  m_main.ClearHistory();
}

// The graph window gets its sources here, before OnInitDialog creates it, so that they are in
// place when it first paints.
CDigitizerDlg::CDigitizerDlg(CWnd* pParent, IPixelMemory& memory, IFileReadObserver* reads)
    : CDialog(res::MainDialog(), pParent),
      m_document(*this, m_calibration, memory, reads),
      m_hIcon(res::MainIcon()) {
  m_calibration.SetObserver(this);
  m_document.ReportTo(m_session);
  m_dlgGraph.ShowPicture(m_document);
  m_dlgGraph.ShowPoints(m_session);
  m_dlgGraph.ShowCalibration(m_calibration);
  m_dlgGraph.ShowOverlay(m_graphOverlay);
}

// Detached first, so that the calibration cannot call back into a dialog whose members are being
// destroyed.
CDigitizerDlg::~CDigitizerDlg() { m_calibration.SetObserver(nullptr); }

void CDigitizerDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DialogFieldExchange dx(pDX);
  m_calibration.ExchangeFields(dx);
}

bool CDigitizerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The toolkit gives no access to the window manager's menu of the window, so the About item
  // of the system menu (string IDS_ABOUTBOX) has nowhere to go; Help > About opens the box.
  SetIcon(m_hIcon, true);
  SetIcon(m_hIcon, false);

  // Starts uncalibrated: until step 4 is reached, AddPoint and AddExtractedPoints take nothing.
  m_calibration.m_dAxisAngle = 0.0;
  m_calibration.m_nStep = 0;

  AddRecentProjectsMenu();
  m_dlgGraph.Create(this);
  // Placed between creation and showing, so that the window does not appear elsewhere and then
  // jump.
  PlaceGraph();
  m_dlgGraph.ShowWindow(SW_SHOW);
  DragAcceptFiles();
  m_dlgGraph.DragAcceptFiles();
  // A picture once the modal loop has shown the window, so that a box about the file has the
  // window to stand over. A project once both windows are on the screen, placed and framed by
  // the window manager: its first resize of the graph window would restart the calibration.
  if (!m_strStartFile.empty() && IsProjectFile(m_strStartFile))
    new CExposedWatch({GetSafeHwnd(), m_dlgGraph.GetSafeHwnd()},
                      [this] { OpenProjectFile(m_strStartFile); });
  else if (!m_strStartFile.empty())
    QTimer::singleShot(0, GetSafeHwnd(), [this] { OpenGraphFile(m_strStartFile); });
  else
    QTimer::singleShot(0, GetSafeHwnd(), [] { PrepareLoads(); });
  return true;
}

void CDigitizerDlg::PlaceGraph() {
  CRect rcMain;
  GetWindowRect(&rcMain);
  // Kept so that OnFrameChanged can tell an untouched graph window from one that was moved or
  // resized.
  m_rcGraphPlaced = PlaceGraphWindow(rcMain, GetWorkArea());
  m_dlgGraph.MoveWindow(m_rcGraphPlaced, false);
}

void CDigitizerDlg::OnFrameChanged() {
  // The graph window follows the frame only while it is where it was put: a window the user (or
  // anything else) has moved or resized meanwhile stays as it is.
  CRect rcGraph;
  m_dlgGraph.GetWindowRect(&rcGraph);
  if (m_dlgGraph.IsWindow() && rcGraph == m_rcGraphPlaced) PlaceGraph();
  // Comes after the graph window's move, because the tool windows are placed by its new position.
  PlaceToolWindows();
}

// The area inside the frame, or an empty rectangle before the window exists. Edges are summed
// because QRect::right() is one less: x 300 and width 800 give 1100 here, not 1099.
CRect CDigitizerDlg::GraphClientOnScreen() const {
  const QWidget* graph = m_dlgGraph.GetSafeHwnd();
  if (!graph) return {};
  const QRect g = graph->geometry();
  return CRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
}

ToolSurroundings CDigitizerDlg::ToolSurroundingsOf(const CDialog& tool) const {
  ToolSurroundings around;
  GetWindowRect(&around.mainWindow);
  around.graphClient = GraphClientOnScreen();
  for (const CDialog* other :
       {static_cast<const CDialog*>(&m_dlgMagnifier), static_cast<const CDialog*>(&m_dlgPoints),
        static_cast<const CDialog*>(&m_dlgExtract)}) {
    // Hidden windows take up no room, and a window is no obstacle to itself.
    if (other == &tool || !other->IsWindow() || !other->IsWindowVisible()) continue;
    CRect r;
    other->GetWindowRect(&r);
    around.others.push_back(r);
  }
  return around;
}

// `opening` is a tool window about to be shown: it is not visible yet but has to be placed like
// the visible ones. The magnifier goes first, so that the points window can be given its new
// rectangle in `placed`. The extraction window is not moved here.
void CDigitizerDlg::PlaceToolWindows(const CDialog* opening) {
  CRect rcMain;
  GetWindowRect(&rcMain);
  const CRect work = GetWorkArea();
  const CRect rcGraph = GraphClientOnScreen();
  std::vector<CRect> placed;
  if (m_dlgMagnifier.IsWindow() &&
      (m_dlgMagnifier.IsWindowVisible() || opening == &m_dlgMagnifier)) {
    CRect r;
    m_dlgMagnifier.GetWindowRect(&r);
    r = PlaceMagnifierWindow(rcMain, rcGraph, r, work);
    m_dlgMagnifier.MoveWindow(r, false);
    placed.push_back(r);
  }
  if (m_dlgPoints.IsWindow() && (m_dlgPoints.IsWindowVisible() || opening == &m_dlgPoints)) {
    CRect r;
    m_dlgPoints.GetWindowRect(&r);
    m_dlgPoints.MoveWindow(
        PlacePointsWindow(rcMain, rcGraph, r, m_dlgPoints.MinFrameHeight(), work, placed), false);
  }
}

// The step is read after the exchange, which may have changed it, and the session is told even
// when the exchange fails. At step 4 the points follow the current axis mapping; at any other step
// they are held.
bool CDigitizerDlg::UpdateData(bool bSaveAndValidate) {
  const bool done = CDialog::UpdateData(bSaveAndValidate);
  if (m_calibration.m_nStep == 4)
    m_session.FollowPoints(m_calibration.GetAxisMapping());
  else
    m_session.HoldPoints();
  return done;
}

// Reached by the Exit button too. Fields that do not validate keep the window open, before any
// question about points is asked.
void CDigitizerDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (!ConfirmDiscardPoints()) return;
  EndDialog(IDOK);
}

// Unlike OnOK this does not validate, so a half-typed axis value cannot keep the user from
// leaving.
void CDigitizerDlg::OnCancel() {
  if (!ConfirmDiscardPoints()) return;
  CDialog::OnCancel();
}

// Returns whether the command was handled. Buttons and fields send several notifications, so their
// cases check nCode and leave the rest; menu commands have a single meaning and skip that check.
bool CDigitizerDlg::OnCommand(int nID, int nCode, bool bFromControl) {
  switch (nID) {
    case res::IDC_OPEN_GRAPH:
      if (nCode != BN_CLICKED) return false;
      OnOpenGraph();
      return true;
    case res::IDC_EXIT:
      if (nCode != BN_CLICKED) return false;
      OnOK();
      return true;
    case res::IDC_XMAX:
    case res::IDC_XMIN:
    case res::IDC_YMAX:
    case res::IDC_YMIN: {
      if (nCode != EN_KILLFOCUS) return false;
      // Taken before the calibration reads the field, since the recorded step needs the state from
      // before the edit.
      const CalibrationEditState before = TakeSnapshot();
      m_calibration.OnKillFocusAxisValue();
      RecordCalibrationEdit(before);
      return true;
    }
    case res::ID_GRAPH_ROTATE:
      OnGraphRotate();
      return true;
    case res::ID_FILE_SAVE_PROJECT:
      OnSaveProject();
      return true;
    case res::ID_EDIT_UNDO:
      OnEditUndo();
      return true;
    case res::ID_EDIT_REDO:
      OnEditRedo();
      return true;
    case res::ID_FILE_OPEN_PROJECT:
      OnOpenProject();
      return true;
    case res::ID_APP_ABOUT:
      OnAbout();
      return true;
    case res::ID_GRAPH_MAGNIFIER:
      OnGraphMagnifier();
      return true;
    case res::ID_GRAPH_POINTS:
      OnGraphPoints();
      return true;
    case res::ID_GRAPH_EXTRACT:
      OnGraphExtract();
      return true;
    case res::ID_GRAPH_LOG_X:
    case res::ID_GRAPH_LOG_Y:
      OnGraphLogAxis(nID == res::ID_GRAPH_LOG_X);
      return true;
    case res::ID_FILE_PASTE_GRAPH:
      OnPasteGraph();
      return true;
    case res::ID_FILE_SAVE_POINTS:
      OnSavePoints();
      return true;
    default:
      return CDialog::OnCommand(nID, nCode, bFromControl);
  }
}

void CDigitizerDlg::OnSysCommand(UINT nID, long lParam) {
  // The system uses the low four bits of a system command for itself, so they are masked off:
  // 0x0013 is compared as 0x0010.
  if ((nID & 0xFFF0) == res::IDM_ABOUTBOX)
    OnAbout();
  else
    CDialog::OnSysCommand(nID, lParam);
}

void CDigitizerDlg::OnAbout() {
  CAboutDlg dlgAbout;
  dlgAbout.DoModal();
}

// A toggle that goes by the window's real visibility, not by the menu's check mark. The window is
// created at the first showing, then only hidden and shown, and is placed anew each time it
// appears.
void CDigitizerDlg::OnGraphMagnifier() {
  const bool bShow = !m_dlgMagnifier.IsWindowVisible();
  if (bShow) {
    if (!m_dlgMagnifier.IsWindow()) m_dlgMagnifier.Create(this);
    m_dlgMagnifier.PlaceBelowOwner();
  }
  m_dlgMagnifier.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  MenuItem(res::ID_GRAPH_MAGNIFIER)->setChecked(bShow);
}

// Works as OnGraphMagnifier does, and repaints the graph both on showing and on hiding.
void CDigitizerDlg::OnGraphPoints() {
  const bool bShow = !m_dlgPoints.IsWindowVisible();
  if (bShow) {
    if (!m_dlgPoints.IsWindow()) m_dlgPoints.Create(this);
    m_dlgPoints.PlaceBelowOwner();
  }
  m_dlgPoints.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  MenuItem(res::ID_GRAPH_POINTS)->setChecked(bShow);
  m_dlgGraph.InvalidateGraph();
}

// Closing the window by its own means bypasses OnGraphPoints, so the check mark and the graph are
// brought up to date here.
void CDigitizerDlg::OnPointsWindowClosed() {
  if (QAction* item = MenuItem(res::ID_GRAPH_POINTS)) item->setChecked(false);
  m_dlgGraph.InvalidateGraph();
}

void CDigitizerDlg::OnGraphLogAxis(bool bXAxis) {
  const CalibrationEditState before = TakeSnapshot();
  m_calibration.SetLogarithmicAxis(bXAxis,
                                   !(bXAxis ? m_calibration.m_bLogX : m_calibration.m_bLogY));
  RecordCalibrationEdit(before);
  // Read back from the calibration, so that the check mark shows the state it really ended in.
  const bool on = bXAxis ? m_calibration.m_bLogX : m_calibration.m_bLogY;
  MenuItem(bXAxis ? res::ID_GRAPH_LOG_X : res::ID_GRAPH_LOG_Y)->setChecked(on);
}

void CDigitizerDlg::OnSavePoints() {
  CFileDialog dlg(false, ".csv", m_strPointsFile, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "CSV Files (*.csv)|*.csv|All Files (*)|*||");
  if (dlg.DoModal() != IDOK) return;
  SavePointsFile(dlg.GetPathName());
}

bool CDigitizerDlg::SavePointsFile(const std::string& path) {
  // Remembered even if the save fails, so that the next dialog starts from the same name.
  m_strPointsFile = path;
  const CPointList& list = m_session.Points();
  const std::string text = PointsCsvText(ExportRows(list, {}), ExportSetNames(list, {}));
  std::string reason;
  if (!SaveFileWhole(path, text, reason)) {
    MessageBox("Cannot save \"" + path + "\".\n" + reason, kCaptionSavePoints, MB_OK);
    return false;
  }
  // Only after the whole file is written: points marked earlier would be discarded without a
  // question although they were saved nowhere.
  m_session.MarkExported({});
  return true;
}

void CDigitizerDlg::CopyPoints() {
  // Fetched once, so that the rows copied and the rows marked as exported are the same. With
  // nothing selected, the empty list is what SavePointsFile passes too.
  const std::vector<std::size_t> rows = m_session.Selection();
  const CPointList& list = m_session.Points();
  const std::string text = PointsClipboardText(ExportRows(list, rows), ExportSetNames(list, rows));
  QApplication::clipboard()->setText(QString::fromStdString(text));
  m_session.MarkExported(rows);
}

void CDigitizerDlg::RemovePoints(const std::vector<std::size_t>& rows) {
  m_session.RemovePoints(rows);
}

void CDigitizerDlg::UndoPoints() { OnEditUndo(); }

void CDigitizerDlg::RedoPoints() { OnEditRedo(); }

// Returns false, without a message, when the axes are not calibrated, the points are not shown or
// the session declines the point.
bool CDigitizerDlg::AddPoint(int x, int y) {
  if (m_calibration.m_nStep != 4 || !ArePointsShown()) return false;
  if (!m_session.AddPoint(GetPictureFrame(), x, y, m_calibration.GetAxisMapping())) return false;
  if (QTableView* table = m_dlgPoints.Table()) table->scrollToBottom();
  return true;
}

// Not a toggle: choosing it again just shows the window. It is placed only when created, so that
// it later reappears where the user left it.
void CDigitizerDlg::OnGraphExtract() {
  if (!m_dlgExtract.IsWindow()) {
    m_dlgExtract.Create(this);
    m_dlgExtract.PlaceBelowOwner();
  }
  m_dlgExtract.ShowWindow(SW_SHOW);
  m_dlgGraph.InvalidateGraph();
}

// Returns how many points were added, 0 if uncalibrated or given none. Where AddPoint refuses
// while the points are hidden, this opens their window.
std::size_t CDigitizerDlg::AddExtractedPoints(const std::vector<PicturePosition>& positions) {
  if (m_calibration.m_nStep != 4 || positions.empty()) return 0;
  if (!ArePointsShown()) {
    OnGraphPoints();
    // The points window opens where it goes below this window: the extraction window moves
    // clear of it.
    m_dlgExtract.PlaceBelowOwner();
  }
  // The whole extraction is one step of the session's history.
  const std::size_t added =
      m_session.AddPositions(GetPictureFrame(), positions, m_calibration.GetAxisMapping());
  if (added == 0) return 0;
  m_dlgGraph.InvalidateGraph();
  if (QTableView* table = m_dlgPoints.Table()) table->scrollToBottom();
  return added;
}

// Built afresh on each call, so a resized graph window or a new picture is reflected at once; a
// stored frame would go stale. The order is picture sides, client sides, margin.
PictureFrame CDigitizerDlg::GetPictureFrame() const {
  CRect rect;
  m_dlgGraph.GetClientRect(&rect);
  rect.NormalizeRect();
  return {m_document.GetPicture().Width(), m_document.GetPicture().Height(), rect.Width(),
          rect.Height(), m_dlgGraph.m_nMargin};
}

std::uint64_t CDigitizerDlg::LargePictureBytes() const {
  return LargePictureBytesFor(m_document.PixelMemory().Read().physical);
}

// True means go on. Whether to ask depends on the unexported points, but the question counts them
// all, since all are lost: with 3 of 10 unexported it says "Discard 10 points?".
bool CDigitizerDlg::ConfirmDiscardPoints(CWnd* pOwner) {
  if (m_session.Points().UnexportedCount() == 0) return true;
  CWnd* owner = pOwner ? pOwner : this;
  return owner->MessageBox(DiscardPointsQuestion(m_session.Points().Size()), AfxGetAppName(),
                           MB_YESNO) == IDYES;
}

void CDigitizerDlg::OnOpenGraph() {
  // Asked before the file dialog; a Yes discards nothing yet, so cancelling that dialog keeps the
  // points.
  if (!ConfirmDiscardPoints()) return;
  CFileDialog dlg(true, ".bmp", m_document.GetFileName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "Bitmap Files (*.bmp)|*.bmp|"
                  "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff *.webp *.heic *.heif "
                  "*.avif *.pdf)|"
                  "*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif;*.pdf|"
                  "All Files (*)|*||");
  // Without a last file, every picture Plotmeter reads: a folder of PNGs does not look empty.
  dlg.m_nFilterIndex = 1;
  if (dlg.DoModal() != IDOK) return;
  OpenGraphFile(dlg.GetPathName());
}

// Does not ask about unexported points: callers that may have some, such as OnOpenGraph and
// OnDropFiles, do so first.
void CDigitizerDlg::OpenGraphFile(const std::string& path) {
  CLoadQuestionBoxes questions(*this, *this, path, kCaptionOpenGraph);
  m_document.OpenGraph(path, questions);
  // Told after the restart, so that the prompts behind the box already ask for the origin.
  TellLoadFailure(this, kCaptionOpenGraph);
}

void CDigitizerDlg::TellLoadFailure(CWnd* pOwner, const char* caption) {
  // Outcomes that IsLoadFailure does not count as failures pass without a box.
  if (IsLoadFailure(m_document.GetLastLoadError()))
    pOwner->MessageBox(CannotOpenMessage(m_document.GetFileName(), m_document.GetLastLoadError()),
                       caption, MB_OK);
}

void CDigitizerDlg::OnPasteGraph(CWnd* pOwner) {
  CWnd& owner = pOwner ? *pOwner : *this;
  // Checked before the discard question, so that nobody is asked to give up points for a clipboard
  // without a picture.
  if (!HoldsPicture(QApplication::clipboard()->mimeData())) {
    owner.MessageBox(CannotPasteMessage(PictureError::NotAPicture), kCaptionPasteGraph, MB_OK);
    return;
  }
  if (!ConfirmDiscardPoints(&owner)) return;
  CLoadQuestionBoxes questions(*this, owner, "", kCaptionPasteGraph, CGraphDocument::kPastedCopies);
  // Read again: the clipboard may have changed while the question was open.
  m_document.PasteGraph(PictureFromMimeData(QApplication::clipboard()->mimeData(), questions));
  if (IsLoadFailure(m_document.GetLastLoadError()))
    owner.MessageBox(CannotPasteMessage(m_document.GetLastLoadError()), kCaptionPasteGraph, MB_OK);
}

// Only the first path is opened. The discard question comes before the branch, as a project and a
// picture both replace the current work.
void CDigitizerDlg::OnDropFiles(const std::vector<std::string>& paths) {
  if (paths.empty() || !ConfirmDiscardPoints()) return;
  if (IsProjectFile(paths.front()))
    OpenProjectFile(paths.front());
  else
    OpenGraphFile(paths.front());
}

void CDigitizerDlg::OnGraphRotate() {
  if (m_document.HasGraph())
    m_dlgRotate.DoModal();
  else
    MessageBox(kTextNoGraphLoaded, kCaptionNoGraphLoaded, MB_OK);
}

}  // namespace plotmeter
