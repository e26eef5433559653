// The standard cursors and the wait cursor.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include "WinApp.h"

namespace plotmeter {
namespace {

// Checks that a CWaitCursor holds the application's override cursor for just its own scope, and
// how standard cursors are looked up.
TEST(Cursor, TheWaitCursorCoversTheApplicationWhileItLives) {
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    CWaitCursor wait;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Repeated lookups of one id must compare equal; an unknown id gives null.
  EXPECT_EQ(LoadStandardCursor(IDC_CROSS), LoadStandardCursor(IDC_CROSS));
  EXPECT_EQ(LoadStandardCursor(12345), nullptr);
}

}  // namespace
}  // namespace plotmeter
