#include "os/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "os/paths.h"

namespace os {

namespace {

// The user's home folder in the password database, for when $HOME is not
// set; empty when there is none.
std::string HomeFolder() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return {};
}

// A runtime folder as the system makes one: a folder of this user that no
// one else may enter.
bool PrivateFolder(const std::string& folder) {
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 07777) == 0700;
}

}  // namespace

std::optional<std::string> RuntimeFolder(const Environment& absolute) {
  // The system's folder first: some hosts start the saver without
  // XDG_RUNTIME_DIR, and every copy of a user must find the same lock.
  const std::string system = "/run/user/" + std::to_string(::geteuid());
  if (PrivateFolder(system)) return system;
  const auto runtime = absolute("XDG_RUNTIME_DIR");
  if (runtime && PrivateFolder(*runtime)) return runtime;
  return std::nullopt;
}

std::optional<UserFolders> UserFoldersFrom(const Environment& absolute) {
  std::string config;
  if (const auto xdg = absolute("XDG_CONFIG_HOME")) {
    config = *xdg;
  } else {
    std::string home;
    if (const auto value = absolute("HOME")) home = *value;
    if (home.empty()) home = HomeFolder();
    if (home.empty()) return std::nullopt;
    config = Join(home, ".config");
  }
  const std::string settings = Join(config, "clocksaver");
  // The runtime folder is the system's to make: one that is not there, or
  // not private, does not serve.
  if (const auto runtime = RuntimeFolder(absolute)) {
    return UserFolders{settings, Join(*runtime, "clocksaver")};
  }
  return UserFolders{settings, settings};
}

std::vector<std::filesystem::path> SystemFolders(const Environment&) {
  return {"/usr", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
}

}  // namespace os
