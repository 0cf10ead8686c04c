// Texts between the saver and Windows: file names and messages travel as
// UTF-8, the saver's own texts as Windows-1252 bytes, Windows takes UTF-16.
#pragma once

#include "win_api.h"

#include <string>
#include <string_view>

#include "os/win/wide.h"

namespace win {

// Windows-1252 bytes to UTF-16: every byte to one character, 216 to "Ø".
std::wstring FromCp1252(std::string_view bytes);
// False when a character cannot be held; it is then written as "?".
bool ToCp1252(std::wstring_view text, std::string& out);
// Whether the character can be typed into a field that keeps Windows-1252.
bool HoldsInCp1252(wchar_t c);

}  // namespace win
