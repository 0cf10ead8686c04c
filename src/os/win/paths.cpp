#include "os/paths.h"

#include <cwchar>

namespace os {

const char kSeparator = '\\';

// A path from a plain string would be read in another code page and miss
// a folder such as "Jürgen".
std::filesystem::path PathOf(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string NameOf(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
  return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace os
