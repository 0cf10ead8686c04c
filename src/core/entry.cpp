#include "entry.h"

#include <cstdio>
#include <optional>

#include "hauptw.h"
#include "os/lock.h"
#include "os/process.h"
#include "places.h"
#include "reports.h"
#include "run_mode.h"
#include "screenc.h"
#include "settings.h"
#include "usage.h"

namespace {

std::string ParamStr1(const std::vector<std::string>& arguments) {
  return arguments.empty() ? std::string() : arguments.front();
}

int Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return 0;
}

// The display until it ends. A preview asked for the lock lets go of it,
// keeps its window black while the lock is taken and shows the clocks
// again once it is free: the host started it once and starts it no more.
// Nothing when the lock is to be released as usual, else the exit code
// (the lock is not held then).
std::optional<int> ShowClocks(plat::Platform& platform, LockFolders& folders, os::Lock& lock,
                              bool preview) {
  for (;;) {
    {
      THauptwin form(platform);
      platform.Run();
    }
    if (!preview || !platform.AskedToGiveWay()) return std::nullopt;
    std::string error;
    if (!lock.Release(error)) {
      os::ReportError(FailureReport(FailedStep::RemoveLock, lockFileName, error,
                                    platform.MessageLanguage()));
      return 1;
    }
    const std::optional<int> ended = platform.CoverHostWindowUntil([&folders, &lock] {
      std::string ignored;  // a lock that cannot be made now may be later
      if (folders.Acquire(lock, ignored) != os::LockResult::Acquired) return false;
      lock.GiveWay();
      return true;
    });
    if (ended) return ended;
  }
}

}  // namespace

int RunProgram(plat::Platform& platform, const std::vector<std::string>& arguments) {
  return RunProgram(platform, os::ExecutablePath(), arguments);
}

int RunProgram(plat::Platform& platform, const std::string& executable,
               const std::vector<std::string>& arguments) {
  const RunMode mode = ModeFor(ParamStr1(arguments));
  if (mode == RunMode::Version) return Print(VersionText());
  // Hosts start a copy with no mode whenever they merely list or name the
  // saver: such a start must leave no folder, no lock and no message.
  if (mode == RunMode::None) return 0;
  const FilePlaces places = FilePlacesFor(executable);
  if (mode == RunMode::Help) return Print(UsageText(executable, places));

  lockFileName = places.lock;
  settingsFileName = places.settings;
  startingSettingsFileName = places.startingSettings;
  const Language language = platform.MessageLanguage();
  std::string error;
  LockFolders folders(places);
  if (!folders.Make(error)) {
    os::ReportError(FailureReport(FailedStep::MakeFolder, places.lockFolder, error, language));
    return 1;
  }

  // A host that gives each monitor a window starts a copy in each, and
  // starts again every copy that ends. The clocks belong on the primary
  // monitor: copies on the others keep their windows black and leave the
  // lock to the one there, whichever starts first.
  const bool hosted = mode == RunMode::Display && platform.HostWindowGiven();
  if (hosted && !platform.HostWindowOnPrimaryMonitor()) return platform.CoverHostWindow();

  // A preview in a settings window holds the lock so that the host's
  // blank can ask for it: the blank takes the lock once it has let go.
  const bool preview = hosted && platform.HostWindowIsPreview();
  os::Lock lock;
  os::LockResult locked = folders.Acquire(lock, error);
  // A preview that lets go tries again a second later; should it come
  // first all the same, ask again.
  for (int asked = 0; locked == os::LockResult::Busy && hosted && !preview && asked < 3 &&
                      os::Lock::AskGivingWayHolder(lockFileName);
       ++asked) {
    locked = folders.Acquire(lock, error);
  }
  if (locked == os::LockResult::Acquired && preview) lock.GiveWay();
  switch (locked) {
    case os::LockResult::Busy:
      // Another copy runs: in a window of our own, keep it black instead.
      if (hosted) return platform.CoverHostWindow();
      return 0;  // another copy runs: end quietly
    case os::LockResult::Failed:
      os::ReportError(FailureReport(FailedStep::CreateLock, lockFileName, error, language));
      return 1;
    case os::LockResult::Acquired:
      break;
  }

  switch (mode) {
    case RunMode::Config: {
      Tscreenconfig form(platform);
      platform.Run();
      break;
    }
    case RunMode::Display:
      if (const std::optional<int> ended = ShowClocks(platform, folders, lock, preview)) return *ended;
      break;
    case RunMode::None:
    case RunMode::Help:
    case RunMode::Version:
      break;
  }

  if (!lock.Release(error)) {
    os::ReportError(FailureReport(FailedStep::RemoveLock, lockFileName, error, language));
    return 1;
  }
  return 0;
}
