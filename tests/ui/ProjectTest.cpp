// Project files through the real windows: a whole digitisation saved and opened again (read-outs,
// prompts, table, markers and menu check marks as they were), a pasted and turned picture, the
// refusals and the picture that moved, the drop of a project, the recent projects and the
// settings written only once a project is saved.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTableView>
#include <functional>
#include <vector>

#include "PointsDlg.h"
#include "ProjectFile.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

class NoProgress final : public IRotationProgress {
 public:
  void SetRange(int, int) override {}
  void Show() override {}
  void SetPos(int) override {}
  void Hide() override {}
};

class ProjectTest : public UiTest {
 protected:
  QAction* Item(int id) const {
    for (QAction* popup : main->findChild<QMenuBar*>()->actions())
      for (QAction* item : popup->menu()->actions())
        if (item->data().toInt() == id) return item;
    return nullptr;
  }
  const CPointList& List() const { return dlg.m_points.List(); }
  QTableView* Table() const { return dlg.m_dlgPoints.Table(); }

  // What the windows show of a session: read-outs and prompts, axis edits, check marks, and the
  // table's texts.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out = ReadOuts();
    for (const std::string& p : Prompts()) out.push_back(p);
    for (int id : {res::IDC_XMIN, res::IDC_XMAX, res::IDC_YMIN, res::IDC_YMAX})
      out.push_back(Text(id));
    out.push_back(std::to_string(dlg.MenuItem(res::ID_GRAPH_LOG_X)->isChecked()) +
                  std::to_string(dlg.MenuItem(res::ID_GRAPH_LOG_Y)->isChecked()));
    out.push_back("step " + std::to_string(dlg.m_calibration.m_nStep));
    if (QTableView* table = Table())
      for (int r = 0; r < table->model()->rowCount(); ++r)
        for (int c = 0; c < table->model()->columnCount(); ++c)
          out.push_back(table->model()->index(r, c).data().toString().toStdString());
    return out;
  }

  // Measuring on the picture with the points window shown, five points taken, Y logarithmic.
  void Digitise() {
    Open(picture);
    Calibrate();
    ASSERT_EQ(dlg.m_calibration.m_nStep, 4);
    Choose(res::ID_GRAPH_POINTS);
    ASSERT_TRUE(
        QTest::qWaitForWindowExposed(dlg.m_dlgPoints.GetSafeHwnd(), test::kWindowSystemWait));
    TypeAxis(res::IDC_XMAX, "0.1");
    TypeAxis(res::IDC_YMIN, "1");
    TypeAxis(res::IDC_YMAX, "1e4");
    Choose(res::ID_GRAPH_LOG_Y);
    for (int i = 0; i < 5; ++i)
      QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(113 + 37 * i, 77 + i));
    ASSERT_EQ(List().Size(), 5u);
  }

  QString ProjectPath(const char* name = "work.plotmeter") const {
    return dir.filePath(QString::fromLatin1(name));
  }
  // File > Save Project..., the Save dialog answered with `path`.
  std::vector<std::string> SaveProject(const QString& path) {
    ModalAnswerer answers({path});
    Choose(res::ID_FILE_SAVE_PROJECT);
    return answers.Messages();
  }
  // File > Open Project..., the Open dialog answered with `path`; the boxes on the way answered
  // with their first button (Yes), or No.
  std::vector<std::string> OpenProject(const QString& path, std::vector<QString> more = {},
                                       bool answerNo = false) {
    more.insert(more.begin(), path);
    ModalAnswerer answers(more);
    answers.answerNo = answerNo;
    Choose(res::ID_FILE_OPEN_PROJECT);
    return answers.Messages();
  }
  std::string ReadFile(const QString& path) const {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
  }
  void WriteFile(const QString& path, const std::string& bytes) const {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  // Starts over on another picture: nothing of the session stays on show.
  void StartOver() {
    const QString other = WritePicture("other.bmp", 120, 80, kOtherColour);
    ModalAnswerer answers({other});
    answers.answerNo = false;
    QTest::mouseClick(Button(res::IDC_OPEN_GRAPH), Qt::LeftButton);
    ASSERT_EQ(dlg.m_calibration.m_nStep, 1);
    ASSERT_TRUE(List().IsEmpty());
  }
  QString SettingsFile() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
           ExecutableBaseName() + '/' + ExecutableBaseName() + ".conf";
  }
};

TEST_F(ProjectTest, AWholeDigitisationComesBackAsItWasSaved) {
  Digitise();
  const std::vector<std::string> shown = Shown();
  const std::vector<PointRow> rows = List().Rows();
  ASSERT_EQ(SaveProject(ProjectPath()), std::vector<std::string>{});
  EXPECT_EQ(List().UnexportedCount(), 0u) << "the project holds them";
  // The picture lies beside the project: named relative to it.
  EXPECT_NE(ReadFile(ProjectPath()).find("\"path\": \"chart.bmp\""), std::string::npos);

  StartOver();
  ASSERT_NE(Shown(), shown);
  ASSERT_EQ(OpenProject(ProjectPath()), std::vector<std::string>{});
  EXPECT_EQ(Shown(), shown);
  EXPECT_EQ(dlg.m_document.GetFileName(), picture.toStdString());
  ASSERT_EQ(List().Size(), rows.size());
  EXPECT_EQ(List().UnexportedCount(), 0u) << "opened, the rows are the project's";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(List().Row(i).clientX, rows[i].clientX);
    EXPECT_EQ(List().Row(i).position.x, rows[i].position.x);
    EXPECT_EQ(List().Row(i).xValue, rows[i].xValue);
    EXPECT_EQ(List().Row(i).yValue, rows[i].yValue);
  }
  // The markers: blue crosses at the calibration's points, a green one at each row.
  EXPECT_TRUE(CrossAt(100, 300, kBlue));
  EXPECT_TRUE(CrossAt(400, 300, kBlue));
  EXPECT_TRUE(CrossAt(100, 50, kBlue));
  EXPECT_EQ(Pixel(113, 77), 0x0000A000u);
  // Measuring goes on as before: the pointer reads the values.
  Move(250, 175);
  EXPECT_EQ(Text(res::IDC_X_VALUE), "0.05");
  EXPECT_EQ(Text(res::IDC_MESSAGE1), kTextSetPoint);
}

// Data sets go into the project and come back with their rows, names and markers, drawn so.
TEST_F(ProjectTest, DataSetsComeBackWithTheirRows) {
  Digitise();
  dlg.AddDataSet();
  DataSet fit = List().Sets()[1];
  fit.name = "Fit \"b\"";
  fit.marker = PointMarker::Square;
  ASSERT_TRUE(dlg.EditDataSet(1, fit));
  QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(300, 150));
  ASSERT_EQ(List().Size(), 6u);
  ASSERT_EQ(SaveProject(ProjectPath()), std::vector<std::string>{});
  StartOver();
  ASSERT_EQ(List().SetCount(), 1u) << "a new picture starts with the first set alone";
  ASSERT_EQ(OpenProject(ProjectPath()), std::vector<std::string>{});
  ASSERT_EQ(List().SetCount(), 2u);
  EXPECT_EQ(List().Sets()[1], fit);
  EXPECT_EQ(List().SetSize(1), 1u);
  EXPECT_EQ(List().Row(5).set, 1u);
  EXPECT_EQ(dlg.m_dlgPoints.SetChooser()->itemText(1), "Fit \"b\"");
  EXPECT_EQ(Pixel(113, 77), 0x0000A000u) << "the first set's green cross";
  EXPECT_EQ(Pixel(296, 146), 0x000070E0u) << "the second set's orange square";
}

TEST_F(ProjectTest, EveryStepOfTheCalibrationComesBack) {
  for (int clicks = 0; clicks <= 2; ++clicks) {
    Open(picture);
    const QPoint at[] = {{100, 300}, {400, 300}};
    for (int i = 0; i < clicks; ++i) Click(at[i].x(), at[i].y());
    const std::vector<std::string> shown = Shown();
    const QString path = ProjectPath(("step" + std::to_string(clicks) + ".plotmeter").c_str());
    ASSERT_EQ(SaveProject(path), std::vector<std::string>{});
    StartOver();
    ASSERT_EQ(OpenProject(path), std::vector<std::string>{});
    EXPECT_EQ(Shown(), shown) << clicks;
    EXPECT_EQ(dlg.m_calibration.m_nStep, clicks + 1);
  }
}

TEST_F(ProjectTest, APastedAndTurnedPictureIsKeptInTheProject) {
  PixelSurface pixels = PixelSurface::Allocate(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) pixels.Row(y)[x] = static_cast<COLORREF>(x * 6 + (y * 8 << 8));
  dlg.m_document.PasteGraph(AcceptPicture(std::move(pixels), 24));
  NoProgress progress;
  ASSERT_EQ(dlg.RotatePicture(0.3, RotateDirection::Anticlockwise, progress), RotateStatus::Ok);
  Calibrate();
  std::vector<COLORREF> before;
  for (int i = 0; i < dlg.m_document.GetPicture().Width(); ++i)
    before.push_back(dlg.m_document.GetPicture().Row(9)[i]);
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(SaveProject(ProjectPath()), std::vector<std::string>{});
  EXPECT_NE(ReadFile(ProjectPath()).find("\"kind\": \"pasted\""), std::string::npos);

  StartOver();
  ASSERT_EQ(OpenProject(ProjectPath()), std::vector<std::string>{});
  EXPECT_TRUE(dlg.m_document.GetFileName().empty());
  EXPECT_EQ(Shown(), shown);
  std::vector<COLORREF> after;
  for (int i = 0; i < dlg.m_document.GetPicture().Width(); ++i)
    after.push_back(dlg.m_document.GetPicture().Row(9)[i]);
  EXPECT_EQ(after, before);

  // Pixels that are no PNG: named.
  std::string text = ReadFile(ProjectPath());
  const std::size_t at = text.find("\"png\": \"") + 8;
  text.replace(at, text.find('"', at) - at, "AAAA");
  WriteFile(ProjectPath("bad.plotmeter"), text);
  EXPECT_EQ(OpenProject(ProjectPath("bad.plotmeter")),
            std::vector<std::string>{"Open Project|Cannot open the project \"" +
                                     ProjectPath("bad.plotmeter").toStdString() +
                                     "\".\nThe picture it holds does not read."});
}

TEST_F(ProjectTest, DamagedNewerAndPicturelessProjectsAreRefusedOrLocated) {
  Digitise();
  ASSERT_EQ(SaveProject(ProjectPath()), std::vector<std::string>{});
  const std::string text = ReadFile(ProjectPath());
  const std::vector<std::string> shown = Shown();
  const QString moved = dir.filePath(QStringLiteral("moved.bmp"));
  auto edited = [&text](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::string cannot = "Open Project|Cannot open the project \"";
  const struct {
    const char* name;
    std::string bytes;
    std::string message;  // after "<cannot><path>".\n"
  } refused[] = {
      {"newer.plotmeter", edited("\"version\": 1", "\"version\": 2"),
       "It is of version 2; this Plotmeter reads version 1."},
      {"cut.plotmeter", text.substr(0, text.size() / 2), "It is not JSON (at byte "},
      {"other.plotmeter", "{\"format\": \"something else\"}", "It is not a Plotmeter project."},
      {"broken.plotmeter", edited("\"step\": 4", "\"step\": 9"),
       "It is damaged: the calibration's \"step\" is not an integer from 1 to 4."},
  };
  for (const auto& c : refused) {
    const QString path = ProjectPath(c.name);
    WriteFile(path, c.bytes);
    const std::vector<std::string> seen = OpenProject(path);
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].rfind(cannot + path.toStdString() + "\".\n" + c.message, 0), 0u) << seen[0];
    EXPECT_EQ(Shown(), shown) << c.name << ": nothing changed";
  }
  {
    ModalAnswerer answers;
    const QString none = ProjectPath("none.plotmeter");
    EXPECT_FALSE(dlg.OpenProjectFile(none.toStdString()));
    EXPECT_EQ(answers.Messages(), std::vector<std::string>{cannot + none.toStdString() +
                                                           "\".\nNo such file or directory."});
  }

  // The picture moved: named, and No leaves all as it was; Yes asks where it is.
  ASSERT_TRUE(QFile::rename(picture, moved));
  const std::string missing = "Open Project|The picture \"" + picture.toStdString() +
                              "\" of the project \"" + ProjectPath().toStdString() +
                              "\" cannot be read.\nLocate it?";
  StartOver();
  const std::vector<std::string> empty = Shown();
  EXPECT_EQ(OpenProject(ProjectPath(), {}, true), std::vector<std::string>{missing});
  EXPECT_EQ(Shown(), empty);
  EXPECT_EQ(OpenProject(ProjectPath(), {moved}), std::vector<std::string>{missing});
  EXPECT_EQ(Shown(), shown);
  EXPECT_EQ(dlg.m_document.GetFileName(), moved.toStdString());

  // Changed since: named too.
  WritePicture("chart.bmp", 300, 200, kOtherColour);
  StartOver();
  EXPECT_EQ(OpenProject(ProjectPath(), {}, true),
            std::vector<std::string>{"Open Project|The picture \"" + picture.toStdString() +
                                     "\" has changed since the project \"" +
                                     ProjectPath().toStdString() + "\" was saved.\nLocate it?"});
}

// The picture is known as it was when it was opened: a file changed on disk after the open is
// named as changed when the project opens, though it was the same at the save. A picture that
// passes that check but is not taken (a No to the large-picture question, or a file that gives
// no picture) leaves the windows as they were.
TEST_F(ProjectTest, ThePictureIsKnownAsOpenedAndOneThatIsNotTakenChangesNothing) {
  Digitise();
  WritePicture("chart.bmp", 300, 200, kOtherColour);  // same size: only the content tells
  ASSERT_EQ(SaveProject(ProjectPath()), std::vector<std::string>{});
  StartOver();
  const std::vector<std::string> before = Shown();
  const std::string other = dlg.m_document.GetFileName();
  EXPECT_EQ(OpenProject(ProjectPath(), {}, true),
            std::vector<std::string>{"Open Project|The picture \"" + picture.toStdString() +
                                     "\" has changed since the project \"" +
                                     ProjectPath().toStdString() + "\" was saved.\nLocate it?"});

  WritePicture("chart.bmp", 300, 200, kPictureColour);  // as it was opened: it passes
  dlg.largePictureBytes = 1;
  std::vector<std::string> seen = OpenProject(ProjectPath(), {}, true);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(
      seen[0].rfind("Open Project|\"" + picture.toStdString() + "\" holds a 300 x 200 picture", 0),
      0u)
      << seen[0];
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(dlg.m_document.GetFileName(), other);
  dlg.largePictureBytes.reset();

  // A file that passes but holds no picture: named, and nothing changes.
  const QString text = dir.filePath(QStringLiteral("notes.bmp"));
  WriteFile(text, "not a picture");
  SessionState state;
  std::string reason;
  ASSERT_TRUE(FingerprintFile(text.toStdString(), state.picture, reason)) << reason;
  state.picture.width = 300;
  state.picture.height = 200;
  const QString project = ProjectPath("notes.plotmeter");
  WriteFile(project, ProjectText(state, project.toStdString()));
  seen = OpenProject(project);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("Open Project|Cannot open \"" + text.toStdString() + "\".\n", 0), 0u)
      << seen[0];
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(dlg.m_document.GetFileName(), other);
}

// The session holds the calibration and the axes as the windows show them, after every edit,
// undo, restart and new picture, as a project saved then would keep them; its observers are
// told of a change, and of none when nothing changed.
TEST_F(ProjectTest, TheSessionHoldsTheCalibrationAndAxesTheWindowsShow) {
  struct Counter final : ISessionObserver {
    void OnSessionChanged(SessionChange) override { ++told; }
    int told = 0;
  } counter;
  dlg.m_session.AddObserver(counter);
  auto held = [this](const char* when) {
    SessionState now;
    std::string reason;
    ASSERT_TRUE(dlg.CaptureSession(now, reason)) << reason;
    EXPECT_TRUE(now.calibration == dlg.m_session.State().calibration) << when;
    EXPECT_TRUE(now.axes == dlg.m_session.State().axes) << when;
  };
  Digitise();
  held("digitised");
  EXPECT_EQ(dlg.m_session.State().calibration.step, 4);
  EXPECT_TRUE(dlg.m_session.State().axes.logY);
  EXPECT_EQ(dlg.m_session.State().axes.yMax, 1e4);
  const int told = counter.told;
  dlg.UpdateData(false);
  EXPECT_EQ(counter.told, told) << "nothing changed";
  for (int i = 0; i < 12; ++i) {
    Choose(res::ID_EDIT_UNDO);
    held(("undo " + std::to_string(i)).c_str());
  }
  EXPECT_LT(dlg.m_session.State().calibration.step, 4);
  Choose(res::ID_EDIT_REDO);
  held("redo");
  ASSERT_TRUE(Resize(graph, graphSize + QSize(30, 20)));
  held("restarted by a resize");
  TypeAxis(res::IDC_XMIN, "-5");
  held("an axis typed");
  StartOver();
  held("a new picture");
  EXPECT_EQ(dlg.m_session.State().picture.path, dlg.m_document.GetFileName());
  EXPECT_GT(counter.told, told);
  dlg.m_session.RemoveObserver(counter);
}

// Each change of the calibration or the axes reaches the session where it is made, with no
// exchange after it to catch up: each step of the table changes what the windows show, and the
// session holds that at once.
TEST_F(ProjectTest, EachChangeReachesTheSessionWhereItIsMade) {
  Digitise();
  ASSERT_EQ(SaveProject(ProjectPath()), std::vector<std::string>{});
  auto same = [this] {
    const SessionState& held = dlg.m_session.State();
    return held.calibration == dlg.CalibrationNow() && held.axes == dlg.AxesNow();
  };
  ASSERT_TRUE(same());
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"an axis text read by a pointer move, its edit still focused",
       [&] {
         Activate(main);
         Edit(res::IDC_XMAX)->setFocus();
         Edit(res::IDC_XMAX)->setText(QStringLiteral("0.2"));
         Move(250, 175);
         EXPECT_EQ(Text(res::IDC_X_VALUE), "0.10");
       }},
      {"a right click", [&] { Click(200, 200, Qt::RightButton); }},
      {"an undo", [&] { Choose(res::ID_EDIT_UNDO); }},
      {"a redo", [&] { Choose(res::ID_EDIT_REDO); }},
      {"a resize that restarts the calibration",
       [&] {
         ModalAnswerer answers;  // the resize notice, should a pointer move come meanwhile
         ASSERT_TRUE(Resize(graph, graphSize + QSize(30, 20)));
       }},
      {"a project opened in a graph window of another size",
       [&] { ASSERT_EQ(OpenProject(ProjectPath()), std::vector<std::string>{}); }},
      {"a new picture", [&] { StartOver(); }},
  };
  for (const auto& c : changes) {
    const CalibrationState calibration = dlg.CalibrationNow();
    const AxesState axes = dlg.AxesNow();
    c.change();
    ASSERT_FALSE(calibration == dlg.CalibrationNow() && axes == dlg.AxesNow())
        << c.what << " changed nothing";
    EXPECT_TRUE(same()) << c.what;
  }
}

TEST_F(ProjectTest, AProjectDroppedOntoEitherWindowOpensAfterTheDiscardQuestion) {
  Digitise();
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(SaveProject(ProjectPath()), std::vector<std::string>{});
  for (QWidget* target : {main, graph}) {
    StartOver();
    Calibrate();
    Move(200, 200);
    QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(200, 200));
    ASSERT_EQ(List().UnexportedCount(), 1u);
    {
      ModalAnswerer answers;
      answers.answerNo = true;
      EXPECT_TRUE(SendFileDrop(target, {ProjectPath()}));
      EXPECT_EQ(answers.Messages(),
                std::vector<std::string>{ExecutableBaseName().toStdString() + "|Discard 1 point?"});
    }
    EXPECT_EQ(List().Size(), 1u) << "No: nothing changed";
    {
      ModalAnswerer answers;
      EXPECT_TRUE(SendFileDrop(target, {ProjectPath()}));
      EXPECT_EQ(answers.Count(), 1u);
    }
    EXPECT_EQ(Shown(), shown);
  }
}

TEST_F(ProjectTest, RecentProjectsAreWrittenOnlyOnceAProjectIsSaved) {
  Digitise();
  ASSERT_EQ(SaveProject(ProjectPath()), std::vector<std::string>{});
  const std::string saved = ReadFile(ProjectPath());
  QFile::remove(SettingsFile());
  // Opening a project writes nothing while none has been saved.
  StartOver();
  ASSERT_EQ(OpenProject(ProjectPath()), std::vector<std::string>{});
  EXPECT_FALSE(QFile::exists(SettingsFile()));
  EXPECT_TRUE(dlg.RecentProjects().empty());

  // Nine saved: the newest eight, newest first, in File > Recent Projects.
  for (int i = 1; i <= 9; ++i)
    ASSERT_TRUE(dlg.SaveProjectFile(
        ProjectPath(("p" + std::to_string(i) + ".plotmeter").c_str()).toStdString()));
  ASSERT_TRUE(QFile::exists(SettingsFile()));
  const std::vector<std::string> recent = dlg.RecentProjects();
  ASSERT_EQ(recent.size(), 8u);
  EXPECT_EQ(recent.front(), ProjectPath("p9.plotmeter").toStdString());
  EXPECT_EQ(recent.back(), ProjectPath("p2.plotmeter").toStdString());
  QMenu* menu = main->findChild<QMenu*>(QStringLiteral("recentProjects"));
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  ASSERT_EQ(menu->actions().size(), 8);
  EXPECT_EQ(menu->actions()[0]->text(), "&1 " + ProjectPath("p9.plotmeter"));
  // Choosing one opens it.
  StartOver();
  {
    ModalAnswerer answers;
    menu->actions()[3]->trigger();
    EXPECT_EQ(answers.Count(), 0u);
  }
  EXPECT_EQ(dlg.m_calibration.m_nStep, 4);
  EXPECT_EQ(List().Size(), 5u);
  EXPECT_EQ(dlg.RecentProjects().front(), ProjectPath("p6.plotmeter").toStdString());
}

TEST_F(ProjectTest, CtrlShiftSSavesAProjectFromEitherWindow) {
  {
    ModalAnswerer answers;
    Choose(res::ID_FILE_SAVE_PROJECT);
    EXPECT_EQ(answers.Messages(), std::vector<std::string>{"No Graph|No Graph loaded!"});
  }
  Digitise();
  for (QWidget* target : {main, graph}) {
    Activate(target);
    ModalAnswerer answers;  // cancels the Save dialog
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Seen()[0].kind, "file");
  }
}

}  // namespace
}  // namespace plotmeter::test
