// What the program is asked to do, from its first argument.
#pragma once

#include <string_view>

enum class RunMode { None, Config, Display, Help, Version };

// Only the first argument counts: "/C..." in any case opens the settings,
// exactly "/S" in any case the display, exactly "--help" or "--version"
// prints the usage or the version, anything else nothing.
RunMode ModeFor(std::string_view firstArgument);
