/*
 * Checks the settings loader against a second, simpler parser. CheckSettingsInput writes the input
 * to a file in a temporary folder, sets the caption and both offsets to marker values, calls
 * LoadSettings and compares the outcome with what Reference computes from the same bytes. If all
 * three values agree, it reads the file back to see that loading left it alone. The offsets, the
 * lock file name and the file itself are shared by all calls in the process, so calls must not
 * overlap.
 */
#include "settings_check.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "OpDate.h"
#include "program_values_guard.h"
#include "settings.h"

namespace {

// Values no file can give by accident, so "unchanged" is visible.
constexpr std::int32_t kLocalBefore = 123456789;
constexpr std::int32_t kUtcBefore = -987654321;
const std::string kCaptionBefore = "QZ0TRX";

struct Expected {
  std::string caption;
  std::int32_t local;
  std::int32_t utc;
};

// Written independently of settings.cpp: the loader must agree with it.
std::optional<std::int32_t> ParseOffset(std::string_view t) {
  std::size_t b = 0, e = t.size();
  while (b < e && (t[b] == ' ' || t[b] == '\t')) ++b;
  while (e > b && (t[e - 1] == ' ' || t[e - 1] == '\t')) --e;
  t = t.substr(b, e - b);
  bool minus = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    // Just one sign is taken: "+-5" leaves "-5", which then fails the digit check.
    minus = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  while (t.size() > 1 && t[0] == '0') t.remove_prefix(1);
  // Leading zeros are already gone, so "00000000005" counts as one digit. At most ten digits
  // remain, which always fit a long long, so stoll cannot throw.
  if (t.size() > 10) return std::nullopt;
  const long long magnitude = std::stoll(std::string(t));
  const long long value = minus ? -magnitude : magnitude;
  // The sign is applied before this test, so "-2147483648" is accepted while "2147483648" is not.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

Expected Reference(std::string_view bytes) {
  // A file over 1 MiB is not read at all.
  if (bytes.size() > 1024 * 1024) return {kCaptionBefore, kLocalBefore, kUtcBefore};
  // Up to three lines; LF ends a line, a CR right before it is no text.
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (lines.size() < 3) {
    const std::size_t lf = bytes.find('\n', pos);
    std::string_view line = bytes.substr(pos, lf == std::string_view::npos ? lf : lf - pos);
    // One CR is dropped, and only before an LF: "A\r\n" gives "A", but "A\r" at the end of the
    // file keeps its CR.
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  lines.resize(3);  // lines past the end of the file read as empty
  Expected want{lines[0], kLocalBefore, kUtcBefore};
  // An empty line keeps the earlier value, whereas a line with text that is no valid number, even
  // a single space, gives 0.
  if (!lines[1].empty()) want.local = ParseOffset(lines[1]).value_or(0);
  if (!lines[2].empty()) want.utc = ParseOffset(lines[2]).value_or(0);
  return want;
}

const std::string& Folder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp then replaces the X's in place, so pattern ends up
    // holding the real path.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/settings_fuzz.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] {
      ::unlink(SettingsFileName().c_str());
      ::rmdir(Folder().c_str());
    });
    return pattern;
  }();
  return folder;
}

std::string Printable(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size() && i < 80; ++i) {
    // Unsigned, so that a byte such as 0xff prints as \xff and is not sign-extended to a longer
    // number.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (s.size() > 80) out += "... (" + std::to_string(s.size()) + " bytes)";
  return out;
}

}  // namespace

std::string CheckSettingsInput(const std::uint8_t* data, std::size_t size) {
  const ProgramValuesGuard kept;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lockFileName = Folder() + "/clocksaver.in1";
  const std::string file = SettingsFileName();
  {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    const bool written =
        out != nullptr && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size());
    // fclose is checked as well, because buffered bytes may reach the file only then and a full
    // disk would show up here.
    if (out == nullptr || std::fclose(out) != 0 || !written) {
      return "cannot write " + file + ": " + std::strerror(errno);
    }
  }

  localOffset = kLocalBefore;
  utcOffset = kUtcBefore;
  std::string caption = kCaptionBefore;
  LoadSettings(caption);
  const Expected want = Reference(bytes);

  std::string problem;
  if (caption != want.caption) {
    problem = "caption \"" + Printable(caption) + "\", want \"" + Printable(want.caption) + "\"";
  } else if (localOffset != want.local) {
    problem = "localOffset " + std::to_string(localOffset) + ", want " + std::to_string(want.local);
  } else if (utcOffset != want.utc) {
    problem = "utcOffset " + std::to_string(utcOffset) + ", want " + std::to_string(want.utc);
  } else {
    // Loading never writes.
    std::FILE* in = std::fopen(file.c_str(), "rb");
    // One byte more than was written, so that a file that has grown is noticed too: for 5 bytes of
    // input, up to 6 are read.
    std::string after(size + 1, '\0');
    const std::size_t n = in ? std::fread(after.data(), 1, after.size(), in) : 0;
    if (in) std::fclose(in);
    after.resize(n);
    if (after != bytes) problem = "loading changed the file";
  }
  return problem;
}
