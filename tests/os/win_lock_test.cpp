// The lock on Windows: an empty file, held open while the saver runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "os/lock.h"
#include "os/win/wide.h"
#include "temp_folder.h"

TEST(Lock, HeldFileIsEmptyBlocksASecondCopyAndGoesOnRelease) {
  TempFolder folder;
  const std::string name = folder.Utf8(L"clocksaver.in1");
  os::Lock first, second;
  std::string error;
  ASSERT_EQ(first.Acquire(name, error), os::LockResult::Acquired) << error;
  const fs::path file = folder.path() / L"clocksaver.in1";
  EXPECT_TRUE(Exists(file));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 0u);
  EXPECT_EQ(second.Acquire(name, error), os::LockResult::Busy);
  EXPECT_TRUE(first.Release(error)) << error;
  EXPECT_FALSE(Exists(file));
  // Free again for the next copy.
  EXPECT_EQ(second.Acquire(name, error), os::LockResult::Acquired) << error;
  EXPECT_TRUE(second.Release(error));
}

TEST(Lock, AFileLeftBehindDoesNotBlock) {
  TempFolder folder;
  const fs::path file = folder.path() / L"clocksaver.in1";
  std::ofstream(file) << "left by a copy that died";
  os::Lock lock;
  std::string error;
  EXPECT_EQ(lock.Acquire(folder.Utf8(L"clocksaver.in1"), error), os::LockResult::Acquired);
  EXPECT_TRUE(lock.Release(error));
  EXPECT_FALSE(Exists(file));
}

TEST(Lock, AFolderOfThatNameOrAMissingFolderFailsWithTheSystemsReason) {
  TempFolder folder;
  fs::create_directory(folder.path() / L"clocksaver.in1");
  os::Lock lock;
  std::string error;
  EXPECT_EQ(lock.Acquire(folder.Utf8(L"clocksaver.in1"), error), os::LockResult::Failed);
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_EQ(lock.Acquire(folder.Utf8(L"no\\clocksaver.in1"), error), os::LockResult::Failed);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(lock.Release(error));  // nothing held, nothing to do
}

// Something else at the lock's name is refused and left as it was: the open
// that empties the lock and removes it at the end must never reach a link's
// target, nor remove the link.
enum class Stranger { SymbolicLink, HardLink };

class LockStrangerTest : public ::testing::TestWithParam<Stranger> {};

TEST_P(LockStrangerTest, IsRefusedAndLeftAsItIsWithItsTarget) {
  TempFolder folder;
  const fs::path target = folder.path() / L"victim.txt";
  std::ofstream(target, std::ios::binary) << "precious data";
  const fs::path name = folder.path() / L"clocksaver.in1";
  const bool made =
      GetParam() == Stranger::SymbolicLink
          ? CreateSymbolicLinkW(name.c_str(), target.c_str(),
                                SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0
          : CreateHardLinkW(name.c_str(), target.c_str(), nullptr) != 0;
  if (!made) GTEST_SKIP() << "cannot make the link here: " << win::SystemMessage(GetLastError());
  const DWORD attributes = GetFileAttributesW(name.c_str());
  // Wine 8 reports success and makes no link at all.
  if (attributes == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the system made no link";

  os::Lock lock;
  std::string error;
  EXPECT_EQ(lock.Acquire(folder.Utf8(L"clocksaver.in1"), error), os::LockResult::Failed);
  EXPECT_NE(error.find(GetParam() == Stranger::SymbolicLink ? "symbolic link" : "other names"),
            std::string::npos)
      << error;
  EXPECT_TRUE(lock.Release(error));
  EXPECT_EQ(ReadBytes(target), "precious data");
  EXPECT_EQ(GetFileAttributesW(name.c_str()), attributes);
}

INSTANTIATE_TEST_SUITE_P(Links, LockStrangerTest,
                         ::testing::Values(Stranger::SymbolicLink, Stranger::HardLink),
                         [](const auto& info) {
                           return info.param == Stranger::SymbolicLink ? "SymbolicLink" : "HardLink";
                         });
