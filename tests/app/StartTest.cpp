// The built program started as a user starts it: --help and --version (-h, -v) answer on the
// standard output before the toolkit starts; any other command line goes on to the toolkit.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct Ended {
  int exitCode = -1;
  QProcess::ExitStatus status = QProcess::CrashExit;
  QString out, err;
};

// Runs the program to its end. The toolkit is given a platform that does not exist, so that it
// ends the program at once, naming that platform, whenever it starts.
Ended Start(const QStringList& args, const QString& outputFile = QString()) {
  QTemporaryDir cwd;  // whatever the toolkit's end leaves behind
  QProcess p;
  p.setWorkingDirectory(cwd.path());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "no-such-platform");
  p.setProcessEnvironment(env);
  if (!outputFile.isEmpty()) p.setStandardOutputFile(outputFile);
  p.start(QStringLiteral(PLOTMETER_EXECUTABLE), args);
  Ended run;
  if (!p.waitForFinished(60000)) {
    ADD_FAILURE() << "the program did not end";
    p.kill();
    p.waitForFinished();
    return run;
  }
  run.exitCode = p.exitCode();
  run.status = p.exitStatus();
  run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(p.readAllStandardError());
  return run;
}

TEST(Start, VersionAndHelpPrintAndEndBeforeTheToolkitStarts) {
  const Ended version = Start({"--version"});
  EXPECT_EQ(version.status, QProcess::NormalExit);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.toStdString(), "Plotmeter 1.0\n");
  EXPECT_EQ(version.err.toStdString(), "");

  for (const char* flag : {"--help", "-h"}) {
    const Ended help = Start({"-platform", "offscreen", "chart.bmp", flag});
    EXPECT_EQ(help.status, QProcess::NormalExit);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: plotmeter [FILE]\n")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("-v, --version  print the version and exit\n"));
    EXPECT_EQ(help.err.toStdString(), "");
  }
  EXPECT_EQ(Start({"-v"}).out.toStdString(), "Plotmeter 1.0\n");
}

TEST(Start, AVersionThatCannotBeWrittenFails) {
  const Ended full = Start({"--version"}, "/dev/full");
  EXPECT_EQ(full.status, QProcess::NormalExit);
  EXPECT_EQ(full.exitCode, 1);
}

TEST(Start, OtherArgumentsGoOnToTheToolkit) {
  // The platform the toolkit names is the one it was given: by the environment, or by its own
  // -platform argument, which wins.
  const Ended unknown = Start({"--frobnicate", "chart.bmp", "--", "-h"});
  EXPECT_NE(unknown.exitCode, 0);
  EXPECT_TRUE(unknown.err.contains("no-such-platform")) << unknown.err.toStdString();
  EXPECT_EQ(unknown.out.toStdString(), "");

  const Ended platform = Start({"-platform", "other-platform", "--frobnicate"});
  EXPECT_NE(platform.exitCode, 0);
  EXPECT_TRUE(platform.err.contains("other-platform")) << platform.err.toStdString();
}

}  // namespace
