// The Open dialog: its filter, default extension, initial name, and names of missing files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "FileDialog.h"
#include "GuiTest.h"

namespace plotmeter {
namespace {

// Checks how filter strings are converted, which entry a dialog starts on, and what the Open
// dialog returns when a name is accepted or the dialog is cancelled. DoModal blocks, so each test
// arranges its answer beforehand, either with a ModalAnswerer or with a zero-delay timer that
// inspects the live dialog and closes it. Chosen names lie in a temporary folder made for each
// test, and the last test compares the user's folders before and after.
TEST(FileDialog, FilterPairsBecomeToolkitNameFilters) {
  EXPECT_EQ(ToolkitNameFilters("Bitmap Files (*.bmp)|*.bmp||"), "Bitmap Files (*.bmp)");
  EXPECT_EQ(ToolkitNameFilters("Pictures|*.bmp;*.dib|All Files (*.*)|*.*||"),
            "Pictures (*.bmp *.dib);;All Files (*.*)");
  EXPECT_EQ(ToolkitNameFilters(""), "");
}

// Order matters: a .bmp name matches all three entries and must give 0, a .png name gives 1, and
// the last entry takes whatever is left.
constexpr const char* kPictureFilter =
    "Bitmap Files (*.bmp)|*.bmp|Pictures (*.bmp *.png *.jpg *.jpeg)|*.bmp;*.png;*.jpg;*.jpeg|"
    "All Files (*)|*||";

TEST(FileDialog, StartsOnTheFirstEntryThatMatchesTheInitialName) {
  // "CHART.JPG" shows that case is ignored. "/c/chart" has no extension and falls to entry 2, and
  // so does "/c.png/chart.gif", because the ending of a folder does not count.
  const struct {
    const char* name;
    int entry;
  } cases[] = {
      {"", 0},           {"/c/chart.bmp", 0}, {"/c/chart.png", 1}, {"/c/CHART.JPG", 1},
      {"chart.jpeg", 1}, {"/c/chart.tif", 2}, {"/c/chart", 2},     {"/c.png/chart.gif", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InitialFilterIndex(kPictureFilter, c.name), c.entry) << c.name;
  EXPECT_EQ(InitialFilterIndex("Bitmap Files (*.bmp)|*.bmp||", "/c/chart.png", 1), 0)
      << "none matches: the first";
  EXPECT_EQ(InitialFilterIndex(kPictureFilter, "", 1), 1) << "no name: the entry given";
  // A matching name outranks the entry given: 1 is passed, but .bmp already matches entry 0.
  EXPECT_EQ(InitialFilterIndex(kPictureFilter, "/c/chart.bmp", 1), 0);
}

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  void TearDown() override { EXPECT_EQ(test::VisibleTopLevelCount(), 0); }
  // GetPathName is compared with native separators, whereas Qt's own file names use forward
  // slashes.
  QString Path(const char* name) const { return QDir::toNativeSeparators(dir.filePath(name)); }
  static CFileDialog Open(const std::string& initial) {
    return CFileDialog(true, ".bmp", initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Bitmap Files (*.bmp)|*.bmp||");
  }
  QTemporaryDir dir;
};

TEST_F(FileDialogTest, ATypedNameOfAMissingFileIsAcceptedWithTheDefaultExtension) {
  CFileDialog dlg = Open("");
  // Must exist before DoModal blocks. The name is given without an extension and no such file
  // exists, so the result shows both that ".bmp" is added and that a missing file is accepted.
  test::ModalAnswerer answers({dir.filePath("missing")});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPathName(), Path("missing.bmp").toStdString());
  ASSERT_EQ(answers.Count(), 1u);
  EXPECT_EQ(answers.Seen()[0].kind, "file");
}

TEST_F(FileDialogTest, StartsAtTheInitialNameAndOffersTheFilter) {
  QFile f(dir.filePath("chart.bmp"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  CFileDialog dlg = Open(Path("chart.bmp").toStdString());
  QStringList filters, selected;
  QString directory;
  // Copies the dialog's state into locals while it is open, for checking after DoModal has
  // returned.
  QTimer::singleShot(0, [&] {
    auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(fd, nullptr);
    filters = fd->nameFilters();
    selected = fd->selectedFiles();
    directory = fd->directory().absolutePath();
    // accept is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(fd, "accept");
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(filters, QStringList{"Bitmap Files (*.bmp)"});
  EXPECT_EQ(directory, QDir(dir.path()).absolutePath());
  EXPECT_EQ(selected, QStringList{dir.filePath("chart.bmp")});
  EXPECT_EQ(dlg.GetPathName(), Path("chart.bmp").toStdString());
}

TEST_F(FileDialogTest, OffersEveryEntryAndSelectsTheOneOfTheInitialName) {
  // These files are never created; the names alone decide which filter is selected.
  for (const auto& [name, entry] : std::vector<std::pair<const char*, const char*>>{
           {"chart.png", "Pictures (*.bmp *.png *.jpg *.jpeg)"},
           {"chart.bmp", "Bitmap Files (*.bmp)"},
           {"chart.tif", "All Files (*)"}}) {
    CFileDialog dlg(true, ".bmp", Path(name).toStdString(), OFN_HIDEREADONLY, kPictureFilter);
    QStringList filters;
    QString selected;
    QTimer::singleShot(0, [&] {
      auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(fd, nullptr);
      filters = fd->nameFilters();
      selected = fd->selectedNameFilter();
      // The selected filter has been read by now, so cancelling is enough to end this round.
      fd->reject();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(filters, (QStringList{"Bitmap Files (*.bmp)", "Pictures (*.bmp *.png *.jpg *.jpeg)",
                                    "All Files (*)"}));
    EXPECT_EQ(selected, entry) << name;
  }
}

TEST_F(FileDialogTest, CancellingChoosesNothing) {
  CFileDialog dlg = Open("");
  test::ModalAnswerer answers;  // no name to give: it cancels
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetPathName(), "");
}

// Every file under the home folder and the configuration folder, with its time of change.
QStringList UserFiles() {
  QStringList files;
  for (const QString& root : {QDir::homePath(), QStandardPaths::writableLocation(
                                                    QStandardPaths::GenericConfigLocation)}) {
    // Hidden files are included because settings and histories are often kept in dot files and dot
    // folders.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      // The time is kept to the millisecond, so a file rewritten with the same content still
      // changes its line.
      files << it.filePath() + " " + it.fileInfo().lastModified().toString(Qt::ISODateWithMs);
    }
  }
  // QDirIterator promises no order, so the lists are sorted to make two snapshots comparable.
  files.sort();
  return files;
}

// The dialog keeps no history: no file in the user's folders is written or changed by a name
// chosen or by a cancel.
TEST_F(FileDialogTest, WritesNothingIntoTheUsersFolders) {
  const QStringList before = UserFiles();
  {
    // The inner blocks destroy each dialog before the second snapshot, so anything written on
    // destruction would be noticed as well.
    CFileDialog dlg = Open(Path("chart.bmp").toStdString());
    test::ModalAnswerer answers({dir.filePath("missing")});
    ASSERT_EQ(dlg.DoModal(), IDOK);
  }
  {
    CFileDialog dlg = Open("");
    test::ModalAnswerer answers;
    ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  }
  const QStringList after = UserFiles();
  EXPECT_EQ(after, before) << after.join('\n').toStdString();
}

}  // namespace
}  // namespace plotmeter
