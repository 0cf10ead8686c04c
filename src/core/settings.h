// The settings file: three lines (caption, local offset, UTC offset),
// Windows-1252 bytes, CR LF after each line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program_values.h"

// The file the settings are saved to: settingsFileName, or lockFileName
// followed by ".ini".
std::string SettingsFileName();
// The file LoadSettings reads: the settings file, or the starting one.
std::string SettingsFileToRead();

// The largest settings file that is read, in bytes. SaveSettings writes no
// larger one, so every file the program wrote is read back.
inline constexpr std::uintmax_t kSettingsLimit = 1024 * 1024;

enum class SettingsLoad {
  Read,
  Unreadable,  // missing, not a regular file, or not to be opened
  TooLarge,    // larger than kSettingsLimit: not read at all
};

// May replace captionText, localOffset and utcOffset; silent. Anything but
// Read leaves all three as they were.
SettingsLoad LoadSettings(std::string& captionText);

// The size of the file that SaveSettings would write for these texts.
std::uintmax_t SettingsFileSize(std::string_view captionText, std::string_view localText,
                                std::string_view utcText);

// Writes the three texts as they are. Silent; returns whether the file now
// holds them, and on failure puts the system's reason into *reason. Texts
// that would make the file larger than kSettingsLimit are not written.
bool SaveSettings(std::string_view captionText, std::string_view localText,
                  std::string_view utcText, std::string* reason = nullptr);

// The one line that says a settings file was too large to read.
std::string TooLargeReport();

// How an offset line becomes a number: blanks around it ignored, optional
// sign, decimal digits; anything else, or out of 32-bit range, gives 0.
std::int32_t OffsetFromText(std::string_view text);
