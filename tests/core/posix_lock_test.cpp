// The lock of a preview gives way: the copy that asks ends the preview's
// process and finds the lock free; a lock that does not give way is left
// to its holder. The holder is a child process, as a preview would be.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "file_bytes.h"
#include "os/lock.h"

namespace {

class GiveWayTest : public ::testing::TestWithParam<bool> {
 protected:
  // A child that takes the lock, says so and waits to be ended.
  pid_t StartHolder(bool givesWay) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      os::Lock lock;
      std::string error;
      const char ok = lock.Acquire(path_, error) == os::LockResult::Acquired ? '1' : '0';
      if (ok == '1' && givesWay) lock.GiveWay();
      if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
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

TEST_P(GiveWayTest, OnlyAPreviewIsEnded) {
  const bool givesWay = GetParam();
  const pid_t holder = StartHolder(givesWay);
  ASSERT_GT(holder, 0);
  os::Lock mine;
  std::string error;
  ASSERT_EQ(mine.Acquire(path_, error), os::LockResult::Busy);

  EXPECT_EQ(os::Lock::EndGivingWayHolder(path_), givesWay);
  if (givesWay) {
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(mine.Acquire(path_, error), os::LockResult::Acquired) << error;
    EXPECT_TRUE(mine.Release(error)) << error;
  } else {
    EXPECT_EQ(::waitpid(holder, nullptr, WNOHANG), 0) << "a lock that does not give way was ended";
    EXPECT_EQ(mine.Acquire(path_, error), os::LockResult::Busy);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Holders, GiveWayTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Preview" : "NoPreview"; });

TEST(GiveWay, NoFileNoHolder) {
  EXPECT_FALSE(os::Lock::EndGivingWayHolder("/nonexistent/saver.in1"));
}

}  // namespace
