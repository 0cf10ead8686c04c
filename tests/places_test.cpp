/*
 * Checks which paths are chosen for the lock and the settings file, given the executable's path,
 * the environment and what is on disk. Each table row gives one such situation and the expected
 * result. SetUp builds the folders in a scratch folder first, because the choice depends on what
 * exists and is writable there; the test then asks FilePlacesFor for the paths, compares them, and
 * lets MakeFolders create the folders they need.
 */
#include "places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "file_bytes.h"

namespace fs = std::filesystem;

namespace {

// "@" in a case stands for the scratch folder.
struct PlaceCase {
  const char* name;
  bool folderServes;    // the executable's folder is writable
  bool settingsBeside;  // a settings file lies beside the executable
  // A name missing here counts as unset, which is not the same as one present with an empty value.
  std::map<std::string, std::string> environment;
  const char* lock;
  const char* settings;
  // The folders MakeFolders has to provide, in the expected order; empty when both files stay
  // beside the executable.
  std::vector<std::string> folders;
};

#ifdef _WIN32
// Joins with its neighbours as string literals: "@" S "appdata" becomes "@\appdata" here.
#define S "\\"
#else
#define S "/"
#endif

// The two files are placed independently. In StoredSettingsStillFoundBeside the executable's
// folder is read-only but holds a settings file, so the settings stay at @/bin/saver.in1.ini while
// the lock moves to @/run/clocksaver, the one folder then needed.
const PlaceCase kCases[] = {
    {"WritableFolderKeepsBoth", true, false,
     {{"XDG_CONFIG_HOME", "@/cfg"}, {"XDG_RUNTIME_DIR", "@/run"}, {"APPDATA", "@" S "appdata"}},
     "@/bin/saver.in1", "@/bin/saver.in1.ini", {}},
    {"WritableFolderKeepsAStoredFile", true, true, {{"APPDATA", "@" S "appdata"}},
     "@/bin/saver.in1", "@/bin/saver.in1.ini", {}},
#ifdef _WIN32
    {"AppData", false, false, {{"APPDATA", "@" S "appdata"}},
     "@" S "appdata" S "clocksaver" S "saver.in1", "@" S "appdata" S "clocksaver" S "saver.in1.ini",
     {"@" S "appdata" S "clocksaver"}},
    {"NoAppDataLeavesThemBeside", false, false, {}, "@/bin/saver.in1", "@/bin/saver.in1.ini", {}},
#else
    {"BothXdgFolders", false, false,
     {{"XDG_CONFIG_HOME", "@/cfg"}, {"XDG_RUNTIME_DIR", "@/run"}, {"HOME", "@/home"}},
     "@/run/clocksaver/saver.in1", "@/cfg/clocksaver/saver.in1.ini",
     {"@/cfg/clocksaver", "@/run/clocksaver"}},
    {"NoXdgVariables", false, false, {{"HOME", "@/home"}},
     "@/home/.config/clocksaver/saver.in1", "@/home/.config/clocksaver/saver.in1.ini",
     {"@/home/.config/clocksaver"}},
    {"RuntimeFolderNotThere", false, false,
     {{"XDG_CONFIG_HOME", "@/cfg"}, {"XDG_RUNTIME_DIR", "@/nowhere"}, {"HOME", "@/home"}},
     "@/cfg/clocksaver/saver.in1", "@/cfg/clocksaver/saver.in1.ini", {"@/cfg/clocksaver"}},
    {"RelativeOrEmptyVariablesIgnored", false, false,
     {{"XDG_CONFIG_HOME", "cfg"}, {"XDG_RUNTIME_DIR", ""}, {"HOME", "@/home"}},
     "@/home/.config/clocksaver/saver.in1", "@/home/.config/clocksaver/saver.in1.ini",
     {"@/home/.config/clocksaver"}},
    {"ConfigFolderNotThereYet", false, false,
     {{"XDG_CONFIG_HOME", "@/new/deeper"}, {"HOME", "@/home"}},
     "@/new/deeper/clocksaver/saver.in1", "@/new/deeper/clocksaver/saver.in1.ini",
     {"@/new/deeper/clocksaver"}},
    {"StoredSettingsStillFoundBeside", false, true,
     {{"XDG_CONFIG_HOME", "@/cfg"}, {"XDG_RUNTIME_DIR", "@/run"}},
     "@/run/clocksaver/saver.in1", "@/bin/saver.in1.ini", {"@/run/clocksaver"}},
    {"StoredSettingsBesideLockInConfig", false, true, {{"XDG_CONFIG_HOME", "@/cfg"}},
     "@/cfg/clocksaver/saver.in1", "@/bin/saver.in1.ini", {"@/cfg/clocksaver"}},
#endif
};

#undef S

// GoogleTest finds this by argument type and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

// The search starts again from the front after each replacement, so root itself must contain no
// "@".
std::string Expand(std::string text, const fs::path& root) {
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
    text.replace(at, 1, root.string());
  }
  return text;
}

class PlacesTest : public ::testing::TestWithParam<PlaceCase> {
 protected:
  void SetUp() override {
    const PlaceCase& c = GetParam();
    // Only "run" and "home" are made: "@/nowhere" stays absent, so that case's lock falls back to
    // the config folder, while "cfg" and "new/deeper" are left for MakeFolders.
    fs::create_directories(root_ / "run");
    fs::create_directories(root_ / "home");
    // Where a folder cannot be made read-only, one that is not there serves
    // neither.
#ifdef _WIN32
    if (c.folderServes || c.settingsBeside) fs::create_directories(root_ / "bin");
    if (!c.folderServes && c.settingsBeside) GTEST_SKIP() << "no read-only folders here";
#else
    fs::create_directories(root_ / "bin");
#endif
    if (c.settingsBeside) {
      // Written before the folder loses its write permission below, since a new file could not
      // normally be created there afterwards.
      WriteBytes(root_ / "bin" / "saver.in1.ini", "stored\r\n0\r\n-1\r\n");
      fs::permissions(root_ / "bin" / "saver.in1.ini", fs::perms::owner_read);
    }
    // By its mark, which holds for root as well.
    if (!c.folderServes && fs::exists(root_ / "bin")) {
      // Read and execute stay, so that a settings file inside can still be found.
      fs::permissions(root_ / "bin", fs::perms::owner_read | fs::perms::owner_exec);
    }
  }

  // The returned function reads this fixture at each lookup and must not outlive it.
  Environment Env() const {
    return [this](const char* name) -> std::optional<std::string> {
      const auto& env = GetParam().environment;
      const auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return Expand(it->second, root_);
    };
  }
  std::string At(const char* text) const { return fs::path(Expand(text, root_)).make_preferred().string(); }

  ScratchFolder folder_{"places_test_"};
  // Initialized from folder_, which therefore has to be declared first.
  fs::path root_ = folder_.path();
};

TEST_P(PlacesTest, ChoosesTheFolders) {
  const PlaceCase& c = GetParam();
  const FilePlaces places = FilePlacesFor((root_ / "bin" / "saver").string(), Env());
  EXPECT_EQ(fs::path(places.lock).make_preferred().string(), At(c.lock));
  EXPECT_EQ(fs::path(places.settings).make_preferred().string(), At(c.settings));
  std::vector<std::string> folders;
  // Not passed through make_preferred as the two paths are, so spelling and order must match
  // exactly.
  for (const auto& f : c.folders) folders.push_back(Expand(f, root_));
  EXPECT_EQ(places.folders, folders);

  std::string error;
  ASSERT_TRUE(MakeFolders(places, error)) << error;
  for (const auto& f : folders) {
    EXPECT_TRUE(fs::is_directory(f)) << f;
#ifndef _WIN32
    // Exactly 0700: access for group or others fails the test as well.
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_all) << f;
#endif
  }
  EXPECT_FALSE(fs::exists(root_ / "bin" / "saver.in1")) << "nothing is made beside the program";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
