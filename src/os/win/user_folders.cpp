#include "os/user_folders.h"

#include <windows.h>

#include <string>
#include <system_error>

#include "os/paths.h"
#include "os/win/wide.h"

namespace os {

namespace {

// The folder our installer put the saver in, as the user's uninstall record
// names it, by its long name as the executable's path comes.
std::optional<std::filesystem::path> InstalledFolder() {
  const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\clocksaver";
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key, L"InstallLocation", RRF_RT_REG_SZ, nullptr, nullptr,
                   &size) != ERROR_SUCCESS ||
      size < 2 * sizeof(wchar_t)) {
    return std::nullopt;
  }
  std::wstring folder(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key, L"InstallLocation", RRF_RT_REG_SZ, nullptr,
                   folder.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  folder.resize(folder.find(L'\0'));
  std::filesystem::path path(win::LongPathName(std::move(folder)));
  if (!path.is_absolute()) return std::nullopt;
  return path.lexically_normal();
}

}  // namespace

const char kInstalledMark[] = "uninstall.exe";

Account ThisAccount() { return {}; }

std::optional<UserFolders> UserFoldersFrom(const Environment& absolute, const Account&) {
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
  // And wherever else the user had it installed: the uninstall takes the
  // folder away.
  if (const auto installed = InstalledFolder()) tops.push_back(*installed);
  return tops;
}

// Our installer leaves its uninstaller beside the .scr, whoever installed
// it: a second user reaching the same folder finds it too.
bool InstalledIn(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(folder / kInstalledMark, ec);
}

}  // namespace os
