// Replacing a file whole, whether a file or folder may be written, and
// making folders, on the system's primitives in src/os.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace files {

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
// made, when given, receives the folders this call made, innermost last.
bool MakeFolder(std::string_view folder, std::string& reason,
                std::vector<std::string>* made = nullptr);

}  // namespace files
