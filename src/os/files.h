// Reading a file and the steps of replacing one whole, as the system does
// them. The steps work on file descriptors; one that fails leaves its
// reason in errno unless it gives it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace os {

// Opened for reading bytes when name is a regular file (through a link
// too), with its size; null for anything else. A FIFO or a device is never
// waited for: the open does not block, and the test is made on what was
// opened, not on the name.
std::FILE* OpenRegularForReading(std::string_view name, std::uintmax_t& size);

// A new file for writing only; -1 when it cannot be made, errno EEXIST
// when something is at the name already.
int CreateNew(const std::filesystem::path& path);
bool WriteAll(int fd, std::string_view bytes);
int FlushToDisk(int fd);
int CloseFile(int fd);
void RemoveFile(const std::filesystem::path& path);
int ProcessId();

// The system's text for an errno value, in the user's language: on Windows
// the text of the matching Windows error.
std::string ErrorText(int error);

// False, with the system's reason, when from was not renamed over to.
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& reason);

// So that a rename in folder survives a power cut, where the system needs
// telling.
void SyncFolder(const std::filesystem::path& folder);

// The new file fd gets the permissions of the one it replaces, where the
// system keeps them in the file.
void KeepPermissions(int fd, const std::filesystem::file_status& old);

}  // namespace os
