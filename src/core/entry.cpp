#include "entry.h"

#include "hauptw.h"
#include "lockname.h"
#include "screenc.h"

namespace {

std::string ParamStr1(const std::vector<std::string>& arguments) {
  return arguments.empty() ? std::string() : arguments.front();
}

}  // namespace

int RunProgram(plat::Platform& platform, const std::vector<std::string>& arguments) {
  lockFileName = LockFileNameFor(platform.ExecutablePath());

  auto lock = platform.CreateLock();
  std::string error;
  switch (lock->Acquire(lockFileName, error)) {
    case plat::LockResult::Busy:
      // A host that gives each monitor a window starts a copy in each, and
      // starts again every copy that ends: keep this window black instead.
      if (ModeFor(ParamStr1(arguments)) == RunMode::Display && platform.HostWindowGiven()) {
        return platform.CoverHostWindow();
      }
      return 0;  // another copy runs: end quietly
    case plat::LockResult::Failed:
      platform.ReportError("cannot create lock file " + lockFileName + ": " + error);
      return 1;
    case plat::LockResult::Acquired:
      break;
  }

  switch (ModeFor(ParamStr1(arguments))) {
    case RunMode::Config: {
      Tscreenconfig form(platform);
      screenconfig = &form;
      platform.Run();
      screenconfig = nullptr;
      break;
    }
    case RunMode::Display: {
      THauptwin form(platform);
      Hauptwin = &form;
      platform.Run();
      Hauptwin = nullptr;
      break;
    }
    case RunMode::None:
      break;
  }

  if (!lock->Release(error)) {
    platform.ReportError("cannot remove lock file " + lockFileName + ": " + error);
    return 1;
  }
  return 0;
}
