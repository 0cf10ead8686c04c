// What --help and --version print.
#pragma once

#include <string>
#include <string_view>

#include "places.h"

// "clocksaver 1.1" and a line end; the version is the build's.
std::string VersionText();

// The modes and, for this executable, where its settings and lock are.
std::string UsageText(std::string_view executablePath, const FilePlaces& places);
