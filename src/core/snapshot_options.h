// The command line of clocksaver-snapshot, the same on every platform:
//   [--time HH:MM:SS] [--screen WxH] [--settings FILE] [--refreshes N] OUT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SnapshotOptions {
  std::uint16_t hour = 10, minute = 8, second = 30;
  int width = 800, height = 600;
  int refreshes = 1;
  std::string settings;  // a settings file, its name ending in ".ini"; or none
  std::string output;
};

// The line that tells the user how to call it.
const char* SnapshotUsage();

// false, with a line for the user in error, on arguments it does not take.
// An output is not required here: the caller knows whether it needs one.
bool ParseSnapshotOptions(const std::vector<std::string>& arguments, SnapshotOptions& options,
                          std::string& error);

// Makes the clocks read the options' time, and the settings come from their
// file (lockFileName); without one, from noFile, a name that never exists.
void ApplySnapshotOptions(const SnapshotOptions& options, const std::string& noFile);
