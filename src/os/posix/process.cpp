/*
 * Finds the running executable through /proc and writes messages to standard error, notices in the
 * same way as errors.
 */
#include "os/process.h"

#include <errno.h>

#include <cstdio>
#include <filesystem>

namespace os {

std::string ExecutablePath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return path.string();
  // Without /proc: the name the program was started by.
  return std::filesystem::absolute(program_invocation_name, error).string();
}

void ReportError(std::string_view message) {
  // The precision bounds the output, since a string_view need not end in a null character.
  std::fprintf(stderr, "clocksaver: %.*s\n", static_cast<int>(message.size()), message.data());
}

void ReportNotice(std::string_view message) { ReportError(message); }

}  // namespace os
