#include "filesys.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace files {

namespace {

#ifdef _WIN32

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const int n = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int OpenTemp(const fs::path& path) {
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

void SyncFolder(const fs::path&) {}
void KeepPermissions(int, const fs::file_status&) {}

#else

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int OpenTemp(const fs::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
int FlushToDisk(int fd) { return ::fsync(fd); }
int CloseFile(int fd) { return ::close(fd); }
void RemoveFile(const fs::path& path) { ::unlink(path.c_str()); }
int ProcessId() { return static_cast<int>(::getpid()); }

bool RenameOver(const fs::path& from, const fs::path& to, std::string& reason) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = ErrnoText(errno);
  return false;
}

// So that the rename itself survives a power cut; a failure here changes
// nothing about what the file holds.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The new file gets the permissions of the one it replaces.
void KeepPermissions(int fd, const fs::file_status& old) {
  if (fs::exists(old)) ::fchmod(fd, static_cast<mode_t>(old.permissions() & fs::perms::mask));
}

#endif

}  // namespace

fs::path PathOf(std::string_view name) {
#ifdef _WIN32
  // A path from a plain string would be read in another code page and miss
  // a folder such as "Jürgen".
  return fs::path(std::u8string(name.begin(), name.end()));
#else
  return fs::path(name);
#endif
}

std::string NameOf(const fs::path& path) {
#ifdef _WIN32
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
#else
  return path.string();
#endif
}

std::string ErrnoText(int error) { return std::generic_category().message(error); }

std::FILE* OpenRegularForReading(std::string_view name, std::uintmax_t& size) {
#ifdef _WIN32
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
#else
  const int fd = ::open(PathOf(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
#endif
  if (file == nullptr) {
    CloseFile(fd);
    return nullptr;
  }
  size = static_cast<std::uintmax_t>(st.st_size);
  return file;
}

bool MarkedReadOnly(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec) return false;  // missing: nothing to protect
  return (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool ReplaceWhole(std::string_view name, std::string_view content, std::string& reason) {
  fs::path target = PathOf(name);
  std::error_code ec;

  // Replace the file a link points to, not the link.
  if (fs::is_symlink(fs::symlink_status(target, ec)) && fs::exists(target, ec)) {
    const fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }

  // Only a regular file is replaced: a FIFO or a device there is not ours.
  const fs::file_status st = fs::status(target, ec);
  if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
    reason = fs::is_directory(st) ? ErrnoText(EISDIR) : "Not a regular file";
    return false;
  }
  if (MarkedReadOnly(target)) {
    reason = ErrnoText(EACCES);
    return false;
  }

  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
#ifndef _WIN32
  // On Windows a folder's read-only mark says nothing about writing in it.
  if (MarkedReadOnly(folder)) {
    reason = ErrnoText(EACCES);
    return false;
  }
#endif

  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target;
    temp += "." + std::to_string(ProcessId()) + "-" + std::to_string(attempt) + ".tmp";
    fd = OpenTemp(temp);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    reason = ErrnoText(errno);
    return false;
  }
  KeepPermissions(fd, st);

  bool ok = WriteAll(fd, content) && FlushToDisk(fd) == 0;
  if (!ok) reason = ErrnoText(errno);
  if (CloseFile(fd) != 0 && ok) {
    ok = false;
    reason = ErrnoText(errno);
  }
  if (ok) ok = RenameOver(temp, target, reason);
  if (!ok) {
    RemoveFile(temp);
    return false;
  }
  SyncFolder(folder);
  return true;
}

bool FolderWritable(std::string_view folder) {
  const fs::path path = PathOf(folder.empty() ? std::string_view(".") : folder);
#ifdef _WIN32
  // Only trying tells: rights come from access lists, and a folder's
  // read-only mark means nothing for files in it.
  const std::wstring base = path.wstring() + L"\\clocksaver-probe-" + std::to_wstring(ProcessId());
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::wstring probe = base + L"-" + std::to_wstring(attempt) + L".tmp";
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
#else
  // The rights of this process, read-only mounts included, and, as the
  // settings file's own test does, the folder's mark even for root.
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return false;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
         !MarkedReadOnly(path);
#endif
}

bool MakeFolder(std::string_view folder, std::string& reason) {
  const fs::path path = PathOf(folder);
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  const fs::path parent = path.parent_path();
  if (!parent.empty() && parent != path && !MakeFolder(NameOf(parent), reason)) return false;
  // Another copy may make it at the same moment: what counts is that it is
  // there afterwards.
#ifdef _WIN32
  std::error_code made;
  fs::create_directory(path, made);
  if (fs::is_directory(path, ec)) return true;
  reason = made ? made.message() : ErrnoText(EEXIST);
#else
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  const int code = errno;
  if (fs::is_directory(path, ec)) return true;
  reason = ErrnoText(code);
#endif
  return false;
}

std::optional<std::string> EnvironmentValue(const char* name) {
#ifdef _WIN32
  const std::wstring wide(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wide.c_str());
  if (value == nullptr) return std::nullopt;
  return NameOf(fs::path(std::wstring(value)));
#else
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
#endif
}

std::string HomeFolder() {
#ifndef _WIN32
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
#endif
  return {};
}

}  // namespace files
