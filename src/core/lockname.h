// Names derived from the executable's path, and the choice of run mode.
#pragma once

#include <string>
#include <string_view>

// The lock file's name beside the executable: the path up to and including the
// last "." of its file name, then "in1"; with no "." in the file name,
// ".in1" is appended to the whole path. Both "/" and "\" end a folder name.
std::string LockFileNameFor(std::string_view executablePath);

enum class RunMode { None, Config, Display, Help, Version };

// Only the first argument counts: "/C..." in any case opens the settings,
// exactly "/S" in any case the display, exactly "--help" or "--version"
// prints the usage or the version, anything else nothing.
RunMode ModeFor(std::string_view firstArgument);
