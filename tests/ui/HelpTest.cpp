// Help > Plotmeter Help and F1 in either window: the built manual, handed to the desktop, or shown
// in the program's own window; its pages whole.
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

#include "DigitizerApp.h"
#include "ManualWindow.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

const std::string kManual = PLOTMETER_MANUAL_DIR "/index.html";

// Takes what the program hands to the desktop for file URLs, in place of a browser.
class DesktopCatcher : public QObject {
  Q_OBJECT
 public:
  DesktopCatcher() { QDesktopServices::setUrlHandler("file", this, "Open"); }
  ~DesktopCatcher() override { QDesktopServices::unsetUrlHandler("file"); }
  std::vector<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }
};

TEST(Help, F1InEitherWindowAndTheMenuItemHandTheManualToTheDesktop) {
  DesktopCatcher desktop;
  CDigitizerApp app;
  app.m_strHelpFilePath = kManual;
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = dynamic_cast<CDigitizerDlg*>(AfxGetMainWnd());
    ASSERT_NE(dlg, nullptr);
    QWidget* main = dlg->GetSafeHwnd();
    QWidget* graph = dlg->m_dlgGraph.GetSafeHwnd();
    QAction* help = nullptr;
    for (QAction* item : MenuItems(main, "&Help"))
      if (item->text() == "Plotmeter &Help") help = item;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(Activate(main));
    QTest::keyClick(dlg->GetDlgItem(res::IDC_XMIN)->GetSafeHwnd(), Qt::Key_F1);
    EXPECT_TRUE(Activate(graph));
    QTest::keyClick(graph, Qt::Key_F1);
    help->trigger();
    ran = true;
    dlg->EndDialog(IDOK);
  });
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(ran);
  const QUrl page = QUrl::fromLocalFile(QString::fromStdString(kManual));
  EXPECT_EQ(desktop.opened, (std::vector<QUrl>{page, page, page}));
}

// Where no browser takes the page: the program's own window, beside the modal main window.
TEST(Help, TheProgramsOwnWindowShowsTheManualAndFollowsItsLinks) {
  QWidget owner;
  owner.show();
  QWidget* shown = ShowManualWindow(&owner, kManual);
  auto* browser = qobject_cast<QTextBrowser*>(shown);
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(browser, test::kWindowSystemWait));
  EXPECT_TRUE(browser->isWindow());
  EXPECT_EQ(browser->parentWidget(), &owner);
  EXPECT_EQ(browser->windowTitle(), "Plotmeter Help");
  EXPECT_EQ(browser->documentTitle(), "How to read a chart - Plotmeter Help");
  EXPECT_TRUE(browser->toPlainText().contains("Click three points"));
  browser->setSource(QUrl("manual.html"));  // the link at the end of the first page
  EXPECT_EQ(browser->documentTitle(), "Plotmeter manual");
  EXPECT_TRUE(browser->toPlainText().contains("Reading one value off a chart"));
  EXPECT_EQ(ShowManualWindow(&owner, kManual), shown) << "one window, shown again";
  EXPECT_EQ(browser->documentTitle(), "How to read a chart - Plotmeter Help");
}

// Every page the build writes: read as HTML (no Markdown left over), its local links and
// pictures there beside it, its links within the page to headings it has.
TEST(Help, TheManualsPagesAreWhole) {
  const QString dir = QStringLiteral(PLOTMETER_MANUAL_DIR);
  for (const char* name : {"index.html", "manual.html"}) {
    QFile file(dir + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QString page = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(page.contains("**")) << name;
    EXPECT_FALSE(page.contains("\n#")) << name;
    EXPECT_FALSE(page.contains("](")) << name;
    const QRegularExpression ref(R"re((?:href|src)="([^"#:]+)")re");
    int refs = 0;
    for (auto m = ref.globalMatch(page); m.hasNext(); ++refs) {
      const QString target = m.next().captured(1);
      EXPECT_TRUE(QFileInfo::exists(dir + "/" + target)) << name << ": " << target.toStdString();
    }
    EXPECT_GT(refs, 0) << name;
    const QRegularExpression anchor(R"re(href="#([^"]+)")re");
    for (auto m = anchor.globalMatch(page); m.hasNext();) {
      const QString id = m.next().captured(1);
      EXPECT_TRUE(page.contains("id=\"" + id + "\"")) << name << ": #" << id.toStdString();
    }
  }
  for (const char* sample : {"line-chart.png", "tilted-scan.png", "log-chart.png"})
    EXPECT_TRUE(QFileInfo::exists(dir + "/samples/" + sample)) << sample;
}

// The program's folder installed (libexec/plotmeter) and in a build (app/), and the manual from it.
TEST(Help, TheManualIsFoundInstalledOrInTheBuildBesideTheProgram) {
  QTemporaryDir root;
  const QDir dir(root.path());
  const auto page = [&](const char* folder) {
    dir.mkpath(folder);
    QFile file(dir.filePath(QString(folder) + "/index.html"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return dir.filePath(QString(folder) + "/index.html").toStdString();
  };
  dir.mkpath("usr/libexec/plotmeter");
  dir.mkpath("build/app");
  const std::string installed = dir.filePath("usr/libexec/plotmeter").toStdString();
  const std::string built = dir.filePath("build/app").toStdString();
  EXPECT_EQ(FindManual(installed), "");
  EXPECT_EQ(FindManual(built), "");
  const std::string installedPage = page("usr/share/doc/plotmeter/manual");
  const std::string builtPage = page("build/dist/manual");
  EXPECT_EQ(FindManual(installed), installedPage);
  EXPECT_EQ(FindManual(built), builtPage);
}

using HelpBoxTest = UiTest;

TEST_F(HelpBoxTest, AMissingManualIsToldInABoxOverTheWindow) {
  DesktopCatcher desktop;
  for (const std::string& path : {std::string("/nonexistent/index.html"), std::string()}) {
    ModalAnswerer answers;
    OpenManual(&dlg, path);
    const std::string where = path.empty() ? "" : " (\"" + path + "\" is missing)";
    EXPECT_EQ(answers.Messages(),
              std::vector<std::string>{"Plotmeter Help|The manual is not installed" + where + "."});
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Seen()[0].owner, "Plotmeter");
  }
  EXPECT_TRUE(desktop.opened.empty());
}

}  // namespace
}  // namespace plotmeter::test

#include "HelpTest.moc"
