// The test session's font (tests/support/test-session): the family it was given is the toolkit's
// default, the platform theme's and the dialogs', and the only one there is to fall back on.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include "DialogUnits.h"

namespace plotmeter {
namespace {

TEST(SessionFont, IsTheToolkitsDefaultAndTheDialogsFont) {
  const QString family = qEnvironmentVariable("PLOTMETER_TEST_FONT");
  ASSERT_FALSE(family.isEmpty()) << "not run in a test session";
  EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), family);
  EXPECT_EQ(QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family(), family);
  EXPECT_EQ(QFontInfo(DialogFont("MS Sans Serif", 8)).family(), family);
  EXPECT_EQ(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family(), family);
  const QStringList families = QFontDatabase::families();
  EXPECT_FALSE(families.isEmpty());
  // Besides the toolkit's names for the generic families, which lead to it.
  const QStringList generic = {"Sans Serif", "Serif", "Monospace"};
  for (const QString& f : families)
    EXPECT_TRUE(generic.contains(f) || f.startsWith(family)) << f.toStdString();
}

}  // namespace
}  // namespace plotmeter
