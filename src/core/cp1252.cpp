/*
 * Converts between bytes and characters through one 32-entry table; outside 0x80 to 0x9F a byte's
 * value is its code point. The field functions lay a second mapping over this, giving control
 * bytes visible substitutes and handing the rest to the plain pair. No state is kept between
 * calls.
 */
#include "cp1252.h"

#include <array>
#include <cstdint>

namespace cp1252 {
namespace {

// 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough, as ToUnicode yields nothing above U+2122; U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

int FromUnicode(char32_t codePoint) {
  // U+0080 to U+009F must go through the table: U+0081 is found at index 1 and gives 0x81, but
  // U+0080 gives -1, because byte 0x80 holds U+20AC.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<int>(codePoint);
  }
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == codePoint) return static_cast<int>(0x80 + i);
  }
  return -1;
}

namespace {
constexpr char32_t kPictures = 0x2400, kDelPicture = 0x2421, kPrivate = 0xE000;
// A byte whose character is a control: C0, DEL or an undefined one.
bool Control(unsigned char byte) {
  if (byte < 0x20 || byte == 0x7F) return true;
  // An undefined byte is one whose table entry equals itself.
  return byte >= 0x80 && byte < 0xA0 && ToUnicode(byte) == byte;
}
}  // namespace

char32_t ToField(unsigned char byte) {
  if (byte < 0x20) return kPictures + byte;
  if (byte == 0x7F) return kDelPicture;
  if (Control(byte)) return kPrivate + byte;
  return ToUnicode(byte);
}

int FromField(char32_t c) {
  if (c >= kPictures && c < kPictures + 0x20) return static_cast<int>(c - kPictures);
  if (c == kDelPicture) return 0x7F;
  // Control keeps this the exact inverse of ToField: U+E081 gives 0x81, while U+E080 falls through
  // to -1.
  if (c >= kPrivate + 0x80 && c < kPrivate + 0xA0 && Control(static_cast<unsigned char>(c - kPrivate))) {
    return static_cast<int>(c - kPrivate);
  }
  return FromUnicode(c);
}

// True for U+0009, false for its picture U+2409, which FromUnicode rejects.
bool ShownOtherwise(char32_t c) {
  const int b = FromUnicode(c);
  return b >= 0 && Control(static_cast<unsigned char>(b));
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char b : bytes) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(b)));
  return out;
}

}  // namespace cp1252
