// The running program: its path, and its reports on standard error.
#include "os/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os/paths.h"

namespace {

// The stem drops any extension, so the same name is expected where programs end in .exe.
TEST(Process, TheExecutablePathNamesThisProgram) {
  const std::filesystem::path path = os::PathOf(os::ExecutablePath());
  EXPECT_TRUE(path.is_absolute()) << path;
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  EXPECT_EQ(path.stem(), "os_process_test");
}

// Capturing must start before the two reports; GetCapturedStderr ends it and returns all the text
// at once, so the order, the prefix and the single newline after each report are compared too.
TEST(Process, ReportsAreOneLineOnStandardError) {
  testing::internal::CaptureStderr();
  os::ReportError("cannot create lock file /x: Permission denied");
  os::ReportNotice("settings file /x is larger than 1 MiB");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "clocksaver: cannot create lock file /x: Permission denied\n"
            "clocksaver: settings file /x is larger than 1 MiB\n");
}

}  // namespace
