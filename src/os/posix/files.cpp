/*
 * Implements the file steps directly on POSIX descriptors. To replace a file, a caller creates a
 * new one, writes and flushes it, closes it, renames it over the old name and then syncs the
 * folder.
 */
#include "os/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "os/paths.h"

namespace fs = std::filesystem;

namespace os {

std::FILE* OpenRegularForReading(std::string_view name, std::uintmax_t& size) {
  // O_NOCTTY keeps a terminal opened by this name from becoming the process's controlling
  // terminal.
  const int fd = ::open(PathOf(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // From here the stream owns fd, and fclose closes both.
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    return nullptr;
  }
  size = static_cast<std::uintmax_t>(st.st_size);
  return file;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A signal came before any byte was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so callers would report a stale reason.
      if (n == 0) errno = EIO;
      return false;
    }
    // A write may be short: of 10 bytes with 4 taken, the remaining 6 go round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int CreateNew(const fs::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
int FlushToDisk(int fd) { return ::fsync(fd); }
int CloseFile(int fd) { return ::close(fd); }
void RemoveFile(const fs::path& path) { ::unlink(path.c_str()); }
int ProcessId() { return static_cast<int>(::getpid()); }

std::string ErrorText(int error) { return std::strerror(error); }

bool RenameOver(const fs::path& from, const fs::path& to, std::string& reason) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = std::generic_category().message(errno);
  return false;
}

// A failure here changes nothing about what the file holds.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void KeepPermissions(int fd, const fs::file_status& old) {
  if (fs::exists(old)) ::fchmod(fd, static_cast<mode_t>(old.permissions() & fs::perms::mask));
}

}  // namespace os
