#include "snapshot_options.h"

#include <cstdio>
#include <cstdlib>

#include "OpDate.h"
#include "hauptw.h"
#include "screen_pixels.h"

namespace {

constexpr char kIni[] = ".ini";

}  // namespace

const char* SnapshotUsage() {
  return "usage: clocksaver-snapshot [--time HH:MM:SS] [--screen WxH] [--settings FILE] "
         "[--refreshes N] [--areas] OUT";
}

bool ParseSnapshotOptions(const std::vector<std::string>& arguments, SnapshotOptions& options,
                          std::string& error) {
  error = SnapshotUsage();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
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
    } else if (!arg.empty() && arg[0] != '-' && options.output.empty()) {
      options.output = arg;
    } else {
      return false;
    }
  }
  // The settings file is lockFileName + ".ini".
  const std::string suffix = kIni;
  if (!options.settings.empty() &&
      (options.settings.size() <= suffix.size() || !options.settings.ends_with(suffix))) {
    error = "clocksaver-snapshot: the settings file must end in .ini";
    return false;
  }
  if (options.output.empty() && !options.areas) return false;
  error.clear();
  return true;
}

void ApplySnapshotOptions(const SnapshotOptions& options, const std::string& noFile) {
  SetFixedClock(options.hour, options.minute, options.second);
  const std::string suffix = kIni;
  lockFileName = options.settings.empty()
                     ? noFile
                     : options.settings.substr(0, options.settings.size() - suffix.size());
}

void PrintSnapshotAreas(const THauptwin& form, const ScreenPixels& screen) {
  const auto print = [&](const char* name, const plat::Rect& area) {
    const plat::Rect r = screen.Footprint(area);
    std::printf("%s %d %d %d %d\n", name, r.left, r.top, r.right, r.bottom);
  };
  const auto dial = [&](int left, int top) {
    return plat::Rect{left, top, left + form.dialWidth, top + form.dialHeight};
  };
  print("utc", dial(form.utcDialLeft, form.utcDialTop));
  print("local", dial(form.localDialLeft, form.localDialTop));
  print("caption", form.captionArea);
}
