#include "places.h"

#include <cwchar>
#include <filesystem>
#include <system_error>

#include "filesys.h"
#include "lockname.h"

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

std::string Join(std::string folder, std::string_view name) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += kSeparator;
  return folder.append(name);
}

// Relative names in these variables are to be ignored, as are empty ones.
std::optional<std::string> AbsoluteValue(const Environment& environment, const char* name) {
  auto value = environment(name);
  if (!value || value->empty() || !files::PathOf(*value).is_absolute()) return std::nullopt;
  return value;
}

// The user's folder for the settings and the one for the lock; nothing
// when the user has none.
struct UserFolders {
  std::string settings, lock;
};

std::optional<UserFolders> UserFoldersFrom(const Environment& environment) {
#ifdef _WIN32
  const auto appData = AbsoluteValue(environment, "APPDATA");
  if (!appData) return std::nullopt;
  const std::string folder = Join(*appData, "clocksaver");
  return UserFolders{folder, folder};
#else
  std::string config;
  if (const auto xdg = AbsoluteValue(environment, "XDG_CONFIG_HOME")) {
    config = *xdg;
  } else {
    std::string home;
    if (const auto value = AbsoluteValue(environment, "HOME")) home = *value;
    if (home.empty()) home = files::HomeFolder();
    if (home.empty()) return std::nullopt;
    config = Join(home, ".config");
  }
  const std::string settings = Join(config, "clocksaver");
  // The runtime folder is the system's to make; one that is not there
  // does not serve.
  const auto runtime = AbsoluteValue(environment, "XDG_RUNTIME_DIR");
  std::error_code ec;
  if (runtime && std::filesystem::is_directory(files::PathOf(*runtime), ec)) {
    return UserFolders{settings, Join(*runtime, "clocksaver")};
  }
  return UserFolders{settings, settings};
#endif
}

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
#ifdef _WIN32
  return _wcsicmp(a.c_str(), b.c_str()) == 0;
#else
  return a == b;
#endif
}

// Whether path is top or below it, name by name.
bool Below(const std::filesystem::path& path, const std::filesystem::path& top) {
  auto at = path.begin();
  for (const std::filesystem::path& name : top) {
    if (name.empty()) continue;  // after a trailing separator
    if (at == path.end() || !SameName(*at, name)) return false;
    ++at;
  }
  return true;
}

}  // namespace

bool InSystemFolder(std::string_view folder, const Environment& environment) {
  const std::filesystem::path path = files::PathOf(folder).lexically_normal();
#ifdef _WIN32
  for (const char* name : {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
    const auto top = AbsoluteValue(environment, name);
    if (top && Below(path, files::PathOf(*top).lexically_normal())) return true;
  }
  // Where installers put a user's own programs: what is saved there would
  // go with the next uninstall.
  if (const auto local = AbsoluteValue(environment, "LOCALAPPDATA")) {
    if (Below(path, (files::PathOf(*local) / "Programs").lexically_normal())) return true;
  }
#else
  (void)environment;
  for (const char* top : {"/usr", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    if (Below(path, top)) return true;
  }
#endif
  return false;
}

bool NamePresent(std::string_view name) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(files::PathOf(name), ec));
}

FilePlaces FilePlacesFor(std::string_view executablePath) {
  return FilePlacesFor(executablePath, files::EnvironmentValue);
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

  const auto user = UserFoldersFrom(environment);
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
  if (!places.settingsFolder.empty()) files::MakeFolder(places.settingsFolder, reason);
  if (places.lockFolder.empty() || files::MakeFolder(places.lockFolder, reason)) return true;
  error = "cannot create folder " + places.lockFolder + ": " + reason;
  return false;
}
