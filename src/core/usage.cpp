/*
 * Builds the texts for --help and --version as strings and leaves printing to the caller. The
 * usage text takes the program's name from the executable's path and the file locations from
 * places, so it describes the very copy that was asked.
 */
#include "usage.h"

#include <algorithm>
#include <utility>

std::string VersionText() { return "clocksaver " CLOCKSAVER_VERSION "\n"; }

std::string UsageText(std::string_view executablePath, const FilePlaces& places) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // the name.
  std::string program(executablePath.substr(executablePath.find_last_of("/\\") + 1));
  if (program.empty()) program = "clocksaver";
  std::string text = "clocksaver " CLOCKSAVER_VERSION ": a full-screen clock screen saver.\n\n";
  text += "Usage:\n";
  for (const auto& [argument, what] : {
           std::pair{"/S", "the clocks, full screen (a key or the mouse ends them)"},
           std::pair{"/C", "the settings dialog (also /c, /c:1234 ...)"},
           std::pair{"--help", "this text"},
           std::pair{"--version", "the version"},
       }) {
    std::string left = "  " + program + " " + argument;
    // Aligns the descriptions: for "clocksaver" column 24, which "--version" (22 characters and
    // two spaces) just fills.
    left.resize(std::max<std::size_t>(left.size() + 2, program.size() + 14), ' ');
    text += left + what + "\n";
  }
  text += "Any other argument opens nothing and ends at once. A second copy started\n"
          "while one runs ends at once, unless a host such as XScreenSaver handed it\n"
          "a window: then it keeps the host's window black and waits until ended.\n\n";
  text += "Exit code 0 on every normal end; 1 when the lock or its folder cannot be\n"
          "made or removed, or when there is no display or the display is lost.\n\n";
  text += "Files of this executable:\n";
  text += "  settings  " + places.settings + "\n";
  // Listed only while it is really what gets read: it exists and the settings file does not.
  if (!places.startingSettings.empty() && NamePresent(places.startingSettings) &&
      !NamePresent(places.settings)) {
    text += "  starting  " + places.startingSettings + " (read while there is no settings file)\n";
  }
  text += "  lock      " + places.lock + " (present while a copy runs)\n";
  return text;
}
