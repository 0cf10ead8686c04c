/*
 * Finds out by trying whether files can be made in a folder, and makes single folders, with
 * failures told in the system's words.
 */
#include "os/folders.h"

#include <windows.h>

#include <system_error>

#include "os/files.h"
#include "os/win/wide.h"

namespace fs = std::filesystem;

namespace os {

const bool kFolderMarkCounts = false;

// Only trying tells: rights come from access lists, and a folder's
// read-only mark means nothing for files in it.
bool MayCreateIn(const fs::path& folder) {
  // The process id keeps copies that probe at the same time from meeting on one name.
  const std::wstring base = folder.wstring() + L"\\clocksaver-probe-" + std::to_wstring(ProcessId());
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::wstring probe = base + L"-" + std::to_wstring(attempt) + L".tmp";
    // CREATE_NEW never touches an existing file, and closing the handle deletes the probe.
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return true;
    }
    // Only a taken name is worth another number; other errors mean no.
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

bool MakeOneFolder(const fs::path& folder, std::string& reason) {
  const DWORD code = CreateDirectoryW(folder.c_str(), nullptr) ? ERROR_SUCCESS : GetLastError();
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  // Creation succeeded yet no folder is there now, so there is no error code to report and this
  // one stands in.
  reason = win::SystemMessage(code == ERROR_SUCCESS ? ERROR_ALREADY_EXISTS : code);
  return false;
}

}  // namespace os
