#include "win_lock.h"

#include "win_text.h"

namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

WinLock::~WinLock() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

plat::LockResult WinLock::Acquire(const std::string& path, std::string& error) {
  const std::wstring name = win::Widen(path);
  for (int attempt = 0;; ++attempt) {
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      handle_ = handle;
      return plat::LockResult::Acquired;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION) return plat::LockResult::Busy;
    // The file of a copy that is just ending stays for a moment after its
    // handle closed, and opening it is refused until it is gone.
    if (code == ERROR_ACCESS_DENIED && attempt < 25 && !IsFolder(name)) {
      Sleep(10);
      continue;
    }
    error = win::SystemMessage(code);
    return plat::LockResult::Failed;
  }
}

bool WinLock::Release(std::string& error) {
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
