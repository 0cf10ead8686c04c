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

// absolute gives only the variables set to an absolute name. Nothing when
// the user has no folders of their own.
std::optional<UserFolders> UserFoldersFrom(const Environment& absolute);

// The user's runtime folder: /run/user/UID when it is the user's and
// private (mode 0700), whatever the environment says, else XDG_RUNTIME_DIR
// under the same terms; nothing on systems without one.
std::optional<std::string> RuntimeFolder(const Environment& absolute);

// The tops of the folders the system owns, lexically normal; on Windows
// also the folders installers keep programs in, among them our own
// installer's, wherever the user had it put the saver.
std::vector<std::filesystem::path> SystemFolders(const Environment& absolute);

}  // namespace os
