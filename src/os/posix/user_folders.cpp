#include "os/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "os/paths.h"

namespace os {

namespace {

// A runtime folder as the system makes one: a folder of this user that no
// one else may enter.
bool PrivateFolder(const std::string& folder) {
  struct stat st {};
  return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

}  // namespace

const char kInstalledMark[] = "../share/clocksaver/installed";

Account ThisAccount() {
  Account account;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr &&
                                                  pw->pw_dir[0] == '/') {
    account.home = pw->pw_dir;
  }
  account.runtime = "/run/user/" + std::to_string(::geteuid());
  return account;
}

std::optional<std::string> RuntimeFolder(const Environment& absolute) {
  // The system's folder first: some hosts start the saver without
  // XDG_RUNTIME_DIR.
  const std::string system = ThisAccount().runtime;
  if (PrivateFolder(system)) return system;
  const auto runtime = absolute("XDG_RUNTIME_DIR");
  if (runtime && PrivateFolder(*runtime)) return runtime;
  return std::nullopt;
}

std::optional<UserFolders> UserFoldersFrom(const Environment& absolute, const Account& account) {
  // HOME, which every host passes on, else the system's word.
  const std::string home = absolute("HOME").value_or(account.home);
  std::string config;
  if (const auto xdg = absolute("XDG_CONFIG_HOME")) {
    config = *xdg;
  } else if (!home.empty()) {
    config = Join(home, ".config");
  } else {
    return std::nullopt;
  }
  UserFolders folders{Join(config, "clocksaver"), {}};
  // Not from XDG_RUNTIME_DIR or XDG_CONFIG_HOME, which some hosts drop: a
  // copy started with them and one started without meet at the same lock.
  if (PrivateFolder(account.runtime)) {
    folders.lock = Join(account.runtime, "clocksaver");
  } else if (!home.empty()) {
    folders.lock = Join(Join(home, ".config"), "clocksaver");
  } else {
    folders.lock = folders.settings;
  }
  return folders;
}

std::vector<std::filesystem::path> SystemFolders(const Environment&) {
  return {"/usr", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
}

bool InstalledIn(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(folder / kInstalledMark, ec);
}

}  // namespace os
