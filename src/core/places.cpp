#include "places.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "filesys.h"
#include "lockname.h"
#include "os/identity.h"
#include "os/paths.h"

namespace {

namespace fs = std::filesystem;
using os::Join;

// Whether path is top or below it, name by name.
bool Below(const fs::path& path, const fs::path& top) {
  auto at = path.begin();
  for (const fs::path& name : top) {
    if (name.empty()) continue;  // after a trailing separator
    if (at == path.end() || !os::SameName(*at, name)) return false;
    ++at;
  }
  return true;
}

// Whether path or a folder above it is one of tops by identity.
bool BelowByIdentity(const fs::path& path, const std::vector<fs::path>& tops) {
  std::vector<os::FileIdentity> known;
  for (const fs::path& top : tops) {
    if (const auto identity = os::IdentityOf(top)) known.push_back(*identity);
  }
  if (known.empty()) return false;
  std::error_code ec;
  for (fs::path at = fs::absolute(path, ec); !ec && !at.empty(); at = at.parent_path()) {
    if (const auto identity = os::IdentityOf(at)) {
      for (const os::FileIdentity& top : known) {
        if (*identity == top) return true;
      }
    }
    if (at == at.parent_path()) break;
  }
  return false;
}

bool Absolute(const std::optional<std::string>& value) {
  return value && os::PathOf(*value).is_absolute();
}

// mate-screensaver starts its savers with a few variables of its own and
// without XDG_CONFIG_HOME: the host's own value finds the settings the
// session's dialog saved. Only that variable, and only an absolute name.
std::optional<std::string> SessionValue(const char* name) {
  auto value = os::EnvironmentValue(name);
  if (std::string_view(name) == "XDG_CONFIG_HOME" && !Absolute(value)) {
    if (auto host = os::ParentEnvironmentValue(name); Absolute(host)) return host;
  }
  return value;
}

}  // namespace

bool InSystemFolder(std::string_view folder, const Environment& environment) {
  const fs::path path = os::PathOf(folder).lexically_normal();
  const std::vector<fs::path> tops = os::SystemFolders(os::AbsoluteOnly(environment));
  for (const fs::path& top : tops) {
    if (Below(path, top)) return true;
  }
  return BelowByIdentity(path, tops);
}

bool NamePresent(std::string_view name) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(os::PathOf(name), ec));
}

FilePlaces FilePlacesFor(std::string_view executablePath) {
  return FilePlacesFor(executablePath, SessionValue, os::ThisAccount());
}

FilePlaces FilePlacesFor(std::string_view executablePath, const Environment& environment,
                         const os::Account& account) {
  FilePlaces beside;
  beside.lock = LockFileNameFor(executablePath);
  beside.settings = beside.lock + ".ini";

  const std::size_t folderEnd = beside.lock.find_last_of("/\\");
  const std::string folder =
      folderEnd == std::string::npos ? std::string(".") : beside.lock.substr(0, folderEnd + 1);
  // Root can write there, but what it left would be every user's; and what
  // a user left in an installed folder would go with its uninstall, or be
  // another user's starting values.
  const bool installed = InSystemFolder(folder, environment) || os::InstalledIn(os::PathOf(folder));
  if (!installed && files::FolderWritable(folder)) return beside;

  const auto user = os::UserFoldersFrom(os::AbsoluteOnly(environment), account);
  if (!user) return beside;  // nowhere else: the lock's error will say why
  const std::string name =
      folderEnd == std::string::npos ? beside.lock : beside.lock.substr(folderEnd + 1);

  FilePlaces places;
  places.lock = Join(user->lock, name);
  places.lockFolder = user->lock;
  if (!installed && NamePresent(beside.settings)) {
    places.settings = beside.settings;  // found where it always was, even if read-only
  } else {
    places.settings = Join(user->settings, name + ".ini");
    places.settingsFolder = user->settings;
    if (installed) places.startingSettings = beside.settings;
  }
  return places;
}

LockFolders::LockFolders(const FilePlaces& places)
    : lock_(places.lock), folder_(places.lockFolder) {}

LockFolders::~LockFolders() {
  // Innermost first; one that is not empty keeps those above it.
  for (auto at = made_.rbegin(); at != made_.rend(); ++at) {
    std::error_code ec;
    if (!fs::remove(os::PathOf(*at), ec)) break;
  }
}

bool LockFolders::Make(std::string& error) {
  std::string reason;
  if (folder_.empty() || files::MakeFolder(folder_, reason, &made_)) return true;
  error = reason;
  return false;
}

os::LockResult LockFolders::Acquire(os::Lock& lock, std::string& error) {
  os::LockResult result = lock.Acquire(lock_, error);
  for (int again = 0; again < 3 && result == os::LockResult::Failed && !folder_.empty(); ++again) {
    std::error_code ec;
    std::string ignored;
    if (fs::is_directory(os::PathOf(folder_), ec) || !Make(ignored)) break;
    result = lock.Acquire(lock_, error);
  }
  return result;
}
