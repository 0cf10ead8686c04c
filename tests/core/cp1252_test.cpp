#include <gtest/gtest.h>

#include "cp1252.h"

namespace {

// One, two or three bytes of UTF-8 a character, byte for byte.
TEST(Cp1252, BytesBecomeTheirCharactersInUtf8) {
  struct { const char* bytes; const char* utf8; } cases[] = {
      {"A", "A"},           {"\x7f", "\x7f"},          {"\x80", "\xe2\x82\xac"},
      {"\x81", "\xc2\x81"},  {"\x83", "\xc6\x92"},     {"\x9f", "\xc5\xb8"},
      {"\xa0", "\xc2\xa0"},  {"\xd8", "\xc3\x98"},     {"\xff", "\xc3\xbf"},
      {"Q\xd8\x80", "Q\xc3\x98\xe2\x82\xac"},  {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cp1252::ToUtf8(c.bytes), c.utf8) << c.bytes;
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
  EXPECT_EQ(cp1252::FromUnicode(0x03A9), -1);  // Greek Omega
  EXPECT_EQ(cp1252::FromUnicode(0x0080), -1);  // C1 control with no byte of its own
}

}  // namespace
