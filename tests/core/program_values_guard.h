// Keeps the program-wide values and the clock as a test found them: what
// the test sets (a lock file, offsets, a fixed clock) is undone when the
// guard goes, whichever way the test ends.
#pragma once

#include <cstdint>
#include <string>

#include "OpDate.h"
#include "program_values.h"

class ProgramValuesGuard {
 public:
  ProgramValuesGuard() = default;
  ProgramValuesGuard(const ProgramValuesGuard&) = delete;
  ProgramValuesGuard& operator=(const ProgramValuesGuard&) = delete;
  ~ProgramValuesGuard() {
    lockFileName = lock_;
    settingsFileName = settings_;
    startingSettingsFileName = starting_;
    utcOffset = utc_;
    localOffset = local_;
    SetClockSource(nullptr);
  }

 private:
  std::string lock_ = lockFileName;
  std::string settings_ = settingsFileName;
  std::string starting_ = startingSettingsFileName;
  std::int32_t utc_ = utcOffset;
  std::int32_t local_ = localOffset;
};
