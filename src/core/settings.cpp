#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "OpDate.h"
#include "hauptw.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The file's name as the platform gives it: bytes on POSIX, UTF-8 on
// Windows, where a path from a plain string would be read in another code
// page and miss a folder such as "Jürgen".
fs::path SettingsPath() {
  const std::string name = SettingsFileName();
#ifdef _WIN32
  return fs::path(std::u8string(name.begin(), name.end()));
#else
  return fs::path(name);
#endif
}

std::string ErrnoText(int error) {
  return std::generic_category().message(error);
}

std::FILE* OpenForReading(const fs::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

// Reads the file line by line, never more than it needs: a line ends at LF,
// and a CR just before the LF belongs to the line end, not the text.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file), buffer_(64 * 1024) {}

  // False when the device failed while reading this line; the end of the
  // file is no failure and gives the text read so far, possibly empty.
  bool ReadLine(std::string& line) {
    line.clear();
    bool failed = false;
    for (;;) {
      if (pos_ == end_) {
        if (atEnd_) break;
        end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        pos_ = 0;
        if (end_ < buffer_.size()) {
          if (std::ferror(file_)) {
            failed = true;  // the next line tries the device again
            std::clearerr(file_);
          } else {
            atEnd_ = true;
          }
        }
        if (end_ == 0) break;
      }
      const char* start = buffer_.data() + pos_;
      const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
      if (lf != nullptr) {
        line.append(start, lf);
        pos_ += static_cast<std::size_t>(lf - start) + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return !failed;
      }
      line.append(start, end_ - pos_);
      pos_ = end_;
    }
    return !failed;
  }

 private:
  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  bool atEnd_ = false;
};

// The permission bits decide, not the caller's rights: a file marked
// read-only stays untouched even for an administrator.
bool MarkedReadOnly(const fs::path& path, std::string& reason) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec) return false;  // missing: nothing to protect
  if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) {
    reason = ErrnoText(EACCES);
    return true;
  }
  return false;
}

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

bool ReplaceFile(const fs::path& from, const fs::path& to, std::string& reason) {
  if (MoveFileExW(from.c_str(), to.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  reason = std::system_category().message(static_cast<int>(GetLastError()));
  return false;
}

void SyncFolder(const fs::path&) {}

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

bool ReplaceFile(const fs::path& from, const fs::path& to, std::string& reason) {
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

#endif

bool Save(const std::string& content, std::string& reason) {
  fs::path target = SettingsPath();
  std::error_code ec;

  // Replace the file a link points to, not the link.
  if (fs::is_symlink(fs::symlink_status(target, ec)) && fs::exists(target, ec)) {
    const fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }

  const fs::file_status st = fs::status(target, ec);
  if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
    reason = ErrnoText(fs::is_directory(st) ? EISDIR : EINVAL);
    return false;
  }
  if (MarkedReadOnly(target, reason)) return false;

  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
#ifndef _WIN32
  // On Windows a folder's read-only mark says nothing about writing in it.
  if (MarkedReadOnly(folder, reason)) return false;
#endif

  // The new content goes into a file of its own first, so that the settings
  // on disk are always either the old ones whole or the new ones whole.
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

#ifndef _WIN32
  // Keep the permissions of the file being replaced.
  if (fs::exists(st)) ::fchmod(fd, static_cast<mode_t>(st.permissions() & fs::perms::mask));
#endif

  bool ok = WriteAll(fd, content) && FlushToDisk(fd) == 0;
  if (!ok) reason = ErrnoText(errno);
  if (CloseFile(fd) != 0 && ok) {
    ok = false;
    reason = ErrnoText(errno);
  }
  if (ok) ok = ReplaceFile(temp, target, reason);
  if (!ok) {
    RemoveFile(temp);
    return false;
  }
  SyncFolder(folder);
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string SettingsFileName() { return lockFileName + ".ini"; }

void LoadSettings(std::string& captionText) {
  std::string localText, utcText;

  if (std::FILE* file = OpenForReading(SettingsPath())) {
    LineReader reader(file);
    std::string line;
    if (reader.ReadLine(line)) captionText = line;
    if (reader.ReadLine(line)) localText = line;
    if (reader.ReadLine(line)) utcText = line;
    std::fclose(file);
  }

  if (!localText.empty()) localOffset = OffsetFromText(localText);
  if (!utcText.empty()) utcOffset = OffsetFromText(utcText);
}

bool SaveSettings(std::string_view captionText, std::string_view localText,
                  std::string_view utcText, std::string* reason) {
  std::string content;
  content.reserve(captionText.size() + localText.size() + utcText.size() + 6);
  for (std::string_view line : {captionText, localText, utcText}) {
    content.append(line);
    content.append("\r\n");
  }
  std::string why;
  const bool ok = Save(content, why);
  if (!ok && reason != nullptr) *reason = why;
  return ok;
}

std::int32_t OffsetFromText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);

  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;

  // Magnitude up to 2^31, which only a negative number may reach.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > kLimit) return 0;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  if (value == kLimit) return 0;
  return static_cast<std::int32_t>(value);
}
