// The settings file beside an executable whose path is not ASCII.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "OpDate.h"
#include "program_values_guard.h"
#include "settings.h"
#include "temp_folder.h"
#include "win_api.h"

TEST(Settings, FileNamesWithCharactersBeyondAsciiAreFound) {
  const ProgramValuesGuard kept;
  TempFolder folder;
  // Both calls below take the file's place from this global: its UTF-8 text with .ini appended. It
  // must be set before them.
  lockFileName = folder.Utf8(L"clocksaver.in1");
  ASSERT_TRUE(SaveSettings("Hallo", "2", "-3"));
  const fs::path file = folder.path() / L"clocksaver.in1.ini";
  EXPECT_EQ(ReadBytes(file), "Hallo\r\n2\r\n-3\r\n");
  // Differs from the saved caption, so a load that does nothing fails the test.
  std::string caption = "QZ0TRX";
  LoadSettings(caption);
  EXPECT_EQ(caption, "Hallo");
  EXPECT_EQ(localOffset, 2);
  EXPECT_EQ(utcOffset, -3);
}

TEST(Settings, AReadOnlyFileIsNotReplaced) {
  const ProgramValuesGuard kept;
  TempFolder folder;
  lockFileName = folder.Utf8(L"clocksaver.in1");
  const fs::path file = folder.path() / L"clocksaver.in1.ini";
  std::ofstream(file, std::ios::binary) << "old\r\n5\r\n6\r\n";
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string reason;
  EXPECT_FALSE(SaveSettings("new", "1", "2", &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(ReadBytes(file), "old\r\n5\r\n6\r\n");
  // Windows does not delete a file marked read-only, so the mark is removed before the test ends.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::size_t entries = 0;
  // Adds 1 for each regular file, so a leftover beside the settings file would make it 2.
  for (const auto& e : fs::directory_iterator(folder.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);  // no temporary file left
}
