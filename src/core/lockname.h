// The lock file's name, derived from the executable's path.
#pragma once

#include <string>
#include <string_view>

// The lock file's name beside the executable: the path up to and including the
// last "." of its file name, then "in1"; with no "." in the file name,
// ".in1" is appended to the whole path. Both "/" and "\" end a folder name.
std::string LockFileNameFor(std::string_view executablePath);
