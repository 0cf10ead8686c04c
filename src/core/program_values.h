// The program-wide values: set by the program entry and the settings
// loader, read by the forms, the settings module and the clocks. Each is
// defined by the module it belongs to: lockFileName in hauptw, the offsets
// in OpDate, the settings files' names in settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The caption until the settings file gives another: a radio callsign.
inline constexpr std::string_view kDefaultCaption = "QZ0TRX";

// The lock file's name; the settings file is named after it. Set once by the
// program entry before any form exists.
extern std::string lockFileName;

// The settings file's name, set by the program entry with lockFileName;
// while empty the file is lockFileName followed by ".ini".
extern std::string settingsFileName;
// A settings file read for the starting values while the settings file is
// not there at all, and never written; set by the program entry, or empty.
extern std::string startingSettingsFileName;

// Hours added to the computer's clock: UTC minus computer time, local time
// minus computer time. Written only by LoadSettings.
extern std::int32_t utcOffset;
extern std::int32_t localOffset;
