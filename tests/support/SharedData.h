// The shared test data that lives beside a checkout (the BMP corpus, sample charts), for
// GoogleTest suites. A clone on its own has none: tests that need it are skipped, with a line
// naming the folder they looked for, except under CI (the environment sets CI), where a
// missing folder fails the test, so that CI never passes without the data.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace plotmeter::test {

inline bool RunningUnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

}  // namespace plotmeter::test

// Skips the current test (fails it under CI) unless `folder` exists. Use in a test body.
#define PLOTMETER_REQUIRE_FOLDER(folder)                                                   \
  do {                                                                                     \
    const std::string plotmeterFolder = (folder);                                          \
    if (!std::filesystem::is_directory(plotmeterFolder)) {                                 \
      if (::plotmeter::test::RunningUnderCi())                                             \
        FAIL() << "shared test data missing under CI: " << plotmeterFolder;                \
      GTEST_SKIP() << "shared test data not found: " << plotmeterFolder                    \
                   << " (set -DPLOTMETER_SHARED_DIR=... or place it beside the checkout)"; \
    }                                                                                      \
  } while (0)
