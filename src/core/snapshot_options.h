// The command line of clocksaver-snapshot, the same on every platform:
//   [--time HH:MM:SS] [--screen WxH] [--settings FILE] [--refreshes N]
//   [--areas] [--day-of-dials] OUT
// --areas prints the screen rectangles (left top right bottom) that show
// the two dial squares and the caption's area, one a line; --day-of-dials
// prints what the dials show at 1,440 times of a day (PrintDayOfDials).
// With either, OUT may be left out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class THauptwin;
class ScreenPixels;

struct SnapshotOptions {
  std::uint16_t hour = 10, minute = 8, second = 30;
  int width = 800, height = 600;
  int refreshes = 1;
  bool areas = false;
  bool dayOfDials = false;
  std::string settings;  // a settings file, its name ending in ".ini"; or none
  std::string output;
};

// The line that tells the user how to call it.
const char* SnapshotUsage();

// false, with a line for the user in error, on arguments it does not take
// or without an output where one is needed.
bool ParseSnapshotOptions(const std::vector<std::string>& arguments, SnapshotOptions& options,
                          std::string& error);

// Makes the clocks read the options' time, and the settings come from their
// file (lockFileName); without one, from noFile, a name that never exists.
void ApplySnapshotOptions(const SnapshotOptions& options, const std::string& noFile);

// What --areas prints, on standard output.
void PrintSnapshotAreas(const THauptwin& form, const ScreenPixels& screen);

// What --day-of-dials prints, on standard output: every minute of the day
// once, its second one on from the minute before's (00:00:00, 00:01:01,
// ... 00:59:59, 01:00:00, ...), so that every hand position comes; at each
// a refresh of the form, then the time and a 64-bit FNV-1a digest of the
// screen pixels (0xRRGGBB, rows top to bottom) of the two dials' areas,
// upper dial first. One line a time. screen gives the screen pixels once
// what a refresh drew is in the picture.
void PrintDayOfDials(THauptwin& form, const std::function<const ScreenPixels&()>& screen);
