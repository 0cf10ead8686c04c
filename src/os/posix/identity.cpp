/*
 * Asks stat for the device and inode, which all spellings and hard links of one file share.
 */
#include "os/identity.h"

#include <sys/stat.h>

namespace os {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace os
