/*
 * Opens what the name reaches just long enough to read its volume serial number and file index.
 */
#include "os/identity.h"

#include <windows.h>

namespace os {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  // No rights asked for, and a folder opens only with backup semantics.
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  // Widened before the shift, as shifting a 32-bit value by 32 is undefined; high 1 and low 2 give
  // 0x100000002.
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace os
