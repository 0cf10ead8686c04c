#include "os/user_folders.h"

#include <pwd.h>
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

}  // namespace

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
  // The runtime folder is the system's to make; one that is not there
  // does not serve.
  const auto runtime = absolute("XDG_RUNTIME_DIR");
  std::error_code ec;
  if (runtime && std::filesystem::is_directory(PathOf(*runtime), ec)) {
    return UserFolders{settings, Join(*runtime, "clocksaver")};
  }
  return UserFolders{settings, settings};
}

std::vector<std::filesystem::path> SystemFolders(const Environment&) {
  return {"/usr", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
}

}  // namespace os
