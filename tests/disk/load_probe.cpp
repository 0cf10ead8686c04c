// Loads one settings file and prints what it gave, with the time taken and
// the peak resident memory: for the big-file script, not a unit test.
//   settings_load_probe FILE.ini
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "OpDate.h"
#include "program_values.h"
#include "settings.h"

namespace {

long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = -1;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> value;
      break;
    }
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string suffix = ".ini";
  const std::string path = argc == 2 ? argv[1] : "";
  if (path.size() <= suffix.size() || !path.ends_with(suffix)) {
    std::fprintf(stderr, "usage: settings_load_probe FILE.ini\n");
    return 2;
  }
  lockFileName = path.substr(0, path.size() - suffix.size());
  std::string caption = "QZ0TRX";
  const auto start = std::chrono::steady_clock::now();
  LoadSettings(caption);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("caption_bytes=%zu local=%d utc=%d seconds=%.3f peak_rss_kb=%ld\n", caption.size(),
              localOffset, utcOffset, took.count(), PeakRssKb());
  return 0;
}
