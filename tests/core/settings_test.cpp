/*
 * Checks loading, saving and offset conversion against real files in a scratch folder.
 * `LoadSettings` and `SaveSettings` take no path: both work on the file named after
 * `lockFileName`, so the fixture redirects that first. A load returns its caption through the
 * argument and its offsets through the program-wide `localOffset` and `utcOffset`, which start at
 * values that tell "set" from "left alone". Tables of cases cover file contents, special files,
 * the size limit and the ways a save can fail; cases the system cannot set up are skipped.
 */
#include "settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "OpDate.h"
#include "file_bytes.h"
#include "program_values_guard.h"

namespace fs = std::filesystem;

namespace {

// The overload with an error code does not throw when the system refuses a link; the false result
// lets the caller skip its test.
bool Linked(const fs::path& target, const fs::path& link) {
  std::error_code ec;
  fs::create_symlink(target, link, ec);
  return !ec;
}

// False when the system has no FIFOs or could not make this one, for instance because the name is
// taken.
bool MadeFifo(const fs::path& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return ::mkfifo(path.c_str(), 0644) == 0;
#endif
}

// While it exists, something writes to the FIFO now and then, opening it
// without waiting: a reader blocked in opening it is let go and reads an
// empty file, so a loader that waits on the FIFO shows up as a wrong
// result, not a test that hangs.
class FifoWriter {
 public:
  explicit FifoWriter([[maybe_unused]] const fs::path& path) {
#ifndef _WIN32
    // The path is captured by value, because the thread goes on after the constructor's reference
    // parameter has ended.
    thread_ = std::thread([this, path] {
      while (!done_) {
        // With `O_NONBLOCK` this open fails at once while nobody has the FIFO open for reading,
        // and the loop tries again later. When a reader is waiting, it succeeds, and closing
        // without writing gives that reader end of file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
#endif
  }
  // The flag has to be set before the join, or the loop would never end. The join can take about
  // 200 ms, the rest of the current sleep. Where no thread was started there is nothing to join.
  ~FifoWriter() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  // Written by the test's thread and read by the writer's, hence atomic.
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// `kept_` comes first so that it copies the program-wide values before `SetUp` overwrites them and
// restores them after the other members are gone.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("settings_test_");
    dir_ = folder_->path();
    lockFileName = (dir_ / "clocksaver.in1").string();
    file_ = SettingsFileName();
    // Values that no file sets, so that "unchanged" can be told apart.
    localOffset = 7;
    utcOffset = -7;
  }
  void TearDown() override { folder_.reset(); }

  // Names in the folder other than the settings file itself.
  std::vector<std::string> Leftovers() const {
    // Looks at the top level of the folder only. A temporary file left by a save would show up
    // here, and so would any other file a test put there itself.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path() != file_) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  ProgramValuesGuard kept_;
  std::optional<ScratchFolder> folder_;
  fs::path dir_;
  fs::path file_;
};

TEST_F(SettingsTest, FileIsNamedAfterTheLockFile) {
  EXPECT_EQ(SettingsFileName(), lockFileName + ".ini");
}

// What stands at the settings path when the load begins. Only `File` is an ordinary file; the link
// kinds place a symbolic link there.
enum class Setup { Missing, File, Directory, DanglingLink, Fifo, LinkToFifo, Device };

// `bytes` is used only with `Setup::File`. An expected 7 or -7 means that the load did not touch
// that offset.
struct LoadCase {
  const char* name;
  Setup setup;
  std::string bytes;
  std::string caption;
  std::int32_t local;
  std::int32_t utc;
};

class LoadTest : public SettingsTest,
                 public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, TakesWhatTheFileHolds) {
  const LoadCase& c = GetParam();
  // Declared outside the switch so that the writer is still running during the load.
  std::optional<FifoWriter> writer;
  switch (c.setup) {
    case Setup::Missing: break;
    case Setup::File: WriteBytes(file_, c.bytes); break;
    case Setup::Directory: fs::create_directory(file_); break;
    case Setup::DanglingLink:
      if (!Linked(dir_ / "nowhere", file_)) GTEST_SKIP() << "no symbolic links here";
      break;
    case Setup::Fifo:
      if (!MadeFifo(file_)) GTEST_SKIP() << "no FIFOs here";
      writer.emplace(file_);
      break;
    case Setup::LinkToFifo:
      if (!MadeFifo(dir_ / "fifo") || !Linked(dir_ / "fifo", file_)) GTEST_SKIP() << "no FIFOs here";
      writer.emplace(dir_ / "fifo");
      break;
    case Setup::Device:
      if (!fs::exists("/dev/zero") || !Linked("/dev/zero", file_)) GTEST_SKIP() << "no /dev/zero";
      break;
  }
  std::string caption = "QZ0TRX";
  const SettingsLoad result = LoadSettings(caption);
  // Stops the thread before the checks; resetting does nothing when no writer was started.
  writer.reset();
  EXPECT_EQ(result, c.setup == Setup::File ? SettingsLoad::Read : SettingsLoad::Unreadable);
  // An existing file sets the caption even when it is empty, while a missing or special one keeps
  // "QZ0TRX". For offsets an empty or absent line keeps the old value, but a line of blanks is
  // converted and gives 0: " 12 " and "   " yield 12 and 0.
  EXPECT_EQ(caption, c.caption);
  EXPECT_EQ(localOffset, c.local);
  EXPECT_EQ(utcOffset, c.utc);
}

// Offsets start at 7 and -7 (see the fixture).
INSTANTIATE_TEST_SUITE_P(
    Files, LoadTest,
    ::testing::Values(
        LoadCase{"FirstFile", Setup::File, "QZ0TRX\r\n0\r\n-1\r\n", "QZ0TRX", 0, -1},
        LoadCase{"ThreeLines", Setup::File, "Hello\r\n2\r\n-3\r\n", "Hello", 2, -3},
        LoadCase{"Missing", Setup::Missing, "", "QZ0TRX", 7, -7},
        LoadCase{"Empty", Setup::File, "", "", 7, -7},
        LoadCase{"LineOneOnly", Setup::File, "Only\r\n", "Only", 7, -7},
        LoadCase{"LineOneWithoutEnd", Setup::File, "Only", "Only", 7, -7},
        LoadCase{"LinesOneAndTwo", Setup::File, "Two\r\n5\r\n", "Two", 5, -7},
        LoadCase{"EmptyLineTwo", Setup::File, "X\r\n\r\n1\r\n", "X", 7, 1},
        LoadCase{"EmptyLineOne", Setup::File, "\r\n4\r\n5\r\n", "", 4, 5},
        LoadCase{"FourthLineIgnored", Setup::File, "A\r\n1\r\n2\r\n3\r\n", "A", 1, 2},
        LoadCase{"NoFinalLineEnd", Setup::File, "A\r\n1\r\n-12", "A", 1, -12},
        LoadCase{"LfOnly", Setup::File, "Lf\n3\n4\n", "Lf", 3, 4},
        LoadCase{"BlanksInCaptionKept", Setup::File, "  Hi there  \r\n1\r\n2\r\n",
                 "  Hi there  ", 1, 2},
        LoadCase{"BlankOffsetLinesConverted", Setup::File, "A\r\n 12 \r\n   \r\n", "A", 12, 0},
        LoadCase{"LeadingZero", Setup::File, "A\r\n05\r\n-05\r\n", "A", 5, -5},
        LoadCase{"NotANumber", Setup::File, "A\r\nab\r\n0x10\r\n", "A", 0, 0},
        LoadCase{"LoneCrIsText", Setup::File, "a\rb\r\n1\r\n", "a\rb", 1, -7},
        LoadCase{"Directory", Setup::Directory, "", "QZ0TRX", 7, -7},
        LoadCase{"DanglingLink", Setup::DanglingLink, "", "QZ0TRX", 7, -7},
        // Special files are not read at all: as if there were none.
        LoadCase{"Fifo", Setup::Fifo, "", "QZ0TRX", 7, -7},
        LoadCase{"LinkToFifo", Setup::LinkToFifo, "", "QZ0TRX", 7, -7},
        LoadCase{"LinkToDevice", Setup::Device, "", "QZ0TRX", 7, -7}),
    [](const auto& info) { return std::string(info.param.name); });

struct OffsetCase {
  const char* text;
  std::int32_t value;
};

class OffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetTest, Converts) {
  EXPECT_EQ(OffsetFromText(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Blanks and tabs around the number and a single sign are accepted, but the rest must be decimal
// digits to the end, so "12a", "1 2" and "0x10" all give 0. Values outside 32 bits also become 0
// instead of the nearest limit: 2147483647 is kept, 2147483648 is not. A result of 0 therefore
// does not show whether the text was valid.
INSTANTIATE_TEST_SUITE_P(
    Texts, OffsetTest,
    ::testing::Values(OffsetCase{"-1", -1}, OffsetCase{"0", 0}, OffsetCase{"12", 12},
                      OffsetCase{"-9", -9}, OffsetCase{"05", 5}, OffsetCase{"+5", 5},
                      OffsetCase{" 12 ", 12}, OffsetCase{"\t-3\t", -3},
                      OffsetCase{"2147483647", 2147483647},
                      OffsetCase{"-2147483648", INT32_MIN},
                      OffsetCase{"2147483648", 0}, OffsetCase{"-2147483649", 0},
                      OffsetCase{"99999999999", 0}, OffsetCase{"ab", 0},
                      OffsetCase{"0x10", 0}, OffsetCase{"1 2", 0}, OffsetCase{"--1", 0},
                      OffsetCase{"+-1", 0}, OffsetCase{"-", 0}, OffsetCase{"", 0},
                      OffsetCase{"12a", 0}));

TEST_F(SettingsTest, SaveWritesThreeLinesWithCrLf) {
  ASSERT_TRUE(SaveSettings("QZ0TRX", "0", "-1"));
  EXPECT_EQ(ReadBytes(file_), "QZ0TRX\r\n0\r\n-1\r\n");
  // 6 + 1 + 2 bytes of text and three line ends of 2 make 15; a text-mode write that expanded line
  // ends would give more.
  EXPECT_EQ(fs::file_size(file_), 15u);
}

// No trimming and no check for a number; an empty text still gets its line end, so the file keeps
// three lines.
TEST_F(SettingsTest, SaveWritesTextsAsTheyAre) {
  ASSERT_TRUE(SaveSettings(" a b ", "ab", ""));
  EXPECT_EQ(ReadBytes(file_), " a b \r\nab\r\n\r\n");
}

TEST_F(SettingsTest, EmptyUtcLineKeepsTheOffsetOnLoad) {
  // Replaces the fixture's -7, so the final check shows that the value in memory survived both the
  // save and the load of an empty third line.
  utcOffset = -1;
  ASSERT_TRUE(SaveSettings("Cap", "3", ""));
  std::string caption = "QZ0TRX";
  LoadSettings(caption);
  EXPECT_EQ(caption, "Cap");
  EXPECT_EQ(localOffset, 3);
  EXPECT_EQ(utcOffset, -1);
}

// The caption holds 253 different byte values, from 1 to 255 without CR and LF, and then one CR.
// In the file that CR stands directly before the line end, as CR CR LF, so the reader may strip
// only one of the two. Bytes from 128 up show that nothing is recoded.
TEST_F(SettingsTest, EveryByteButCrLfRoundTrips) {
  std::string all;
  for (int b = 1; b <= 255; ++b) {
    if (b != '\r' && b != '\n') all += static_cast<char>(b);
  }
  // A CR at the end must not be taken for part of the line end.
  all += '\r';
  ASSERT_TRUE(SaveSettings(all, "1", "2"));
  std::string caption;
  LoadSettings(caption);
  EXPECT_EQ(caption, all);
}

// The old content is longer than the new, so writing over it without shortening the file would
// leave a tail behind. The unusual permissions show that the new file takes over those of the old
// one instead of getting defaults.
TEST_F(SettingsTest, SaveReplacesOldFileAndLeavesNoTempFile) {
  WriteBytes(file_, "old caption that is longer than the new one\r\n1\r\n2\r\n");
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(SaveSettings("new", "3", "4"));
  EXPECT_EQ(ReadBytes(file_), "new\r\n3\r\n4\r\n");
#ifndef _WIN32
  EXPECT_EQ(fs::status(file_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SettingsTest, SaveThroughLinkReplacesItsTarget) {
  const fs::path real = dir_ / "real.ini";
  WriteBytes(real, "old\r\n");
  if (!Linked(real, file_)) GTEST_SKIP() << "no symbolic links here";
  ASSERT_TRUE(SaveSettings("new", "1", "2"));
  // Replacing the link itself by a new file would also make the settings readable, but would leave
  // the target with its old content; hence both the link and the target are checked.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file_)));
  EXPECT_EQ(ReadBytes(real), "new\r\n1\r\n2\r\n");
}

// The edges of the size limit, for reading and for writing alike.
struct LimitCase {
  const char* name;
  std::uintmax_t size;  // of the whole file
  bool fits;
};

// `Caption` needs a size of at least the 8 bytes of `kTail`; a smaller one would wrap around in
// the unsigned subtraction. At the limit of 1048576 it gives 1048568 characters.
class LimitTest : public SettingsTest, public ::testing::WithParamInterface<LimitCase> {
 protected:
  static constexpr std::string_view kTail = "\r\n5\r\n6\r\n";
  // A caption that makes a file of the case's size with the offsets 5 and 6.
  static std::string Caption() { return std::string(GetParam().size - kTail.size(), 'x'); }
};

// The size decides before any value is taken: a file one byte too large changes neither the
// caption nor the offsets, although its lines are well formed.
TEST_P(LimitTest, AFileUpToTheLimitIsReadAndALargerOneIsLeftAlone) {
  const std::string bytes = Caption() + std::string(kTail);
  WriteBytes(file_, bytes);
  std::string caption = "QZ0TRX";
  const SettingsLoad result = LoadSettings(caption);
  if (GetParam().fits) {
    EXPECT_EQ(result, SettingsLoad::Read);
    EXPECT_EQ(caption, Caption());
    EXPECT_EQ(localOffset, 5);
    EXPECT_EQ(utcOffset, 6);
  } else {
    EXPECT_EQ(result, SettingsLoad::TooLarge);
    EXPECT_EQ(caption, "QZ0TRX");
    EXPECT_EQ(localOffset, 7);
    EXPECT_EQ(utcOffset, -7);
  }
  // The comparison is done first and only its result handed over, so a failure prints the note and
  // not the file.
  EXPECT_TRUE(ReadBytes(file_) == bytes) << "loading changed the file";
}

// An old file is in place beforehand, so a refused save can be seen to leave it as it was and to
// give a reason.
TEST_P(LimitTest, SaveWritesUpToTheLimitAndNothingLarger) {
  const std::string old = "old\r\n1\r\n2\r\n";
  WriteBytes(file_, old);
  // The size is worked out from the texts alone, line ends included, and has to agree with what a
  // save really writes.
  EXPECT_EQ(SettingsFileSize(Caption(), "5", "6"), GetParam().size);
  std::string reason;
  const bool saved = SaveSettings(Caption(), "5", "6", &reason);
  EXPECT_EQ(saved, GetParam().fits) << reason;
  if (saved) {
    // What was written comes back exactly.
    EXPECT_EQ(fs::file_size(file_), GetParam().size);
    std::string caption;
    EXPECT_EQ(LoadSettings(caption), SettingsLoad::Read);
    EXPECT_TRUE(caption == Caption());
  } else {
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(ReadBytes(file_), old);
  }
  EXPECT_TRUE(Leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LimitTest,
    ::testing::Values(LimitCase{"OneByteUnderTheLimit", kSettingsLimit - 1, true},
                      LimitCase{"ExactlyOneMebibyte", kSettingsLimit, true},
                      LimitCase{"OneByteOverTheLimit", kSettingsLimit + 1, false},
                      LimitCase{"FourMebibytes", 4 * kSettingsLimit, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, AGigabyteFileIsNotReadAtAll) {
  WriteBytes(file_, "Big\r\n3\r\n-4\r\n");
  // Growing the file keeps the valid lines at its start. A loader that read just the beginning
  // would return "Big" and set the offset to 3, and the checks below would catch it.
  fs::resize_file(file_, std::uintmax_t{1} << 30);  // sparse where the system can
  std::string caption = "QZ0TRX";
  EXPECT_EQ(LoadSettings(caption), SettingsLoad::TooLarge);
  EXPECT_EQ(caption, "QZ0TRX");
  EXPECT_EQ(localOffset, 7);
  EXPECT_EQ(fs::file_size(file_), std::uintmax_t{1} << 30);
}

// The order matters: `BlockerName` uses the values as indexes.
enum class Blocker { ReadOnlyFile, ReadOnlyFolder, DirectoryAtPath, MissingFolder, FifoAtPath };

std::string BlockerName(const ::testing::TestParamInfo<Blocker>& info) {
  // Has to list the names in the order of the enum. A new blocker needs its name at the same place
  // here, or the lookup returns a wrong name or reads past the end.
  constexpr const char* kNames[] = {"ReadOnlyFile", "ReadOnlyFolder", "DirectoryAtPath",
                                    "MissingFolder", "FifoAtPath"};
  return kNames[static_cast<int>(info.param)];
}

class SaveFailureTest : public SettingsTest,
                        public ::testing::WithParamInterface<Blocker> {};

TEST_P(SaveFailureTest, FailsAndLeavesTheOldFileWhole) {
  const std::string old = "old\r\n5\r\n6\r\n";
  // Stays empty for the blockers that have no old file whose content could be compared.
  std::optional<std::string> before;
  switch (GetParam()) {
    case Blocker::ReadOnlyFile:
      WriteBytes(file_, old);
      fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      before = old;
      break;
    case Blocker::ReadOnlyFolder:
#ifdef _WIN32
      GTEST_SKIP() << "a folder's read-only mark does not stop writing on Windows";
#endif
      WriteBytes(file_, old);
      // The folder can still be listed and entered, but no name can be added or removed in it,
      // which a temporary file or a replacement would need.
      fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
      before = old;
      break;
    case Blocker::DirectoryAtPath:
      fs::create_directory(file_);
      break;
    case Blocker::MissingFolder:
      // A save makes the folder it needs, but not past a file.
      WriteBytes(dir_ / "no", "");
      // The save follows the new `lockFileName`, while `file_` keeps the earlier path. Since "no"
      // is a file, the folder "more" cannot be made below it.
      lockFileName = (dir_ / "no" / "more" / "clocksaver.in1").string();
      break;
    case Blocker::FifoAtPath:
      // Nothing reads from this FIFO, so a save that simply opened it for writing would wait
      // forever; it has to look at the kind of file first.
      if (!MadeFifo(file_)) GTEST_SKIP() << "no FIFOs here";
      break;
  }
  std::string reason;
  EXPECT_FALSE(SaveSettings("new", "1", "2", &reason));
  EXPECT_FALSE(reason.empty());
  if (before) {
    EXPECT_EQ(ReadBytes(file_), *before);
  }
  if (GetParam() == Blocker::FifoAtPath) {
    EXPECT_EQ(reason, "Not a regular file");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file_)));
  }

  // It is not the settings file, so `Leftovers` would otherwise report it.
  if (GetParam() == Blocker::MissingFolder) fs::remove(dir_ / "no");  // the blocker itself

  // Gives back the write permission that `ReadOnlyFolder` took, so that the folder's entries can
  // be removed again. `add` keeps the other permission bits, and for the other blockers it is
  // harmless.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_TRUE(Leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(Blockers, SaveFailureTest,
                         ::testing::Values(Blocker::ReadOnlyFile, Blocker::ReadOnlyFolder,
                                           Blocker::DirectoryAtPath, Blocker::MissingFolder,
                                           Blocker::FifoAtPath),
                         BlockerName);

}  // namespace
