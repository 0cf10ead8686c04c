// Where the lock and the settings live. Beside the executable wherever that
// folder can serve: it is writable, or the settings file is already there.
// Otherwise in the user's own folders, under the same names: on POSIX the
// settings in $XDG_CONFIG_HOME/clocksaver (else ~/.config/clocksaver) and
// the lock in $XDG_RUNTIME_DIR/clocksaver (else beside the settings); on
// Windows both in %APPDATA%\clocksaver.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FilePlaces {
  std::string lock;      // becomes lockFileName
  std::string settings;  // becomes settingsFileName
  // The user's folders these need, made before the lock is taken; empty
  // when both are beside the executable.
  std::vector<std::string> folders;
};

// An environment variable, nothing when unset.
using Environment = std::function<std::optional<std::string>(const char* name)>;

FilePlaces FilePlacesFor(std::string_view executablePath);
FilePlaces FilePlacesFor(std::string_view executablePath, const Environment& environment);

// Makes the folders the places need; false with the folder and the
// system's reason when one cannot be made.
bool MakeFolders(const FilePlaces& places, std::string& error);
