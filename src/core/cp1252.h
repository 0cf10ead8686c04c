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

// What the dialog's fields show for a byte: a control byte (0 to 31, 127),
// which an edit field drops or draws as nothing, as its picture from
// Unicode's Control Pictures (U+2400 + byte, U+2421 for DEL); one of the
// five bytes the code page leaves undefined (C1 controls, which have no
// pictures) as U+E000 + byte of the Private Use Area, which the fields'
// face draws; every other byte as ToUnicode. No byte stands for any of
// those characters.
char32_t ToField(unsigned char byte);
// The byte a field's character gives back (a picture its control byte), or
// -1 for one the code page cannot hold.
int FromField(char32_t c);
// Whether a field shows c as another character (a raw control that came
// in pasted, say): ToField of its byte.
bool ShownOtherwise(char32_t c);

std::string ToUtf8(std::string_view bytes);

}  // namespace cp1252
