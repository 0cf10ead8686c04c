#include "settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "OpDate.h"
#include "filesys.h"
#include "os/files.h"
#include "os/paths.h"
#include "places.h"
#include "program_values.h"

namespace {

// Reads the file line by line, never more than it needs: a line ends at LF,
// and a CR just before the LF belongs to the line end, not the text.
class LineReader {
 public:
  // Reads no more than budget bytes: a file that grows while it is read
  // ends there.
  LineReader(std::FILE* file, std::uintmax_t budget)
      : file_(file), buffer_(64 * 1024), budget_(budget) {}

  // False when the device failed while reading this line; the end of the
  // file is no failure and gives the text read so far, possibly empty.
  bool ReadLine(std::string& line) {
    line.clear();
    bool failed = false;
    for (;;) {
      if (pos_ == end_) {
        if (atEnd_) break;
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uintmax_t>(buffer_.size(), budget_));
        end_ = want == 0 ? 0 : std::fread(buffer_.data(), 1, want, file_);
        budget_ -= end_;
        pos_ = 0;
        if (want == 0) {
          atEnd_ = true;
        } else if (end_ < want) {
          if (std::ferror(file_)) {
            failed = true;  // the next line tries the device again
            std::clearerr(file_);
          } else {
            atEnd_ = true;
          }
        }
        if (end_ == 0) break;
      }
      const char* start = buffer_.data() + pos_;
      const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
      if (lf != nullptr) {
        line.append(start, lf);
        pos_ += static_cast<std::size_t>(lf - start) + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return !failed;
      }
      line.append(start, end_ - pos_);
      pos_ = end_;
    }
    return !failed;
  }

 private:
  std::FILE* file_;
  std::vector<char> buffer_;
  std::uintmax_t budget_;
  std::size_t pos_ = 0, end_ = 0;
  bool atEnd_ = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string settingsFileName;

std::string SettingsFileName() {
  return settingsFileName.empty() ? lockFileName + ".ini" : settingsFileName;
}

std::string startingSettingsFileName;

std::string SettingsFileToRead() {
  const std::string own = SettingsFileName();
  if (startingSettingsFileName.empty() || NamePresent(own)) return own;
  return startingSettingsFileName;
}

SettingsLoad LoadSettings(std::string& captionText) {
  std::uintmax_t size = 0;
  std::FILE* file = os::OpenRegularForReading(SettingsFileToRead(), size);
  if (file == nullptr) return SettingsLoad::Unreadable;
  // One huge line would be the caption, and the dialog would hold it
  // several times over: such a file is left alone.
  if (size > kSettingsLimit) {
    std::fclose(file);
    return SettingsLoad::TooLarge;
  }

  std::string localText, utcText;
  LineReader reader(file, kSettingsLimit);
  std::string line;
  if (reader.ReadLine(line)) captionText = line;
  if (reader.ReadLine(line)) localText = line;
  if (reader.ReadLine(line)) utcText = line;
  std::fclose(file);

  if (!localText.empty()) localOffset = OffsetFromText(localText);
  if (!utcText.empty()) utcOffset = OffsetFromText(utcText);
  return SettingsLoad::Read;
}

std::uintmax_t SettingsFileSize(std::string_view captionText, std::string_view localText,
                                std::string_view utcText) {
  return std::uintmax_t{captionText.size()} + localText.size() + utcText.size() + 6;
}

std::string TooLargeReport() {
  return "settings file " + SettingsFileToRead() +
         " is larger than 1 MiB: not read, the defaults are used";
}

bool SaveSettings(std::string_view captionText, std::string_view localText,
                  std::string_view utcText, std::string* reason) {
  const std::uintmax_t size = SettingsFileSize(captionText, localText, utcText);
  if (size > kSettingsLimit) {
    if (reason != nullptr) *reason = os::ErrorText(EFBIG);
    return false;
  }
  std::string content;
  content.reserve(static_cast<std::size_t>(size));
  for (std::string_view line : {captionText, localText, utcText}) {
    content.append(line);
    content.append("\r\n");
  }
  std::string why;
  // The settings' folder is made when something goes into it, not before.
  const std::filesystem::path folder = os::PathOf(SettingsFileName()).parent_path();
  bool ok = folder.empty() || files::MakeFolder(os::NameOf(folder), why);
  ok = ok && files::ReplaceWhole(SettingsFileName(), content, why);
  if (!ok && reason != nullptr) *reason = why;
  return ok;
}

std::int32_t OffsetFromText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);

  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;

  // Magnitude up to 2^31, which only a negative number may reach.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > kLimit) return 0;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  if (value == kLimit) return 0;
  return static_cast<std::int32_t>(value);
}
