// Saving the settings onto a small filesystem of our own that is full.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "OpDate.h"
#include "file_bytes.h"
#include "program_values_guard.h"
#include "settings.h"

namespace fs = std::filesystem;

namespace {

// The exact bytes the save in SetUp produces: caption and two offsets, each ended by CR LF. A
// failed save must leave the file equal to this, byte for byte.
const std::string kOld = "Old caption\r\n2\r\n-3\r\n";

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "full_disk_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      // Copied at once, because removing the directory may overwrite errno before the skip message
      // uses it.
      const int error = errno;
      fs::remove(dir_);
      // TearDown also runs after a skip; the empty path tells it that nothing is left to remove.
      dir_.clear();
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(error)
                   << "); needs root or CAP_SYS_ADMIN";
    }
    mounted_ = true;
    lockFileName = (dir_ / "clocksaver.in1").string();
    file_ = SettingsFileName();
    ASSERT_TRUE(SaveSettings("Old caption", "2", "-3"));
    ASSERT_EQ(ReadBytes(file_), kOld);
  }

  void TearDown() override {
    // Unmounting comes first: a mount point cannot be removed, and the files vanish with the
    // tmpfs, leaving the empty directory that fs::remove can delete.
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    if (!dir_.empty()) fs::remove(dir_);
  }

  // Fills the filesystem until writing fails, then frees `spare` bytes.
  void Fill(std::size_t spare) {
    const fs::path filler = dir_ / "filler";
    std::FILE* out = std::fopen(filler.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Without a buffer, a full filesystem shows at once as a short fwrite, so the loop ends there
    // and not at a later flush.
    std::setvbuf(out, nullptr, _IONBF, 0);
    const std::string block(1024, 'f');
    std::size_t written = 0;
    while (std::fwrite(block.data(), 1, block.size(), out) == block.size()) {
      written += block.size();
    }
    std::fclose(out);
    ASSERT_GT(written, spare);
    // Only whole 1024-byte blocks were counted, so this also cuts off a partly written last block.
    fs::resize_file(filler, written - spare);
  }

  void ExpectOldFileWholeAndNothingElse() {
    EXPECT_EQ(ReadBytes(file_), kOld);
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "clocksaver.in1.ini" || name == "filler") << "left behind: " << name;
    }
  }

  ProgramValuesGuard kept_;
  fs::path dir_;
  fs::path file_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, FullFilesystemKeepsTheOldFile) {
  Fill(0);
  std::string reason;
  EXPECT_FALSE(SaveSettings(std::string(20000, 'N'), "5", "6", &reason));
  EXPECT_EQ(reason, std::strerror(ENOSPC));
  ExpectOldFileWholeAndNothingElse();
}

// Room for part of the new file: the write stops halfway.
TEST_F(FullDiskTest, WriteStoppingHalfwayKeepsTheOldFile) {
  // The 40000-byte caption is far larger than the 8192 bytes freed, so writing can begin but
  // cannot finish.
  Fill(8192);
  std::string reason;
  EXPECT_FALSE(SaveSettings(std::string(40000, 'N'), "5", "6", &reason));
  EXPECT_EQ(reason, std::strerror(ENOSPC));
  ExpectOldFileWholeAndNothingElse();
}

// Once there is room again, saving works and leaves only the new file.
TEST_F(FullDiskTest, SaveWorksAgainAfterSpaceIsFreed) {
  Fill(0);
  EXPECT_FALSE(SaveSettings(std::string(20000, 'N'), "5", "6"));
  fs::remove(dir_ / "filler");
  EXPECT_TRUE(SaveSettings("New", "5", "6"));
  EXPECT_EQ(ReadBytes(file_), "New\r\n5\r\n6\r\n");
  // With the filler gone, a count of one also proves that the earlier failed save left no file
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
