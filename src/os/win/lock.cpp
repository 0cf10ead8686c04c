#include "os/lock.h"

#include <windows.h>

#include "os/win/wide.h"

namespace os {

namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What stands at the name, looked at without following a link: null when
// it is nothing, a folder (which the open refuses with the system's reason)
// or a plain file with no other name; otherwise why it is left as it is.
// Opening it for its attributes only conflicts with no running copy.
const char* Refusal(const std::wstring& path) {
  const HANDLE handle = CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  if (!known) return nullptr;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return "it is a symbolic link or junction; left as it is";
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return nullptr;
  if (type != FILE_TYPE_DISK) return "it is not a plain file; left as it is";
  if (info.nNumberOfLinks > 1) return "it has other names (hard links); left as it is";
  return nullptr;
}

}  // namespace

Lock::~Lock() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

LockResult Lock::Acquire(const std::string& path, std::string& error) {
  const std::wstring name = win::Widen(path);
  // The open below empties the file and removes it at the end: it must be
  // ours. Opened as itself, a link that comes in between is never followed.
  if (const char* refusal = Refusal(name)) {
    error = refusal;
    return LockResult::Failed;
  }
  for (int attempt = 0;; ++attempt) {
    const HANDLE handle = CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      handle_ = handle;
      return LockResult::Acquired;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION) return LockResult::Busy;
    // The file of a copy that is just ending stays for a moment after its
    // handle closed, and opening it is refused until it is gone.
    if (code == ERROR_ACCESS_DENIED && attempt < 25 && !IsFolder(name)) {
      Sleep(10);
      continue;
    }
    error = win::SystemMessage(code);
    return LockResult::Failed;
  }
}

bool Lock::Release(std::string& error) {
  if (handle_ == INVALID_HANDLE_VALUE) return true;
  const HANDLE handle = handle_;
  handle_ = INVALID_HANDLE_VALUE;
  // Closing the last handle removes the file.
  if (!CloseHandle(handle)) {
    error = win::SystemMessage(GetLastError());
    return false;
  }
  return true;
}

// No previews here: the lock never gives way.
void Lock::GiveWay() {}

bool Lock::AskGivingWayHolder(const std::string&) { return false; }

}  // namespace os
