#include "win_text.h"

#include "cp1252.h"

namespace win {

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

}  // namespace win
