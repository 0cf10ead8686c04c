// Which folders are the user's own for the settings and the lock, and which
// belong to the system: each system names them in its own way.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "os/environment.h"

namespace os {

struct UserFolders {
  std::string settings, lock;
};

// What the system itself says of this user, whatever the environment a host
// passes: the home folder in the password database and the runtime folder
// the system makes for the user (/run/user/UID). Empty on Windows.
struct Account {
  std::string home, runtime;
};
Account ThisAccount();

// absolute gives only the variables set to an absolute name. The settings'
// folder follows XDG_CONFIG_HOME; the lock's never does, nor
// XDG_RUNTIME_DIR, so that every copy of a user finds the same lock
// whatever its host passed it: account's runtime folder's clocksaver/ when
// that folder is the user's and private (mode 0700), else
// $HOME/.config/clocksaver/ (HOME, else account's home). Nothing when the
// user has no folders of their own.
std::optional<UserFolders> UserFoldersFrom(const Environment& absolute, const Account& account);

// The user's runtime folder, for the toolkit: /run/user/UID when it is the
// user's and private, whatever the environment says, else XDG_RUNTIME_DIR
// under the same terms; nothing on systems without one.
std::optional<std::string> RuntimeFolder(const Environment& absolute);

// The tops of the folders the system owns, lexically normal; on Windows
// also the folders installers keep programs in, among them our own
// installer's, wherever the user had it put the saver.
std::vector<std::filesystem::path> SystemFolders(const Environment& absolute);

// Whether an install put the program in folder, by what the install puts
// with it: on POSIX ../share/clocksaver/installed (cmake --install under
// any prefix, the package), on Windows the installer's uninstall.exe beside.
bool InstalledIn(const std::filesystem::path& folder);

// The file that tells, relative to the program's folder.
extern const char kInstalledMark[];

}  // namespace os
