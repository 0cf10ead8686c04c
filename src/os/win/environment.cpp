#include "os/environment.h"

#include <cstdlib>
#include <filesystem>

#include "os/paths.h"

namespace os {

std::optional<std::string> EnvironmentValue(const char* name) {
  // Widens char by char, which suits ASCII names.
  const std::wstring wide(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wide.c_str());
  if (value == nullptr) return std::nullopt;
  return NameOf(std::filesystem::path(std::wstring(value)));
}

}  // namespace os

namespace os {

// Windows hosts pass their whole environment on.
std::optional<std::string> ParentEnvironmentValue(const char*) { return std::nullopt; }

}  // namespace os
