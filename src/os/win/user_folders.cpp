#include "os/user_folders.h"

#include "os/paths.h"

namespace os {

std::optional<UserFolders> UserFoldersFrom(const Environment& absolute) {
  const auto appData = absolute("APPDATA");
  if (!appData) return std::nullopt;
  const std::string folder = Join(*appData, "clocksaver");
  return UserFolders{folder, folder};
}

std::optional<std::string> RuntimeFolder(const Environment&) { return std::nullopt; }

std::vector<std::filesystem::path> SystemFolders(const Environment& absolute) {
  std::vector<std::filesystem::path> tops;
  for (const char* name : {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
    if (const auto top = absolute(name)) tops.push_back(PathOf(*top).lexically_normal());
  }
  // Where installers put a user's own programs: what is saved there would
  // go with the next uninstall.
  if (const auto local = absolute("LOCALAPPDATA")) {
    tops.push_back((PathOf(*local) / "Programs").lexically_normal());
  }
  return tops;
}

}  // namespace os
