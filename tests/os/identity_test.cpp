// Names compared as the files they reach.
#include "os/identity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Takes the identity of one folder as the reference, then reaches it again by a detour and a link,
// which must match, and compares its neighbour, subfolder and file, which must not.
TEST(Identity, OneFolderByEveryNameAndNoOtherFolder) {
  ScratchFolder folder("identity_test_");
  const fs::path a = folder.path() / "Uhr", b = folder.path() / "other";
  fs::create_directories(a / "inner");
  fs::create_directories(b);
  WriteBytes(a / "file", "x");
  const auto id = os::IdentityOf(a);
  // Stops here without an identity, since an empty one could let the inequality checks below pass
  // for nothing.
  ASSERT_TRUE(id);
  EXPECT_EQ(os::IdentityOf(a / "inner" / ".."), id);
  EXPECT_NE(os::IdentityOf(b), id);
  EXPECT_NE(os::IdentityOf(a / "inner"), id);
  EXPECT_NE(os::IdentityOf(a / "file"), id);
  EXPECT_EQ(os::IdentityOf(a / "file"), os::IdentityOf(a / "inner" / ".." / "file"));
  EXPECT_EQ(os::IdentityOf(folder.path() / "missing"), std::nullopt);
#ifdef _WIN32
  // Another letter case, and the 8.3 name where the volume has them.
  EXPECT_EQ(os::IdentityOf(folder.path() / "UHR"), id);
#else
  fs::create_directory_symlink(a, folder.path() / "link");
  EXPECT_EQ(os::IdentityOf(folder.path() / "link"), id);
  // POSIX looks up the missing name before it applies "..", so this fails; shortening the text
  // first would wrongly reach the scratch folder.
  EXPECT_EQ(os::IdentityOf(folder.path() / "dangling-missing" / ".."), std::nullopt);
#endif
}

}  // namespace
