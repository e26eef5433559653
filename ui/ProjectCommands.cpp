// The project commands of the main window: Save Project, Open Project and the recent projects.
// The window's state goes into a session (CaptureSession), which the project file keeps; a
// project opened comes back onto the windows from its session (ShowSession).
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>

#include "DigitizerDlg.h"
#include "FileDialog.h"
#include "LoadFailure.h"
#include "LoadWait.h"
#include "NumberText.h"
#include "PictureLoading.h"
#include "ProjectFile.h"
#include "Resources.h"
#include "SaveFile.h"

namespace plotmeter {

namespace {

constexpr const char* kProjectFilter =
    "Plotmeter Projects (*.plotmeter)|*.plotmeter|All Files (*)|*||";
constexpr const char* kPictureFilter =
    "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff *.webp *.heic *.heif *.avif *.pdf)|"
    "*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif;*.pdf|"
    "All Files (*)|*||";

std::string Absolute(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

// The settings file of the recent projects: "<config>/Plotmeter/Plotmeter.conf", the
// application's name twice as the toolkit names it. Named in full, since the program keeps the
// toolkit's own settings away (see KeepNoToolkitSettings).
QString SettingsPath() {
  const QString name = QString::fromStdString(AfxGetAppName());
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' + name +
         '/' + name + ".conf";
}

constexpr const char* kRecentKey = "recentProjects";

// The pixels of `surface` as a PNG file's bytes (RGB, 8 bits a sample).
std::string PngBytes(const PixelSurface& surface) {
  // COLORREF 0x00BBGGRR lies in memory as R, G, B, unused: the toolkit's RGBX8888.
  const QImage image(reinterpret_cast<const uchar*>(surface.Data()), surface.Width(),
                     surface.Height(), static_cast<qsizetype>(surface.Width()) * 4,
                     QImage::Format_RGBX8888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG");
  return bytes.toStdString();
}

// What a project's picture load asks: the large-picture question in a box, the page the project
// names without asking.
class CProjectQuestions final : public ILoadQuestions {
 public:
  CProjectQuestions(ILoadQuestions& boxes, const PictureSource& picture)
      : m_boxes(boxes), m_picture(picture) {}
  std::uint64_t LargePictureBytes() const override { return m_boxes.LargePictureBytes(); }
  bool AgreeToLargePicture(const PictureSize& size) override {
    return m_boxes.AgreeToLargePicture(size);
  }
  std::optional<PageChoice> ChoosePage(int pageCount) override {
    if (m_picture.page < 1 || m_picture.page > pageCount) return m_boxes.ChoosePage(pageCount);
    return PageChoice{m_picture.page, m_picture.dotsPerInch};
  }

 private:
  ILoadQuestions& m_boxes;
  const PictureSource& m_picture;
};

class CNoProgress final : public IRotationProgress {
 public:
  void SetRange(int, int) override {}
  void Show() override {}
  void SetPos(int) override {}
  void Hide() override {}
};

int Round(double v) {
  if (!(v > INT_MIN && v < INT_MAX)) return v > 0 ? INT_MAX : INT_MIN;
  return static_cast<int>(std::lround(v));
}

}  // namespace

bool IsProjectFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char c = 0;
  while (file.get(c))
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c == '{';
  return false;
}

bool CDigitizerDlg::CaptureSession(SessionState& state, std::string& reason) const {
  SessionState s;
  // The picture as the session holds it (the document reports each one): its file's fingerprint
  // from when it was read (taken now only when it could not be then), or the pasted pixels, made
  // PNG here.
  PictureSource& src = s.picture;
  src = m_session.State().picture;
  if (src.kind == PictureSource::Kind::File) {
    src.path = Absolute(src.path);
    if (!m_document.GetFileFingerprint()) {
      PictureSource now;
      if (!FingerprintFile(src.path, now, reason)) return false;
      src.fileBytes = now.fileBytes;
      src.modifiedNs = now.modifiedNs;
      src.hash = now.hash;
    }
  } else {
    src.png = PngBytes(m_document.GetPastedPicture());
  }

  s.calibration = CalibrationNow();
  s.axes = AxesNow();
  s.points = m_session.Points().Rows();
  s.sets = m_session.Points().Sets();
  state = std::move(s);
  return true;
}

CalibrationState CDigitizerDlg::CalibrationNow() const {
  const PictureFrame frame = GetPictureFrame();
  CalibrationState cal;
  cal.step = std::clamp(m_calibration.m_nStep, 1, 4);
  cal.clientWidth = frame.clientWidth;
  cal.clientHeight = frame.clientHeight;
  auto at = [&frame](Point p) { return CalibrationPointState{ClientToPicture(frame, p), p}; };
  if (cal.step >= 2) cal.origin = at(m_calibration.GetOriginPoint());
  if (cal.step >= 3) cal.xMax = at(m_calibration.GetXMaxPoint());
  if (cal.step >= 4) cal.yMax = at(m_calibration.GetYMaxPoint());
  return cal;
}

AxesState CDigitizerDlg::AxesNow() const {
  return {m_calibration.m_dXMin, m_calibration.m_dXMax, m_calibration.m_dYMin,
          m_calibration.m_dYMax, m_calibration.m_bLogX, m_calibration.m_bLogY};
}

void CDigitizerDlg::SyncSession() {
  m_session.SetCalibration(CalibrationNow());
  m_session.SetAxes(AxesNow());
  m_session.SetEditState(TakeSnapshot());
}

void CDigitizerDlg::OnSaveProject(CWnd* pOwner) {
  CWnd* owner = pOwner ? pOwner : this;
  if (!m_document.HasGraph() || m_document.GetGraphBitmap() == kNoPicture) {
    owner->MessageBox(kTextNoGraphLoaded, kCaptionNoGraphLoaded, MB_OK);
    return;
  }
  if (!UpdateData(true)) return;
  CFileDialog dlg(false, kProjectExtension, m_strProjectFile,
                  OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kProjectFilter, owner);
  if (dlg.DoModal() != IDOK) return;
  SaveProjectFile(dlg.GetPathName());
}

bool CDigitizerDlg::SaveProjectFile(const std::string& path) {
  const std::string project = Absolute(path);
  SessionState state;
  std::string reason;
  if (!CaptureSession(state, reason)) {
    MessageBox("Cannot save \"" + path + "\".\nThe picture \"" + m_document.GetFileName() +
                   "\" cannot be read: " + reason + ".",
               kCaptionSaveProject, MB_OK);
    return false;
  }
  if (!SaveFileWhole(project, ProjectText(state, project), reason)) {
    MessageBox("Cannot save \"" + path + "\".\n" + reason, kCaptionSaveProject, MB_OK);
    return false;
  }
  m_strProjectFile = project;
  m_session.MarkSaved(project);
  RememberProject(project, true);
  return true;
}

void CDigitizerDlg::OnOpenProject() {
  if (!ConfirmDiscardPoints()) return;
  CFileDialog dlg(true, kProjectExtension, m_strProjectFile, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  kProjectFilter);
  if (dlg.DoModal() != IDOK) return;
  OpenProjectFile(dlg.GetPathName());
}

bool CDigitizerDlg::OpenProjectFile(const std::string& path) {
  const std::string project = Absolute(path);
  const std::string cannot = "Cannot open the project \"" + path + "\".\n";
  std::string bytes, reason;
  if (!ReadWholeFile(project, kMaxProjectBytes, bytes, reason)) {
    MessageBox(cannot + reason + ".", kCaptionOpenProject, MB_OK);
    return false;
  }
  SessionState state;
  if (ReadProjectText(bytes, project, state, reason) != ProjectRead::Ok) {
    MessageBox(cannot + reason, kCaptionOpenProject, MB_OK);
    return false;
  }
  // A picture file that moved or changed: the user may point at it; No leaves all as it was.
  while (state.picture.kind == PictureSource::Kind::File) {
    const PictureCheck check = CheckPictureFile(state.picture);
    if (check == PictureCheck::Same) break;
    const std::string what = check == PictureCheck::Missing
                                 ? "The picture \"" + state.picture.path + "\" of the project \"" +
                                       path + "\" cannot be read."
                                 : "The picture \"" + state.picture.path +
                                       "\" has changed since the project \"" + path +
                                       "\" was saved.";
    if (MessageBox(what + "\nLocate it?", kCaptionOpenProject, MB_YESNO) != IDYES) return false;
    CFileDialog dlg(true, nullptr, state.picture.path, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    kPictureFilter);
    if (dlg.DoModal() != IDOK) return false;
    PictureSource located = state.picture;
    if (FingerprintFile(Absolute(dlg.GetPathName()), located, reason)) {
      state.picture = std::move(located);  // the file the user chose, whatever it holds now
      break;
    }
    state.picture.path = Absolute(dlg.GetPathName());
  }
  if (!LoadProjectPicture(state.picture, path)) return false;
  // Its rows and data sets first, which the project holds (ending the program loses none), then
  // its axes and calibration on the windows.
  m_session.Replace(std::move(state), project);
  ShowSession(m_session.State());
  m_strProjectFile = project;
  // The session holds the file's calibration, of the graph window it was saved from: it takes
  // the points as this graph window shows them, which the calibration tells only where they
  // differ from what it told before.
  SyncSession();
  RememberProject(project, false);
  return true;
}

bool CDigitizerDlg::LoadProjectPicture(const PictureSource& picture, const std::string& project) {
  CLoadQuestionBoxes boxes(*this, *this, picture.path, kCaptionOpenProject);
  CProjectQuestions questions(boxes, picture);
  if (picture.kind == PictureSource::Kind::File) {
    // Taken only when it loads: a file that gives no picture, or a No to the large-picture
    // question, leaves the windows as they were.
    if (!m_document.OpenGraphIfLoaded(picture.path, questions)) {
      if (IsLoadFailure(m_document.GetLastLoadError()))
        MessageBox(CannotOpenMessage(picture.path, m_document.GetLastLoadError()),
                   kCaptionOpenProject, MB_OK);
      return false;
    }
  } else {
    const auto* data = reinterpret_cast<const std::uint8_t*>(picture.png.data());
    CLoadWait wait(QString::fromUtf8(kCaptionOpenProject), GetSafeHwnd());
    m_document.PasteGraph(DecodeProgramPng(data, picture.png.size(), questions, wait));
    if (IsLoadFailure(m_document.GetLastLoadError()))
      MessageBox(
          "Cannot open the project \"" + project + "\".\nThe picture it holds does not read.",
          kCaptionOpenProject, MB_OK);
  }
  if (m_document.GetLastLoadError() != PictureError::None) return false;
  CNoProgress progress;
  for (const PictureRotation& turn : picture.rotations)
    if (RotatePicture(turn.radians,
                      turn.clockwise ? RotateDirection::Clockwise : RotateDirection::Anticlockwise,
                      progress) != RotateStatus::Ok)
      break;
  return true;
}

void CDigitizerDlg::ShowSession(const SessionState& state) {
  SetAxes(state.axes);

  // The points clicked come back at their client pixels in a client area of the size they were
  // clicked in, otherwise at their picture positions mapped into this one.
  const CalibrationState& cal = state.calibration;
  const PictureFrame frame = GetPictureFrame();
  const bool sameSize =
      frame.clientWidth == cal.clientWidth && frame.clientHeight == cal.clientHeight;
  auto client = [&](const CalibrationPointState& p) {
    if (sameSize) return p.client;
    double x = 0, y = 0;
    PictureToClient(frame, p.position, x, y);
    return Point{Round(x), Round(y)};
  };
  const Point o = client(cal.origin), a = client(cal.xMax), b = client(cal.yMax);
  if (cal.step >= 2) m_calibration.SetOrigin(o.x, o.y);
  if (cal.step >= 3) m_calibration.SetXMaxPoint(a.x, a.y);
  if (cal.step >= 4) m_calibration.SetYMaxPoint(b.x, b.y);
  m_calibration.m_nStep = cal.step;
  ShowCalibrationSteps();
}

std::vector<std::string> CDigitizerDlg::RecentProjects() const {
  std::vector<std::string> paths;
  if (!QFileInfo::exists(SettingsPath())) return paths;
  const QSettings settings(SettingsPath(), QSettings::IniFormat);
  for (const QString& p : settings.value(kRecentKey).toStringList())
    if (paths.size() < static_cast<std::size_t>(res::kMaxRecentProjects))
      paths.push_back(p.toStdString());
  return paths;
}

void CDigitizerDlg::RememberProject(const std::string& path, bool bWrite) {
  // Nothing is written before the user saves a project.
  if (!bWrite && !QFileInfo::exists(SettingsPath())) return;
  std::vector<std::string> paths = RecentProjects();
  paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
  paths.insert(paths.begin(), path);
  if (paths.size() > static_cast<std::size_t>(res::kMaxRecentProjects))
    paths.resize(res::kMaxRecentProjects);
  QStringList list;
  for (const std::string& p : paths) list.append(QString::fromStdString(p));
  QSettings settings(SettingsPath(), QSettings::IniFormat);
  settings.setValue(kRecentKey, list);
}

void CDigitizerDlg::AddRecentProjectsMenu() {
  QWidget* window = GetSafeHwnd();
  QMenuBar* bar = window ? window->findChild<QMenuBar*>() : nullptr;
  if (!bar || bar->actions().isEmpty() || !bar->actions().front()->menu()) return;
  QMenu* file = bar->actions().front()->menu();
  const QList<QAction*> items = file->actions();
  QAction* before = nullptr;
  for (int i = 0; i + 1 < items.size(); ++i)
    if (items[i]->data().toInt() == res::ID_FILE_OPEN_PROJECT) before = items[i + 1];
  auto* recent = new QMenu(QStringLiteral("&Recent Projects"), file);
  recent->setObjectName(QStringLiteral("recentProjects"));
  file->insertMenu(before, recent);
  QObject::connect(file, &QMenu::aboutToShow, recent,
                   [this, recent] { recent->setEnabled(!RecentProjects().empty()); });
  QObject::connect(recent, &QMenu::aboutToShow, recent, [this, recent] {
    recent->clear();
    int n = 0;
    for (const std::string& path : RecentProjects()) {
      ++n;
      QString name = QString::fromStdString(path);
      name.replace('&', QStringLiteral("&&"));  // an ampersand of the name is no mnemonic
      const QString text = QStringLiteral("&%1 %2").arg(n).arg(name);
      QAction* item = recent->addAction(text);
      item->setData(res::ID_FILE_RECENT_PROJECT_FIRST + n - 1);
      QObject::connect(item, &QAction::triggered, recent, [this, path] {
        if (ConfirmDiscardPoints()) OpenProjectFile(path);
      });
    }
  });
  recent->setEnabled(!RecentProjects().empty());
}

}  // namespace plotmeter
