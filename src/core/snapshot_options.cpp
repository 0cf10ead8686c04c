#include "snapshot_options.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OpDate.h"
#include "hauptw.h"
#include "screen_pixels.h"

namespace {

std::uint16_t fixedHour = 0, fixedMinute = 0, fixedSecond = 0;

void FixedClock(std::uint16_t& h, std::uint16_t& m, std::uint16_t& s, std::uint16_t& ms) {
  h = fixedHour;
  m = fixedMinute;
  s = fixedSecond;
  ms = 0;
}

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
  fixedHour = options.hour;
  fixedMinute = options.minute;
  fixedSecond = options.second;
  SetClockSource(FixedClock);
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
  print("utc", DialArea(form, form.utcDialLeft, form.utcDialTop));
  print("local", DialArea(form, form.localDialLeft, form.localDialTop));
  print("caption", form.captionArea);
}

void PrintDayOfDials(THauptwin& form, const std::function<const ScreenPixels&()>& screen) {
  struct Dial {
    plat::Rect area, dot;
  };
  const auto dial = [&](int left, int top) {
    const int cx = left + form.dialWidth / 2, cy = top + form.dialWidth / 2;
    // The dot's box, and the reach of its 3-pixel pen, and one more.
    return Dial{screen().Footprint(DialArea(form, left, top)),
                screen().Footprint({cx - 4, cy - 4, cx + 5, cy + 5})};
  };
  const Dial dials[] = {dial(form.utcDialLeft, form.utcDialTop),
                        dial(form.localDialLeft, form.localDialTop)};
  std::vector<std::uint32_t> pixels;
  for (int minute = 0; minute < 24 * 60; ++minute) {
    fixedHour = static_cast<std::uint16_t>(minute / 60);
    fixedMinute = static_cast<std::uint16_t>(minute % 60);
    fixedSecond = static_cast<std::uint16_t>(minute % 60);
    form.TimerUhrTimer();
    const ScreenPixels& now = screen();
    std::uint64_t whole = 14695981039346656037u, hands = whole;
    const auto add = [](std::uint64_t& digest, std::uint32_t p) {
      for (const int shift : {16, 8, 0}) digest = (digest ^ ((p >> shift) & 0xFF)) * 1099511628211u;
    };
    for (const Dial& d : dials) {
      const plat::Rect& a = d.area;
      pixels.resize(static_cast<std::size_t>(a.Width()) * a.Height());
      now.Render(a, pixels.data(), a.Width());
      for (int y = a.top; y < a.bottom; ++y) {
        for (int x = a.left; x < a.right; ++x) {
          const std::uint32_t p = pixels[static_cast<std::size_t>(y - a.top) * a.Width() + (x - a.left)];
          add(whole, p);
          const bool inDot = x >= d.dot.left && x < d.dot.right && y >= d.dot.top && y < d.dot.bottom;
          if (!inDot) add(hands, p);
        }
      }
    }
    std::printf("%02u:%02u:%02u %016llx %016llx\n", unsigned{fixedHour}, unsigned{fixedMinute},
                unsigned{fixedSecond}, static_cast<unsigned long long>(whole),
                static_cast<unsigned long long>(hands));
  }
}
