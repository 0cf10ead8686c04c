#include "filesys.h"

#include <cerrno>
#include <system_error>

#include "os/files.h"
#include "os/folders.h"
#include "os/paths.h"

namespace fs = std::filesystem;

namespace files {

bool MarkedReadOnly(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec) return false;  // missing: nothing to protect
  return (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool ReplaceWhole(std::string_view name, std::string_view content, std::string& reason) {
  fs::path target = os::PathOf(name);
  std::error_code ec;

  // Replace the file a link points to, not the link.
  if (fs::is_symlink(fs::symlink_status(target, ec)) && fs::exists(target, ec)) {
    const fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }

  // Only a regular file is replaced: a FIFO or a device there is not ours.
  const fs::file_status st = fs::status(target, ec);
  if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
    reason = fs::is_directory(st) ? os::ErrorText(EISDIR) : "Not a regular file";
    return false;
  }
  if (MarkedReadOnly(target)) {
    reason = os::ErrorText(EACCES);
    return false;
  }

  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  if (os::kFolderMarkCounts && MarkedReadOnly(folder)) {
    reason = os::ErrorText(EACCES);
    return false;
  }

  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target;
    temp += "." + std::to_string(os::ProcessId()) + "-" + std::to_string(attempt) + ".tmp";
    fd = os::CreateNew(temp);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    reason = os::ErrorText(errno);
    return false;
  }
  os::KeepPermissions(fd, st);

  bool ok = os::WriteAll(fd, content) && os::FlushToDisk(fd) == 0;
  if (!ok) reason = os::ErrorText(errno);
  if (os::CloseFile(fd) != 0 && ok) {
    ok = false;
    reason = os::ErrorText(errno);
  }
  if (ok) ok = os::RenameOver(temp, target, reason);
  if (!ok) {
    os::RemoveFile(temp);
    return false;
  }
  os::SyncFolder(folder);
  return true;
}

bool FolderWritable(std::string_view folder) {
  const fs::path path = os::PathOf(folder.empty() ? std::string_view(".") : folder);
  // As the settings file's own test does, the folder's mark counts even
  // for root.
  return os::MayCreateIn(path) && !(os::kFolderMarkCounts && MarkedReadOnly(path));
}

bool MakeFolder(std::string_view folder, std::string& reason, std::vector<std::string>* made) {
  const fs::path path = os::PathOf(folder);
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  const fs::path parent = path.parent_path();
  if (!parent.empty() && parent != path && !MakeFolder(os::NameOf(parent), reason, made)) {
    return false;
  }
  // Another copy may make it at the same moment: what counts is that it is
  // there afterwards.
  if (!os::MakeOneFolder(path, reason)) return false;
  if (made) made->push_back(std::string(folder));
  return true;
}

}  // namespace files
