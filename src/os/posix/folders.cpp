/*
 * Tests and makes folders through POSIX permission calls.
 */
#include "os/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace os {

const bool kFolderMarkCounts = true;

// The rights of this process, read-only mounts included.
bool MayCreateIn(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  // A new entry needs both write and search rights on the folder; AT_EACCESS checks them for the
  // effective user, as open does.
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool MakeOneFolder(const fs::path& folder, std::string& reason) {
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  // Saved now, because is_directory may overwrite errno.
  const int code = errno;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  reason = std::generic_category().message(code);
  return false;
}

}  // namespace os
