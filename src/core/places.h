// Where the lock and the settings live. Beside the executable only for a
// copy nobody installed whose folder can serve: it is writable, or the
// settings file is already there. A copy in a folder of the system or in
// one an install made (os::InstalledIn) keeps them in the user's own
// folders, whoever runs it, under the same names: on POSIX the settings in
// $XDG_CONFIG_HOME/clocksaver (else ~/.config/clocksaver) and the lock in
// /run/user/UID/clocksaver (else ~/.config/clocksaver); on Windows both in
// %APPDATA%\clocksaver.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/environment.h"
#include "os/lock.h"
#include "os/user_folders.h"

struct FilePlaces {
  std::string lock;      // becomes lockFileName
  std::string settings;  // becomes settingsFileName
  // For an installed program: the settings file beside it, left there by
  // an older copy or an administrator. Read for the starting values while
  // the user has no settings file, never written.
  std::string startingSettings;
  // The user's folders these need, empty when beside the executable; both
  // may be the same folder. The lock's is made before the lock is taken,
  // the settings' only by the first save.
  std::string lockFolder, settingsFolder;
};

// An environment variable, nothing when unset.
using Environment = os::Environment;

// With this process's environment, XDG_CONFIG_HOME from the host that
// started it where the host left it out, and this user's account.
FilePlaces FilePlacesFor(std::string_view executablePath);
FilePlaces FilePlacesFor(std::string_view executablePath, const Environment& environment,
                         const os::Account& account);

// Whether folder is one the system owns: on POSIX /usr, /opt, /bin,
// /sbin, /lib, /lib32, /lib64, /libx32 and everything below them; on
// Windows %SystemRoot%, %ProgramFiles%, %ProgramFiles(x86)% and
// %ProgramW6432%, %LOCALAPPDATA%\Programs, the folder the user had our
// installer put the saver in, and below. By name, and by identity for
// another name of the same folder (a link, another drive letter).
bool InSystemFolder(std::string_view folder, const Environment& environment);

// Whether anything is at the name, even a link to nowhere or what cannot
// be read: a settings file there is the user's own.
bool NamePresent(std::string_view name);

// The lock's folder among the user's: made before the lock is taken, and
// removed again once this goes, with every folder above it that Make made,
// as far as they are empty then; so a start leaves no empty folder behind.
// Declared before the lock, so that it goes after it.
class LockFolders {
 public:
  explicit LockFolders(const FilePlaces& places);
  ~LockFolders();
  LockFolders(const LockFolders&) = delete;
  LockFolders& operator=(const LockFolders&) = delete;

  // False, with the system's reason, when the folder cannot be made.
  // The settings' folder waits for a save, which says why it fails; until
  // then the settings give the defaults.
  bool Make(std::string& error);
  // Takes the lock, making its folder again when a copy that has just ended
  // took it away in between.
  os::LockResult Acquire(os::Lock& lock, std::string& error);

 private:
  std::string lock_, folder_;
  std::vector<std::string> made_;
};
