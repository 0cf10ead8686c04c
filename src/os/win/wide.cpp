/*
 * Converts text between UTF-8 and the UTF-16 of the Windows calls, mostly in two passes: a call
 * without a buffer gives the length, a second fills a string of that size.
 */
#include "os/win/wide.h"

#include <windows.h>

namespace win {

namespace {

std::wstring Convert(UINT codePage, DWORD flags, std::string_view text, bool& ok) {
  ok = true;
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The length is passed explicitly, so n counts no terminator and out holds the text alone.
  const int n = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (n <= 0) {
    ok = false;
    return {};
  }
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, out.data(), n);
  return out;
}

}  // namespace

std::wstring Widen(std::string_view text) {
  bool ok = false;
  // The strict flag makes malformed UTF-8 fail instead of being patched up, and that failure
  // selects the ANSI reading. Empty text counts as success.
  std::wstring out = Convert(CP_UTF8, MB_ERR_INVALID_CHARS, text, ok);
  if (ok) return out;
  return Convert(CP_ACP, 0, text, ok);
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (n > 0 && buffer != nullptr) text.assign(buffer, n);
  if (buffer != nullptr) LocalFree(buffer);
  // "Access is denied.\r\n" becomes "Access is denied"; if nothing remains, the number stands in,
  // as in "error 5".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' ||
                           text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(code);
  return Narrow(text);
}

std::wstring LongPathName(std::wstring path) {
  const DWORD n = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD m = GetLongPathNameW(path.c_str(), full.data(), n);
  // n counts the terminator, m does not: a 20-character name gives 21, then 20. With m >= n the
  // name has outgrown the buffer, so the path is returned as given.
  if (m == 0 || m >= n) return path;
  full.resize(m);
  return full;
}

}  // namespace win
