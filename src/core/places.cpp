#include "places.h"

#include <filesystem>
#include <system_error>

#include "filesys.h"
#include "lockname.h"
#include "os/paths.h"
#include "os/user_folders.h"

namespace {

using os::Join;

// Whether path is top or below it, name by name.
bool Below(const std::filesystem::path& path, const std::filesystem::path& top) {
  auto at = path.begin();
  for (const std::filesystem::path& name : top) {
    if (name.empty()) continue;  // after a trailing separator
    if (at == path.end() || !os::SameName(*at, name)) return false;
    ++at;
  }
  return true;
}

}  // namespace

bool InSystemFolder(std::string_view folder, const Environment& environment) {
  const std::filesystem::path path = os::PathOf(folder).lexically_normal();
  for (const std::filesystem::path& top : os::SystemFolders(os::AbsoluteOnly(environment))) {
    if (Below(path, top)) return true;
  }
  return false;
}

bool NamePresent(std::string_view name) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(os::PathOf(name), ec));
}

FilePlaces FilePlacesFor(std::string_view executablePath) {
  return FilePlacesFor(executablePath, os::EnvironmentValue);
}

FilePlaces FilePlacesFor(std::string_view executablePath, const Environment& environment) {
  FilePlaces beside;
  beside.lock = LockFileNameFor(executablePath);
  beside.settings = beside.lock + ".ini";

  const std::size_t folderEnd = beside.lock.find_last_of("/\\");
  const std::string folder =
      folderEnd == std::string::npos ? std::string(".") : beside.lock.substr(0, folderEnd + 1);
  // Root can write there, but what it left would be every user's.
  const bool system = InSystemFolder(folder, environment);
  if (!system && files::FolderWritable(folder)) return beside;

  const auto user = os::UserFoldersFrom(os::AbsoluteOnly(environment));
  if (!user) return beside;  // nowhere else: the lock's error will say why
  const std::string name =
      folderEnd == std::string::npos ? beside.lock : beside.lock.substr(folderEnd + 1);

  FilePlaces places;
  places.lock = Join(user->lock, name);
  places.lockFolder = user->lock;
  if (!system && NamePresent(beside.settings)) {
    places.settings = beside.settings;  // found where it always was, even if read-only
  } else {
    places.settings = Join(user->settings, name + ".ini");
    places.settingsFolder = user->settings;
    if (system) places.startingSettings = beside.settings;
  }
  return places;
}

bool MakeFolders(const FilePlaces& places, std::string& error) {
  std::string reason;
  if (places.lockFolder.empty() || files::MakeFolder(places.lockFolder, reason)) return true;
  error = reason;
  return false;
}
