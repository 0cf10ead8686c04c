/*
 * Looks variables up in this process's environment, or in the one its parent was started with,
 * which Linux shows under /proc as NAME=value entries ended by NUL.
 */
#include "os/environment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace os {

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> ParentEnvironmentValue(const char* name) {
  const std::string file = "/proc/" + std::to_string(::getppid()) + "/environ";
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // The kernel lets root read anyone's: only our own user's counts.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    return std::nullopt;
  }
  std::string block;
  char chunk[4096];
  // Stops at the end, at a failed read or once 1 MiB is in; what came before is still searched.
  for (ssize_t n; block.size() < (1u << 20) && (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
    block.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const std::string_view wanted = name;
  for (std::size_t at = 0; at < block.size();) {
    // For a last entry without its NUL, find gives npos, which min turns into the block's end.
    const std::size_t end = std::min(block.find('\0', at), block.size());
    const std::string_view entry(block.data() + at, end - at);
    // Looking for HOME, "HOMEPATH=x" fails here: P follows the name, not '='.
    if (entry.size() > wanted.size() && entry.substr(0, wanted.size()) == wanted &&
        entry[wanted.size()] == '=') {
      return std::string(entry.substr(wanted.size() + 1));
    }
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace os
