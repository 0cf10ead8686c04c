#include "lockname.h"

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

}  // namespace

std::string LockFileNameFor(std::string_view executablePath) {
  const std::size_t folderEnd = executablePath.find_last_of("/\\");
  const std::size_t nameStart = folderEnd == std::string_view::npos ? 0 : folderEnd + 1;
  const std::size_t dot = executablePath.rfind('.');
  if (dot == std::string_view::npos || dot < nameStart) {
    return std::string(executablePath) + ".in1";
  }
  return std::string(executablePath.substr(0, dot + 1)) + "in1";
}

RunMode ModeFor(std::string_view firstArgument) {
  if (UpperCase(firstArgument.substr(0, 2)) == "/C") return RunMode::Config;
  if (UpperCase(firstArgument) == "/S") return RunMode::Display;
  if (firstArgument == "--help") return RunMode::Help;
  if (firstArgument == "--version") return RunMode::Version;
  return RunMode::None;
}
