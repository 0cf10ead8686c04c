#include "os/files.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "os/paths.h"
#include "os/win/wide.h"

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

// The C library's texts are English only; Windows has its own in the
// user's language. A directory where a file should be is refused as
// access denied, as Windows itself refuses writing to one.
std::string ErrorText(int error) {
  DWORD code = 0;
  switch (error) {
    case EACCES: case EPERM: case EISDIR: code = ERROR_ACCESS_DENIED; break;
    case ENOENT: code = ERROR_PATH_NOT_FOUND; break;
    case EEXIST: code = ERROR_FILE_EXISTS; break;
    case ENOSPC: code = ERROR_DISK_FULL; break;
    case EFBIG: code = ERROR_FILE_TOO_LARGE; break;
    case EROFS: code = ERROR_WRITE_PROTECT; break;
    case EMFILE: code = ERROR_TOO_MANY_OPEN_FILES; break;
    case ENAMETOOLONG: code = ERROR_FILENAME_EXCED_RANGE; break;
    case EBUSY: code = ERROR_SHARING_VIOLATION; break;
    default: break;
  }
  const std::string fallback = std::strerror(error);
  if (code == 0) return fallback;
  const std::string text = win::SystemMessage(code);
  // A Windows without a text for the error says only its number.
  return text == "error " + std::to_string(code) ? fallback : text;
}

bool RenameOver(const fs::path& from, const fs::path& to, std::string& reason) {
  if (MoveFileExW(from.c_str(), to.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  reason = win::SystemMessage(GetLastError());
  return false;
}

// MOVEFILE_WRITE_THROUGH above already waits for the disk.
void SyncFolder(const fs::path&) {}
void KeepPermissions(int, const fs::file_status&) {}

}  // namespace os
