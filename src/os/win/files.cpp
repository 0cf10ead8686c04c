#include "os/files.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <system_error>

#include "os/paths.h"

namespace fs = std::filesystem;

namespace os {

std::FILE* OpenRegularForReading(std::string_view name, std::uintmax_t& size) {
  const int fd = _wopen(PathOf(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return nullptr;
  struct _stat64 st {};
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (GetFileType(handle) != FILE_TYPE_DISK || _fstat64(fd, &st) != 0 ||
      (st.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "rb");
  if (file == nullptr) {
    _close(fd);
    return nullptr;
  }
  size = static_cast<std::uintmax_t>(st.st_size);
  return file;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const int n = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int CreateNew(const fs::path& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                _S_IREAD | _S_IWRITE);
}
int FlushToDisk(int fd) { return _commit(fd); }
int CloseFile(int fd) { return _close(fd); }
void RemoveFile(const fs::path& path) { _wunlink(path.c_str()); }
int ProcessId() { return _getpid(); }

bool RenameOver(const fs::path& from, const fs::path& to, std::string& reason) {
  if (MoveFileExW(from.c_str(), to.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  reason = std::system_category().message(static_cast<int>(GetLastError()));
  return false;
}

// MOVEFILE_WRITE_THROUGH above already waits for the disk.
void SyncFolder(const fs::path&) {}
void KeepPermissions(int, const fs::file_status&) {}

}  // namespace os
