// Which file or folder a name reaches, whatever way it is spelt: through a
// link, another drive letter or share, another letter case or an 8.3 name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace os {

// The file's identity on its system: the device and inode on POSIX, the
// volume serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0, file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Nothing when the name reaches nothing (or nothing this process may look at).
// Links are followed.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

}  // namespace os
