#include "win_text.h"

#include "cp1252.h"

namespace win {

namespace {

std::wstring Convert(UINT codePage, DWORD flags, std::string_view text, bool& ok) {
  ok = true;
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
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

std::wstring FromCp1252(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  // Every code point of the code page lies in the Basic Multilingual Plane.
  for (char b : bytes) out += static_cast<wchar_t>(cp1252::ToUnicode(static_cast<unsigned char>(b)));
  return out;
}

bool HoldsInCp1252(wchar_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) return false;  // half of a pair: beyond the plane
  return cp1252::FromUnicode(static_cast<char32_t>(c)) >= 0;
}

bool ToCp1252(std::wstring_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  bool all = true;
  for (wchar_t c : text) {
    const int b = HoldsInCp1252(c) ? cp1252::FromUnicode(static_cast<char32_t>(c)) : -1;
    if (b < 0) {
      all = false;
      out += '?';
    } else {
      out += static_cast<char>(b);
    }
  }
  return all;
}

std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (n > 0 && buffer != nullptr) text.assign(buffer, n);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' ||
                           text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(code);
  return Narrow(text);
}

}  // namespace win
