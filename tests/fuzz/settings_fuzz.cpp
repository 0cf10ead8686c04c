// libFuzzer target: any bytes as the settings file.
#include <cstdio>
#include <cstdlib>

#include "settings_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = CheckSettingsInput(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "settings_fuzz: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
