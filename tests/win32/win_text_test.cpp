// Texts between the saver's Windows-1252 and UTF-8 and Windows' UTF-16, and
// the system's words for a failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "filesys.h"
#include "os/files.h"
#include "win_api.h"
#include "win_text.h"

namespace fs = std::filesystem;

TEST(Texts, EveryByteOfTheCodePageComesBack) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::wstring wide = win::FromCp1252(all);
  ASSERT_EQ(wide.size(), all.size());
  EXPECT_EQ(wide[216 - 1], L'\u00d8');   // the slashed zero
  EXPECT_EQ(wide[0x80 - 1], L'\u20ac');  // the euro sign
  std::string back;
  EXPECT_TRUE(win::ToCp1252(wide, back));
  EXPECT_EQ(back, all);
}

TEST(Texts, CharactersBeyondTheCodePageAreRefused) {
  EXPECT_FALSE(win::HoldsInCp1252(L'\u4e00'));
  EXPECT_FALSE(win::HoldsInCp1252(static_cast<wchar_t>(0xD83D)));  // half of an emoji
  EXPECT_TRUE(win::HoldsInCp1252(L'\u00fc'));
  std::string out;
  EXPECT_FALSE(win::ToCp1252(L"a\u4e00b", out));
  EXPECT_EQ(out, "a?b");
}

TEST(Texts, FileNamesTravelAsUtf8) {
  const std::wstring name = L"C:\\Uhren\\Zeit \u00fcber \u263c\\clocksaver.scr";
  const std::string utf8 = win::Narrow(name);
  EXPECT_EQ(utf8, "C:\\Uhren\\Zeit \xc3\xbc" "ber \xe2\x98\xbc\\clocksaver.scr");
  EXPECT_EQ(win::Widen(utf8), name);
}

TEST(Texts, SystemMessagesAreOneTidyLine) {
  const std::string text = win::SystemMessage(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.back(), '.');
}

// The C library's reasons are English only: they come from Windows' own
// texts, in the user's language. Run once more as on a German Windows
// (CLOCKSAVER_GERMAN_REASONS), where they are German.
TEST(Texts, FailureReasonsAreWindowsOwn) {
  const struct {
    int error;
    DWORD code;
  } cases[] = {{EACCES, ERROR_ACCESS_DENIED}, {EISDIR, ERROR_ACCESS_DENIED},
               {ENOENT, ERROR_PATH_NOT_FOUND}, {EEXIST, ERROR_FILE_EXISTS},
               {ENOSPC, ERROR_DISK_FULL}};
  for (const auto& c : cases) {
    EXPECT_EQ(os::ErrorText(c.error), win::SystemMessage(c.code)) << c.error;
  }

  // Real refusals: a folder where the settings file should be, and a file
  // where a folder should be. Plain names: without the German locale on
  // the host, Wine maps only ASCII file names.
  const fs::path folder = fs::temp_directory_path() / (L"win_reasons" + std::to_wstring(GetCurrentProcessId()));
  ASSERT_TRUE(fs::create_directories(folder / L"clocksaver.in1.ini"));
  std::string saved;
  EXPECT_FALSE(files::ReplaceWhole(win::Narrow((folder / L"clocksaver.in1.ini").wstring()), "x", saved));
  EXPECT_EQ(saved, win::SystemMessage(ERROR_ACCESS_DENIED));
  std::ofstream(folder / L"datei").put('x');
  std::string made;
  EXPECT_FALSE(files::MakeFolder(win::Narrow((folder / L"datei\\sub").wstring()), made));
  EXPECT_EQ(made, win::SystemMessage(ERROR_ALREADY_EXISTS));
  std::error_code ec;
  fs::remove_all(folder, ec);

  if (std::getenv("CLOCKSAVER_GERMAN_REASONS") != nullptr) {
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()), LANG_GERMAN);
    EXPECT_EQ(saved, "Zugriff verweigert");
    EXPECT_NE(made.find("existiert"), std::string::npos) << made;
  }
}
