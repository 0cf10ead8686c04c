#include <gtest/gtest.h>

#include "cp1252.h"

namespace {

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(cp1252::FromUtf8(cp1252::ToUtf8(all), back));
  EXPECT_EQ(back, all);
}

TEST(Cp1252, KnownCharacters) {
  struct { unsigned char byte; char32_t code; } cases[] = {
      {0x80, 0x20AC}, {0xD8, 0x00D8}, {0x9F, 0x0178}, {0x81, 0x0081}, {'A', 'A'}, {0xFF, 0xFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252::ToUnicode(c.byte), c.code);
    EXPECT_EQ(cp1252::FromUnicode(c.code), c.byte);
  }
}

TEST(Cp1252, RefusesWhatTheCodePageCannotHold) {
  std::string out;
  EXPECT_EQ(cp1252::FromUnicode(0x03A9), -1);  // Greek Omega
  EXPECT_EQ(cp1252::FromUnicode(0x0080), -1);  // C1 control with no byte of its own
  EXPECT_FALSE(cp1252::FromUtf8("a\xCE\xA9", out));
  EXPECT_FALSE(cp1252::FromUtf8("\xFF", out));        // not UTF-8
  EXPECT_FALSE(cp1252::FromUtf8("\xF0\x9F\x98", out));  // cut short
  EXPECT_TRUE(cp1252::FromUtf8("\xE2\x82\xAC", out));
  EXPECT_EQ(out, "\x80");
}

}  // namespace
