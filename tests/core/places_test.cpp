#include "places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "OpDate.h"
#include "file_bytes.h"
#include "os/lock.h"
#include "os/user_folders.h"
#include "program_values_guard.h"
#include "settings.h"

namespace fs = std::filesystem;

namespace {

// "@" in a case stands for the scratch folder. The executable is @/bin/saver
// unless a case names another. The account (what the system says of the
// user) has its home in @/pwhome and its runtime folder at @/sysrun, private,
// unless a case names another.
struct PlaceCase {
  const char* name;
  bool folderServes;    // the executable's folder is writable
  bool settingsBeside;  // a settings file lies beside the executable
  std::map<std::string, std::string> environment;
  const char* lock;
  const char* settings;
  const char* lockFolder;
  const char* settingsFolder;
  const char* starting = "";  // the starting values' file
  const char* executable = "@/bin/saver";
  bool installed = false;  // what an install puts with the program is there
  const char* runtime = "@/sysrun";
};

#ifdef _WIN32
// Joins the string literals on either side of it into one path. It is undefined after the table
// because a macro with so short a name would replace any later S.
#define S "\\"
#else
#define S "/"
#endif

const PlaceCase kCases[] = {
    {"WritableFolderKeepsBoth", true, false,
     {{"XDG_CONFIG_HOME", "@/cfg"}, {"XDG_RUNTIME_DIR", "@/run"}, {"APPDATA", "@" S "appdata"}},
     "@/bin/saver.in1", "@/bin/saver.in1.ini", "", ""},
    {"WritableFolderKeepsAStoredFile", true, true, {{"APPDATA", "@" S "appdata"}},
     "@/bin/saver.in1", "@/bin/saver.in1.ini", "", ""},
#ifdef _WIN32
    {"AppData", false, false, {{"APPDATA", "@" S "appdata"}},
     "@" S "appdata" S "clocksaver" S "saver.in1", "@" S "appdata" S "clocksaver" S "saver.in1.ini",
     "@" S "appdata" S "clocksaver", "@" S "appdata" S "clocksaver"},
    {"NoAppDataLeavesThemBeside", false, false, {}, "@/bin/saver.in1", "@/bin/saver.in1.ini", "", ""},
    // Writable, with a settings file there, but a folder of the system.
    {"ProgramFilesNeverKeepsThem", true, true,
     {{"APPDATA", "@" S "appdata"}, {"ProgramFiles", "@" S "BIN"}},
     "@" S "appdata" S "clocksaver" S "saver.in1", "@" S "appdata" S "clocksaver" S "saver.in1.ini",
     "@" S "appdata" S "clocksaver", "@" S "appdata" S "clocksaver", "@/bin/saver.in1.ini"},
    {"SystemRootNeverKeepsThem", true, false,
     {{"APPDATA", "@" S "appdata"}, {"SystemRoot", "@"}},
     "@" S "appdata" S "clocksaver" S "saver.in1", "@" S "appdata" S "clocksaver" S "saver.in1.ini",
     "@" S "appdata" S "clocksaver", "@" S "appdata" S "clocksaver", "@/bin/saver.in1.ini"},
    // Any folder with the installer's uninstaller beside the .scr, also
    // another user's install this user has no record of.
    {"InstalledFolderNeverKeepsThem", true, true, {{"APPDATA", "@" S "appdata"}},
     "@" S "appdata" S "clocksaver" S "saver.in1", "@" S "appdata" S "clocksaver" S "saver.in1.ini",
     "@" S "appdata" S "clocksaver", "@" S "appdata" S "clocksaver", "@/bin/saver.in1.ini",
     "@/bin/saver", true},
#else
    {"BothXdgFolders", false, false,
     {{"XDG_CONFIG_HOME", "@/cfg"}, {"XDG_RUNTIME_DIR", "@/run"}, {"HOME", "@/home"}},
     "@/sysrun/clocksaver/saver.in1", "@/cfg/clocksaver/saver.in1.ini", "@/sysrun/clocksaver",
     "@/cfg/clocksaver"},
    {"NoXdgVariables", false, false, {{"HOME", "@/home"}},
     "@/sysrun/clocksaver/saver.in1", "@/home/.config/clocksaver/saver.in1.ini",
     "@/sysrun/clocksaver", "@/home/.config/clocksaver"},
    // Without the system's runtime folder the lock is in HOME's config
    // folder, whatever XDG_RUNTIME_DIR and XDG_CONFIG_HOME say.
    {"NoSystemRuntimeFolder", false, false,
     {{"XDG_CONFIG_HOME", "@/cfg"}, {"XDG_RUNTIME_DIR", "@/run"}, {"HOME", "@/home"}},
     "@/home/.config/clocksaver/saver.in1", "@/cfg/clocksaver/saver.in1.ini",
     "@/home/.config/clocksaver", "@/cfg/clocksaver", "", "@/bin/saver", false, "@/nowhere"},
    {"SystemRuntimeFolderNotPrivate", false, false,
     {{"XDG_CONFIG_HOME", "@/cfg"}, {"HOME", "@/home"}},
     "@/home/.config/clocksaver/saver.in1", "@/cfg/clocksaver/saver.in1.ini",
     "@/home/.config/clocksaver", "@/cfg/clocksaver", "", "@/bin/saver", false, "@/openrun"},
    {"NoHomeVariable", false, false, {},
     "@/pwhome/.config/clocksaver/saver.in1", "@/pwhome/.config/clocksaver/saver.in1.ini",
     "@/pwhome/.config/clocksaver", "@/pwhome/.config/clocksaver", "", "@/bin/saver", false,
     "@/nowhere"},
    {"RelativeOrEmptyVariablesIgnored", false, false,
     {{"XDG_CONFIG_HOME", "cfg"}, {"XDG_RUNTIME_DIR", ""}, {"HOME", "home"}},
     "@/pwhome/.config/clocksaver/saver.in1", "@/pwhome/.config/clocksaver/saver.in1.ini",
     "@/pwhome/.config/clocksaver", "@/pwhome/.config/clocksaver", "", "@/bin/saver", false,
     "@/nowhere"},
    {"ConfigFolderNotThereYet", false, false,
     {{"XDG_CONFIG_HOME", "@/new/deeper"}, {"HOME", "@/new/home"}},
     "@/new/home/.config/clocksaver/saver.in1", "@/new/deeper/clocksaver/saver.in1.ini",
     "@/new/home/.config/clocksaver", "@/new/deeper/clocksaver", "", "@/bin/saver", false,
     "@/nowhere"},
    {"StoredSettingsStillFoundBeside", false, true,
     {{"XDG_CONFIG_HOME", "@/cfg"}, {"HOME", "@/home"}},
     "@/sysrun/clocksaver/saver.in1", "@/bin/saver.in1.ini", "@/sysrun/clocksaver", ""},
    {"StoredSettingsBesideLockInConfig", false, true,
     {{"XDG_CONFIG_HOME", "@/cfg"}, {"HOME", "@/home"}},
     "@/home/.config/clocksaver/saver.in1", "@/bin/saver.in1.ini", "@/home/.config/clocksaver", "",
     "", "@/bin/saver", false, "@/nowhere"},
    // Folders of the system, which root can write: the user's folders all
    // the same, and a settings file beside gives only the starting values.
    {"UsrBin", false, false,
     {{"XDG_CONFIG_HOME", "@/cfg"}, {"XDG_RUNTIME_DIR", "@/run"}, {"HOME", "@/home"}},
     "@/sysrun/clocksaver/saver.in1", "@/cfg/clocksaver/saver.in1.ini", "@/sysrun/clocksaver",
     "@/cfg/clocksaver", "/usr/bin/saver.in1.ini", "/usr/bin/saver"},
    {"OptWithoutRuntimeFolder", false, false, {{"HOME", "@/home"}},
     "@/home/.config/clocksaver/saver.in1", "@/home/.config/clocksaver/saver.in1.ini",
     "@/home/.config/clocksaver", "@/home/.config/clocksaver", "/opt/clocksaver/saver.in1.ini",
     "/opt/clocksaver/saver", false, "@/nowhere"},
    // cmake --install under any prefix, ~/.local among them: as the
    // package's copy, though the folder is the user's to write.
    {"InstalledUnderAPrefix", true, true, {{"HOME", "@/home"}},
     "@/sysrun/clocksaver/saver.in1", "@/home/.config/clocksaver/saver.in1.ini",
     "@/sysrun/clocksaver", "@/home/.config/clocksaver", "@/bin/saver.in1.ini", "@/bin/saver",
     true},
    // The system's folder reached through a link is still the system's.
    {"SystemFolderThroughALink", false, false, {{"HOME", "@/home"}},
     "@/sysrun/clocksaver/saver.in1", "@/home/.config/clocksaver/saver.in1.ini",
     "@/sysrun/clocksaver", "@/home/.config/clocksaver", "@/usrlink/bin/saver.in1.ini",
     "@/usrlink/bin/saver"},
#endif
};

#undef S

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

// Replaces each "@", so that "@/cfg" becomes the scratch folder's path followed by /cfg. The
// search starts again from the front after a replacement, so root itself must contain no "@".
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
    // A runtime folder serves only when it is private, as the system makes it.
    for (const char* run : {"run", "sysrun"}) {
      fs::create_directories(root_ / run);
      fs::permissions(root_ / run, fs::perms::owner_all);
    }
    fs::create_directories(root_ / "openrun");
    fs::permissions(root_ / "openrun", fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "pwhome");
#ifndef _WIN32
    fs::create_directory_symlink("/usr", root_ / "usrlink");
#endif
    // Where a folder cannot be made read-only, one that is not there serves
    // neither.
#ifdef _WIN32
    if (c.folderServes || c.settingsBeside) fs::create_directories(root_ / "bin");
    if (!c.folderServes && c.settingsBeside) GTEST_SKIP() << "no read-only folders here";
#else
    fs::create_directories(root_ / "bin");
#endif
    if (c.installed) {
      const fs::path mark = root_ / "bin" / os::kInstalledMark;
      fs::create_directories(mark.parent_path());
      WriteBytes(mark, "");
    }
    if (c.settingsBeside) {
      WriteBytes(root_ / "bin" / "saver.in1.ini", "stored\r\n0\r\n-1\r\n");
      fs::permissions(root_ / "bin" / "saver.in1.ini", fs::perms::owner_read);
    }
    // By its mark, which holds for root as well.
    if (!c.folderServes && fs::exists(root_ / "bin")) {
      fs::permissions(root_ / "bin", fs::perms::owner_read | fs::perms::owner_exec);
    }
  }

  Environment Env() const {
    return [this](const char* name) -> std::optional<std::string> {
      const auto& env = GetParam().environment;
      const auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return Expand(it->second, root_);
    };
  }
  os::Account Account() const {
#ifdef _WIN32
    return {};
#else
    return {At("@/pwhome"), At(GetParam().runtime)};
#endif
  }
  std::string At(const char* text) const { return fs::path(Expand(text, root_)).make_preferred().string(); }

  ScratchFolder folder_{"places_test_"};
  // Must stay declared after folder_, since members are initialised in the order of their
  // declaration.
  fs::path root_ = folder_.path();
};

TEST_P(PlacesTest, ChoosesTheFolders) {
  const PlaceCase& c = GetParam();
  const FilePlaces places = FilePlacesFor(At(c.executable), Env(), Account());
  const auto same = [this](const std::string& got, const char* want) {
    EXPECT_EQ(got.empty() ? got : fs::path(got).make_preferred().string(), *want ? At(want) : "");
  };
  same(places.lock, c.lock);
  same(places.settings, c.settings);
  same(places.startingSettings, c.starting);
  same(places.lockFolder, c.lockFolder);
  same(places.settingsFolder, c.settingsFolder);

  const bool lockFolderThere = !places.lockFolder.empty() && fs::exists(places.lockFolder);
  {
    LockFolders folders(places);
    std::string error;
    ASSERT_TRUE(folders.Make(error)) << error;
    if (!places.lockFolder.empty()) {
      EXPECT_TRUE(fs::is_directory(places.lockFolder));
#ifndef _WIN32
      EXPECT_EQ(fs::status(places.lockFolder).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    }
    if (!places.settingsFolder.empty() && places.settingsFolder != places.lockFolder) {
      EXPECT_FALSE(fs::exists(places.settingsFolder)) << "made before anything is saved";
    }
    EXPECT_FALSE(fs::exists(root_ / "bin" / "saver.in1")) << "nothing is made beside the program";
  }
  if (!places.lockFolder.empty() && !lockFolderThere) {
    EXPECT_FALSE(fs::exists(places.lockFolder)) << "made for the lock and left empty";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// What the session passes and what a host such as mate-screensaver passes
// (neither XDG_RUNTIME_DIR nor XDG_CONFIG_HOME): the same lock for both,
// with and without the system's runtime folder.
TEST(LockPlaceTest, SameWhateverTheHostPasses) {
  ScratchFolder folder("lock_place_test_");
  const fs::path root = folder.path();
  fs::create_directories(root / "sysrun");
  fs::permissions(root / "sysrun", fs::perms::owner_all);
  const std::map<std::string, std::string> session = {
      {"HOME", (root / "home").string()},
      {"XDG_CONFIG_HOME", (root / "cfg").string()},
      {"XDG_RUNTIME_DIR", (root / "run").string()}};
  for (const char* runtime : {"sysrun", "nowhere"}) {
    const os::Account account{(root / "pwhome").string(), (root / runtime).string()};
    std::optional<std::string> first;
    for (const auto& dropped : {"", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_*"}) {
      const Environment env = [&](const char* name) -> std::optional<std::string> {
        const std::string_view gone = dropped;
        if (gone == name || (gone == "XDG_*" && std::string_view(name).starts_with("XDG_"))) {
          return std::nullopt;
        }
        const auto it = session.find(name);
        if (it == session.end()) return std::nullopt;
        return it->second;
      };
      const std::string lock = FilePlacesFor("/usr/bin/clocksaver", env, account).lock;
      if (!first) first = lock;
      EXPECT_EQ(lock, *first) << runtime << ", without " << dropped;
    }
  }
}
#endif

// The lock's folder goes with the last start that made it, unless
// something else is in it by then; one that was there stays.
TEST(LockFoldersTest, RemovedOnlyWhenMadeAndEmpty) {
  ScratchFolder folder("lock_folders_test_");
  const fs::path made = folder.path() / "made" / "clocksaver", there = folder.path() / "there";
  fs::create_directories(there);
  for (const auto& [lockFolder, settingsSaved, stays] :
       {std::tuple{made, false, false}, std::tuple{made, true, true},
        std::tuple{there, false, true}}) {
    FilePlaces places;
    places.lockFolder = lockFolder.string();
    places.lock = (lockFolder / "saver.in1").string();
    {
      LockFolders folders(places);
      std::string error;
      ASSERT_TRUE(folders.Make(error)) << error;
      os::Lock lock;
      // A copy that ended meanwhile took the folder away: made again.
      if (lockFolder == made) fs::remove_all(folder.path() / "made");
      ASSERT_EQ(folders.Acquire(lock, error), os::LockResult::Acquired) << error;
      if (settingsSaved) WriteBytes(lockFolder / "saver.in1.ini", "");
      ASSERT_TRUE(lock.Release(error)) << error;
    }
    EXPECT_EQ(fs::exists(lockFolder), stays)
        << lockFolder << (settingsSaved ? " with settings" : "");
    if (lockFolder == made && !stays) {
      EXPECT_FALSE(fs::exists(folder.path() / "made"));
    }
    fs::remove_all(folder.path() / "made");
  }
}

// The user's own settings file comes first; the one beside a program in a
// folder of the system gives the starting values only while the user has
// none, and a save goes to the user's file.
struct StartingCase {
  const char* name;
  // An empty file still counts as the user's own, so OwnFileEmpty expects an empty caption and
  // offset 0, not ADMIN and 5.
  const char* own;  // the user's file: its bytes, or nullptr for none
  const char* caption;
  std::int32_t local;
};

void PrintTo(const StartingCase& c, std::ostream* os) { *os << c.name; }

class StartingTest : public ::testing::TestWithParam<StartingCase> {
 protected:
  ProgramValuesGuard kept_;
  ScratchFolder folder_{"starting_test_"};
};

TEST_P(StartingTest, OwnFileFirst) {
  const StartingCase& c = GetParam();
  const fs::path own = folder_.path() / "own.ini", starting = folder_.path() / "starting.ini";
  WriteBytes(starting, "ADMIN\r\n5\r\n-5\r\n");
  if (c.own) WriteBytes(own, c.own);
  settingsFileName = own.string();
  startingSettingsFileName = starting.string();

  // Differs from the caption each case expects, so a caption that LoadSettings leaves alone fails
  // the check.
  std::string caption = "QZ0TRX";
  LoadSettings(caption);
  EXPECT_EQ(caption, c.caption);
  EXPECT_EQ(localOffset, c.local);

  // Replaces the whole of the user's file, or creates it in NoOwnFile, with each value on a line
  // ending in CR LF.
  ASSERT_TRUE(SaveSettings("MINE", "1", "2"));
  EXPECT_EQ(ReadBytes(own), "MINE\r\n1\r\n2\r\n");
  EXPECT_EQ(ReadBytes(starting), "ADMIN\r\n5\r\n-5\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, StartingTest,
                         ::testing::Values(StartingCase{"NoOwnFile", nullptr, "ADMIN", 5},
                                           StartingCase{"OwnFile", "Own\r\n2\r\n", "Own", 2},
                                           StartingCase{"OwnFileEmpty", "", "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Folders of the system by their names alone, none of which need be there.
TEST(SystemFolderTest, ByName) {
#ifdef _WIN32
  // One value ends in a separator and still has to match. The relative one must match nothing,
  // hence false for relative\x below.
  const std::map<std::string, std::string> env = {
      {"SystemRoot", "C:\\WINDOWS"}, {"ProgramFiles", "C:\\Program Files"},
      {"ProgramFiles(x86)", "C:\\Program Files (x86)\\"}, {"ProgramW6432", "relative"},
      {"LOCALAPPDATA", "C:\\Users\\me\\AppData\\Local"}};
  // Case and the kind of slash do not matter, but whole path components do: Program Files itself
  // counts, Program Filesx does not. C:\Windows\..\Users\me is judged as C:\Users\me. Under
  // LOCALAPPDATA, Programs counts and its neighbours do not.
  const std::pair<const char*, bool> cases[] = {
      {"C:\\Windows\\System32", true},          {"c:/windows/system32/", true},
      {"C:\\Program Files\\clocksaver", true},  {"C:\\Program Files (x86)\\x\\", true},
      {"C:\\Program Files", true},                {"C:\\Program Filesx\\clocksaver", false},
      {"C:\\Users\\me\\clocksaver", false},     {"D:\\Windows", false},
      {"C:\\Windows\\..\\Users\\me", false},   {"relative\\x", false},
      {"Program Files\\x", false},
      {"C:\\Users\\me\\AppData\\Local\\Programs\\clocksaver", true},
      {"C:\\Users\\me\\AppData\\Local\\Programsx", false},
      {"C:\\Users\\me\\AppData\\Local\\clocksaver", false},
  };
#else
  // Both variables name /home, yet the cases under /home expect false: outside Windows they carry
  // no weight.
  const std::map<std::string, std::string> env = {{"SystemRoot", "/home"}, {"ProgramFiles", "/home"}};
  // Whole components are matched from the root: /usr counts, but /usrlocal, /tmp/opt and the
  // relative usr/bin do not. Steps upward are worked out first, so /usr/bin/../../home/u is judged
  // as /home/u.
  const std::pair<const char*, bool> cases[] = {
      {"/usr/bin/", true},       {"/usr/local/bin", true},    {"/usr", true},
      {"/opt/clocksaver", true}, {"/bin", true},              {"/sbin/", true},
      {"/lib64/x", true},        {"/libx32", true},           {"/usr/bin/../../home/u", false},
      {"/usrlocal/bin", false},  {"/library/bin", false},     {"/home/u/usr/bin", false},
      {"/tmp/opt", false},       {"usr/bin", false},          {"/home/u/.local/bin", false},
  };
#endif
  const Environment environment = [&env](const char* name) -> std::optional<std::string> {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  for (const auto& [folder, system] : cases) {
    EXPECT_EQ(InSystemFolder(folder, environment), system) << folder;
  }
}

}  // namespace
