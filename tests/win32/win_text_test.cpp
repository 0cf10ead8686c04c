// Texts between the saver's Windows-1252 and UTF-8 and Windows' UTF-16.
#include <gtest/gtest.h>

#include <string>

#include "win_api.h"
#include "win_text.h"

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
