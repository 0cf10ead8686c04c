// File primitives for both platforms: names in the platform's form, reading,
// replacing a file whole, whether a file or folder may be written, making
// folders and reading the environment.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// A file name as the system's bytes (POSIX) or UTF-8 (Windows), as a path.
std::filesystem::path PathOf(std::string_view name);
// The reverse: a path as the bytes or UTF-8 the rest of the system uses.
std::string NameOf(const std::filesystem::path& path);

// The system's text for an errno value.
std::string ErrnoText(int error);

// Opened for reading bytes when name is a regular file (through a link
// too), with its size; null for anything else. A FIFO or a device is never
// waited for: the open does not block, and the test is made on what was
// opened, not on the name.
std::FILE* OpenRegularForReading(std::string_view name, std::uintmax_t& size);

// Writes content to a file of its own in the same folder and renames it over
// name, so the file is always the old one whole or the new one whole. A link
// at name is followed. A read-only file or folder is not replaced. False,
// with the system's reason, when the file was not replaced.
bool ReplaceWhole(std::string_view name, std::string_view content, std::string& reason);

// The permission bits decide, not the caller's rights: a file or folder
// marked read-only counts as such even for root or an administrator.
bool MarkedReadOnly(const std::filesystem::path& path);

// Whether this process may create files in folder: allowed to by the system
// and, on POSIX, not marked read-only.
bool FolderWritable(std::string_view folder);

// Creates folder and any missing folder above it, each new one private to
// the user (0700 on POSIX). True when it exists as a folder afterwards.
bool MakeFolder(std::string_view folder, std::string& reason);

// An environment variable (UTF-8 on Windows); nothing when unset.
std::optional<std::string> EnvironmentValue(const char* name);

// The user's home folder in the password database, for when $HOME is not
// set; empty when there is none, and always on Windows.
std::string HomeFolder();

}  // namespace files
