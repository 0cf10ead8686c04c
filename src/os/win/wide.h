// Windows takes texts as UTF-16; file names and messages travel as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace win {

// UTF-8 to UTF-16. A text that is not valid UTF-8 (a message of the C
// run-time, which speaks the ANSI code page) is read in the ANSI code page.
std::wstring Widen(std::string_view text);
// UTF-16 to UTF-8.
std::string Narrow(std::wstring_view text);

// The system's text for an error code, in UTF-8, without the final
// line end and full stop.
std::string SystemMessage(unsigned long code);  // a DWORD

// A path by its long names (not the 8.3 ones it may have been given by);
// as it is where the system cannot say.
std::wstring LongPathName(std::wstring path);

}  // namespace win
