// The lock on POSIX: the lock file, held with flock while the saver runs.
#include "os/lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "os/posix/stop_signals.h"

namespace fs = std::filesystem;

namespace {

class PosixLockTest : public ::testing::Test {
 protected:
  ScratchFolder folder_{"posix_lock_test_"};
  fs::path file_ = folder_.path() / "clocksaver.in1";
  std::string error_;
};

TEST_F(PosixLockTest, HeldFileIsEmptyBlocksASecondCopyAndGoesOnRelease) {
  WriteBytes(file_, "left by a copy that died");
  os::Lock first, second;
  ASSERT_EQ(first.Acquire(file_.string(), error_), os::LockResult::Acquired) << error_;
  EXPECT_EQ(fs::file_size(file_), 0u);
  EXPECT_STREQ(os::Lock::HeldPath(), file_.c_str());
  EXPECT_EQ(second.Acquire(file_.string(), error_), os::LockResult::Busy);
  EXPECT_TRUE(first.Release(error_)) << error_;
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_EQ(os::Lock::HeldPath(), nullptr);
  // Free again for the next copy.
  EXPECT_EQ(second.Acquire(file_.string(), error_), os::LockResult::Acquired) << error_;
  EXPECT_TRUE(second.Release(error_)) << error_;
}

TEST_F(PosixLockTest, ALockGoneWithItsObjectLeavesNoFile) {
  {
    os::Lock lock;
    ASSERT_EQ(lock.Acquire(file_.string(), error_), os::LockResult::Acquired) << error_;
  }
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(PosixLockTest, AFolderOfThatNameOrAMissingFolderFailsWithTheSystemsReason) {
  os::Lock lock;
  fs::create_directory(file_);
  EXPECT_EQ(lock.Acquire(file_.string(), error_), os::LockResult::Failed);
  EXPECT_FALSE(error_.empty());
  error_.clear();
  EXPECT_EQ(lock.Acquire((folder_.path() / "no" / "clocksaver.in1").string(), error_),
            os::LockResult::Failed);
  EXPECT_FALSE(error_.empty());
  EXPECT_TRUE(lock.Release(error_));  // nothing held, nothing to do
}

// Something else at the lock's name is refused and left as it was: the
// lock empties its file and removes it at the end, which must never reach a
// link's target, and opening a FIFO must not wait for a writer.
TEST_F(PosixLockTest, StrangersAtTheNameAreRefusedAndLeftAsTheyAre) {
  const fs::path target = folder_.path() / "victim.txt";
  struct Case {
    const char* name;
    void (*make)(const fs::path& target, const fs::path& name);
    const char* reason;
  } cases[] = {
      {"symbolic link", [](const fs::path& t, const fs::path& n) { fs::create_symlink(t, n); },
       "symbolic link"},
      {"hard link", [](const fs::path& t, const fs::path& n) { fs::create_hard_link(t, n); },
       "other names"},
      {"FIFO", [](const fs::path&, const fs::path& n) { ASSERT_EQ(::mkfifo(n.c_str(), 0600), 0); },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    WriteBytes(target, "precious data");
    c.make(target, file_);
    os::Lock lock;
    EXPECT_EQ(lock.Acquire(file_.string(), error_), os::LockResult::Failed) << c.name;
    EXPECT_NE(error_.find(c.reason), std::string::npos) << c.name << ": " << error_;
    EXPECT_TRUE(lock.Release(error_));
    EXPECT_EQ(ReadBytes(target), "precious data") << c.name;
    EXPECT_TRUE(fs::exists(fs::symlink_status(file_))) << c.name;
    fs::remove(file_);
  }
}

// The lock of a preview gives way: the copy that asks ends the preview's
// process and finds the lock free; a lock that does not give way is left
// to its holder. The holder is a child process, as a preview would be.
class GiveWayTest : public ::testing::TestWithParam<bool> {
 protected:
  // A child that takes the lock, says so, lets go of it when asked and
  // waits to be ended.
  pid_t StartHolder(bool givesWay) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      sigset_t asked;
      sigemptyset(&asked);
      sigaddset(&asked, kGiveWaySignal);
      ::sigprocmask(SIG_BLOCK, &asked, nullptr);
      os::Lock lock;
      std::string error;
      const char ok = lock.Acquire(path_, error) == os::LockResult::Acquired ? '1' : '0';
      if (ok == '1' && givesWay) lock.GiveWay();
      if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
      int s = 0;
      ::sigwait(&asked, &s);
      lock.Release(error);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = '0';
    if (::read(ready[0], &ok, 1) != 1 || ok != '1') ADD_FAILURE() << "the holder has no lock";
    ::close(ready[0]);
    return pid;
  }

  ScratchFolder folder_{"posix_lock_test_"};
  std::string path_ = (folder_.path() / "saver.in1").string();
};

TEST_P(GiveWayTest, OnlyAPreviewLetsGo) {
  const bool givesWay = GetParam();
  const pid_t holder = StartHolder(givesWay);
  ASSERT_GT(holder, 0);
  os::Lock mine;
  std::string error;
  ASSERT_EQ(mine.Acquire(path_, error), os::LockResult::Busy);

  EXPECT_EQ(os::Lock::AskGivingWayHolder(path_), givesWay);
  EXPECT_EQ(::waitpid(holder, nullptr, WNOHANG), 0) << "the holder was ended";
  if (givesWay) {
    EXPECT_EQ(mine.Acquire(path_, error), os::LockResult::Acquired) << error;
    EXPECT_TRUE(mine.Release(error)) << error;
  } else {
    EXPECT_EQ(mine.Acquire(path_, error), os::LockResult::Busy);
  }
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Holders, GiveWayTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Preview" : "NoPreview"; });

TEST(GiveWay, NoFileNoHolder) {
  EXPECT_FALSE(os::Lock::AskGivingWayHolder("/nonexistent/saver.in1"));
}

}  // namespace
