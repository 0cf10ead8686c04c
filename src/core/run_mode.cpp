/*
 * Turns the first argument into a RunMode, ignoring case only for the slash forms.
 */
#include "run_mode.h"

#include <string>

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

}  // namespace

RunMode ModeFor(std::string_view firstArgument) {
  // Two characters are compared, so "/c:12" gives Config; substr(0, 2) is valid even for an empty
  // argument.
  if (UpperCase(firstArgument.substr(0, 2)) == "/C") return RunMode::Config;
  if (UpperCase(firstArgument) == "/S") return RunMode::Display;
  if (firstArgument == "--help") return RunMode::Help;
  if (firstArgument == "--version") return RunMode::Version;
  return RunMode::None;
}
