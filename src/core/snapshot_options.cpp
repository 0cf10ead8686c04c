/*
 * Reads the snapshot program's command line, sets the fixed clock and the settings name from it,
 * and prints dial positions or digests of the drawn dials. ParseSnapshotOptions must succeed
 * before ApplySnapshotOptions, which relies on the checked ".ini" ending. The printing functions
 * take dial areas in picture pixels from the form and turn them into screen pixels with Footprint.
 */
#include "snapshot_options.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OpDate.h"
#include "hauptw.h"
#include "screen_pixels.h"

namespace {

constexpr char kIni[] = ".ini";

plat::Rect DialArea(const THauptwin& form, int left, int top) {
  return {left, top, left + form.dialWidth, top + form.dialHeight};
}

}  // namespace

const char* SnapshotUsage() {
  return "usage: clocksaver-snapshot [--time HH:MM:SS] [--screen WxH] [--settings FILE] "
         "[--refreshes N] [--areas] [--day-of-dials] OUT";
}

bool ParseSnapshotOptions(const std::vector<std::string>& arguments, SnapshotOptions& options,
                          std::string& error) {
  // Stands for every early failure below; a more exact text replaces it only for the settings
  // name, and success clears it.
  error = SnapshotUsage();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // An option that lacks its value matches no branch that needs one and ends in the last else,
    // as does a second output name.
    const bool hasValue = i + 1 < arguments.size();
    if (arg == "--time" && hasValue) {
      unsigned h = 0, m = 0, s = 0;
      if (std::sscanf(arguments[++i].c_str(), "%u:%u:%u", &h, &m, &s) != 3 || h > 23 || m > 59 ||
          s > 59) {
        return false;
      }
      options.hour = static_cast<std::uint16_t>(h);
      options.minute = static_cast<std::uint16_t>(m);
      options.second = static_cast<std::uint16_t>(s);
    } else if (arg == "--screen" && hasValue) {
      if (std::sscanf(arguments[++i].c_str(), "%dx%d", &options.width, &options.height) != 2 ||
          options.width < 1 || options.height < 1) {
        return false;
      }
    } else if (arg == "--settings" && hasValue) {
      options.settings = arguments[++i];
    } else if (arg == "--refreshes" && hasValue) {
      options.refreshes = std::atoi(arguments[++i].c_str());
    } else if (arg == "--areas") {
      options.areas = true;
    } else if (arg == "--day-of-dials") {
      options.dayOfDials = true;
    } else if (!arg.empty() && arg[0] != '-' && options.output.empty()) {
      options.output = arg;
    } else {
      return false;
    }
  }
  // The settings file is lockFileName + ".ini".
  const std::string suffix = kIni;
  // A bare ".ini" is refused too, since cutting the ending off would leave an empty lockFileName.
  if (!options.settings.empty() &&
      (options.settings.size() <= suffix.size() || !options.settings.ends_with(suffix))) {
    error = "clocksaver-snapshot: the settings file must end in .ini";
    return false;
  }
  if (options.output.empty() && !options.areas && !options.dayOfDials) return false;
  error.clear();
  return true;
}

void ApplySnapshotOptions(const SnapshotOptions& options, const std::string& noFile) {
  SetFixedClock(options.hour, options.minute, options.second);
  const std::string suffix = kIni;
  // SettingsFileName puts the ending back while settingsFileName is empty: "test.ini" becomes
  // "test" here and is read as "test.ini".
  lockFileName = options.settings.empty()
                     ? noFile
                     : options.settings.substr(0, options.settings.size() - suffix.size());
}

void PrintSnapshotAreas(const THauptwin& form, const ScreenPixels& screen) {
  const auto print = [&](const char* name, const plat::Rect& area) {
    // Footprint does not cut to the screen, so a printed edge can be negative or lie beyond it.
    // Right and bottom are one past the last pixel.
    const plat::Rect r = screen.Footprint(area);
    std::printf("%s %d %d %d %d\n", name, r.left, r.top, r.right, r.bottom);
  };
  print("utc", DialArea(form, form.utcDialLeft, form.utcDialTop));
  print("local", DialArea(form, form.localDialLeft, form.localDialTop));
  print("caption", form.captionArea);
}

void PrintDayOfDials(THauptwin& form, const std::function<const ScreenPixels&()>& screen) {
  // Taken once for the whole day, so the dials and the layout must stay where they are during the
  // loop.
  const plat::Rect dials[] = {screen().Footprint(DialArea(form, form.utcDialLeft, form.utcDialTop)),
                              screen().Footprint(DialArea(form, form.localDialLeft, form.localDialTop))};
  std::vector<std::uint32_t> pixels;
  for (int n = 0; n < 24 * 60; ++n) {
    // Every minute of the day, its second one on from the minute before's.
    const int hour = n / 60, minute = n % 60, second = n % 60;
    // The clock is set before the timer call, so that the form draws this time; n = 75 gives
    // 01:15:15. The screen is asked for again afterwards.
    SetFixedClock(hour, minute, second);
    form.TimerUhrTimer();
    const ScreenPixels& now = screen();
    // 64-bit FNV-1a, started anew each minute and run over both dials, UTC first. The unsigned
    // product wraps by design of the hash.
    std::uint64_t digest = 14695981039346656037u;
    for (const plat::Rect& a : dials) {
      pixels.resize(static_cast<std::size_t>(a.Width()) * a.Height());
      now.Render(a, pixels.data(), a.Width());
      for (const std::uint32_t p : pixels) {
        // Red, green, then blue; the X byte stays out. The order is part of the digest, so
        // changing it changes every printed line.
        for (const int shift : {16, 8, 0}) digest = (digest ^ ((p >> shift) & 0xFF)) * 1099511628211u;
      }
    }
    std::printf("%02d:%02d:%02d %016llx\n", hour, minute, second,
                static_cast<unsigned long long>(digest));
  }
}
