// Where the lock and the settings live. Beside the executable wherever that
// folder can serve: it is writable, or the settings file is already there;
// but never in a folder of the system (see InSystemFolder), whoever runs
// it. Otherwise in the user's own folders, under the same names: on POSIX
// the settings in $XDG_CONFIG_HOME/clocksaver (else ~/.config/clocksaver)
// and the lock in $XDG_RUNTIME_DIR/clocksaver (else beside the settings);
// on Windows both in %APPDATA%\clocksaver.
#pragma once

#include <string>
#include <string_view>

#include "os/environment.h"

struct FilePlaces {
  std::string lock;      // becomes lockFileName
  std::string settings;  // becomes settingsFileName
  // For a program in a folder of the system: the settings file beside it,
  // left there by an older copy or an administrator. Read for the starting
  // values while the user has no settings file, never written.
  std::string startingSettings;
  // The user's folders these need, empty when beside the executable; both
  // may be the same folder. The lock's is made before the lock is taken,
  // the settings' only by the first save.
  std::string lockFolder, settingsFolder;
};

// An environment variable, nothing when unset.
using Environment = os::Environment;

FilePlaces FilePlacesFor(std::string_view executablePath);
FilePlaces FilePlacesFor(std::string_view executablePath, const Environment& environment);

// Whether folder is one the system owns, by its name: on POSIX /usr, /opt,
// /bin, /sbin, /lib, /lib32, /lib64, /libx32 and everything below them; on
// Windows %SystemRoot%, %ProgramFiles%, %ProgramFiles(x86)% and
// %ProgramW6432%, %LOCALAPPDATA%\Programs, the folder the user had our
// installer put the saver in, and below.
bool InSystemFolder(std::string_view folder, const Environment& environment);

// Whether anything is at the name, even a link to nowhere or what cannot
// be read: a settings file there is the user's own.
bool NamePresent(std::string_view name);

// Makes the lock's folder (places.lockFolder): false, with the system's
// reason, when it cannot be made. The settings' folder waits for a save, which
// says why it fails; until then the settings give the defaults.
bool MakeFolders(const FilePlaces& places, std::string& error);
