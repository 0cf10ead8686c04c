// Folders as the system makes them and lets files be made in them.
#pragma once

#include <filesystem>
#include <string>

namespace os {

// Whether a folder marked read-only keeps files from being made in it; on
// Windows the mark says nothing about that.
extern const bool kFolderMarkCounts;

// Whether the system lets this process create files in folder.
bool MayCreateIn(const std::filesystem::path& folder);

// Makes folder, private to the user (0700 on POSIX), its parent being
// there. True when it is a folder afterwards, also when another copy made
// it at the same moment; otherwise false with the system's reason.
bool MakeOneFolder(const std::filesystem::path& folder, std::string& reason);

}  // namespace os
