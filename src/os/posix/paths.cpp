/*
 * POSIX names are plain bytes, so they convert unchanged and compare with case counting.
 */
#include "os/paths.h"

namespace os {

const char kSeparator = '/';

std::filesystem::path PathOf(std::string_view name) { return std::filesystem::path(name); }

std::string NameOf(const std::filesystem::path& path) { return path.string(); }

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) { return a == b; }

}  // namespace os
