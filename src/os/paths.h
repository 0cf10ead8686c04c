// File names in the system's own form.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace os {

// A file name as the system's bytes (POSIX) or UTF-8 (Windows), as a path.
std::filesystem::path PathOf(std::string_view name);
// The reverse: a path as the bytes or UTF-8 the rest of the system uses.
std::string NameOf(const std::filesystem::path& path);

// Whether two names within a path name the same thing: without regard to
// case on Windows.
bool SameName(const std::filesystem::path& a, const std::filesystem::path& b);

// What the system puts between a folder and a name in it.
extern const char kSeparator;

// name in folder; a folder ending in "/" or "\" gets no second separator.
inline std::string Join(std::string folder, std::string_view name) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += kSeparator;
  return folder.append(name);
}

}  // namespace os
