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

// In a field every byte is seen: the controls as their pictures (the C1
// ones as private characters the fields' face draws), all the others as
// themselves, and each comes back as the byte it was.
TEST(Cp1252, FieldsShowControlBytesAsTheirPictures) {
  struct { unsigned char byte; char32_t shown; } cases[] = {
      {0x00, 0x2400}, {'\t', 0x2409}, {'\n', 0x240A}, {'\r', 0x240D}, {0x1B, 0x241B},
      {0x1F, 0x241F}, {0x7F, 0x2421}, {0x81, 0xE081},   {0x9D, 0xE09D},   {' ', ' '},
      {'A', 'A'},     {0x80, 0x20AC}, {0xA0, 0xA0}};
  for (const auto& c : cases) EXPECT_EQ(cp1252::ToField(c.byte), c.shown) << int(c.byte);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(cp1252::FromField(cp1252::ToField(static_cast<unsigned char>(b))), b) << b;
  }
  EXPECT_EQ(cp1252::FromField(0x2420), -1);  // the picture of the space, which shows as itself
  EXPECT_EQ(cp1252::FromField(0x03A9), -1);
  EXPECT_EQ(cp1252::FromField(0xE080), -1);  // 0x80 is the euro sign
  for (char32_t raw : {U'\t', U'\x7f', U'\x81'}) EXPECT_TRUE(cp1252::ShownOtherwise(raw));
  for (char32_t plain : {U'A', U'\u20ac', U'\u2409'}) EXPECT_FALSE(cp1252::ShownOtherwise(plain));
}

}  // namespace
