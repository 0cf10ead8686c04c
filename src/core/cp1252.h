// The Windows-1252 code page, in which every text of the saver is stored.
#pragma once

#include <string>
#include <string_view>

namespace cp1252 {

// The Unicode code point of a byte. The five bytes that the code page leaves
// undefined map to the C1 controls of the same value, so every byte has a
// code point and comes back unchanged.
char32_t ToUnicode(unsigned char byte);

// The byte for a code point, or -1 when the code page cannot hold it.
int FromUnicode(char32_t codePoint);

// An edit field cannot hold a NUL byte: the dialog's fields show one as
// U+2400, the symbol for NUL, which no byte of the code page stands for,
// and give it back as NUL.
inline constexpr char32_t kNulInField = 0x2400;

std::string ToUtf8(std::string_view bytes);

}  // namespace cp1252
