#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "entry.h"
#include "fake_platform.h"
#include "file_bytes.h"
#include "hauptw.h"
#include "lockname.h"
#include "os/user_folders.h"
#include "run_mode.h"
#include "settings.h"
#include "usage.h"

namespace {

bool Logged(const FakePlatform& p, const std::string& line) {
  return std::find(p.log.begin(), p.log.end(), line) != p.log.end();
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value.c_str());
  }
  ~ScopedEnvironment() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_, value ? value : "");
#else
    if (value) setenv(name_, value, 1); else unsetenv(name_);
#endif
  }
  const char* name_;
  std::optional<std::string> old_;
};

// The program in a folder of its own, which it may write to.
class EntryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    lockFileName.clear();
    settingsFileName.clear();
    startingSettingsFileName.clear();
  }
  FakePlatform Fake() const {
    FakePlatform p;
    p.executable = exe_;
    return p;
  }
  std::string Acquired() const { return "acquire " + lock_; }
  std::string EndPreview() const { return "end preview " + lock_; }

  ScratchFolder folder_{"entry_test_"};
  std::string exe_ = (folder_.path() / "saver").string();
  std::string lock_ = exe_ + ".in1";
};

TEST(LockName, LastDotOfTheFileNameOnly) {
  struct { const char* exe; const char* lock; } cases[] = {
      {"C:\\WINDOWS\\SAVER.SCR", "C:\\WINDOWS\\SAVER.in1"},
      {"C:\\Clocks\\world.clock.scr", "C:\\Clocks\\world.clock.in1"},
      {"C:\\Tools\\clock.", "C:\\Tools\\clock.in1"},
      {"C:\\My.Tools\\clock", "C:\\My.Tools\\clock.in1"},
      {"C:\\Tools\\clock", "C:\\Tools\\clock.in1"},
      {"/opt/My.Tools/clock", "/opt/My.Tools/clock.in1"},
      {"/usr/local/bin/clocksaver", "/usr/local/bin/clocksaver.in1"},
      {"/home/u/.local/bin/clocksaver", "/home/u/.local/bin/clocksaver.in1"},
      {"/home/u/.hidden", "/home/u/.in1"},
      {"clock", "clock.in1"},
      {"", ".in1"},
  };
  for (const auto& c : cases) EXPECT_EQ(LockFileNameFor(c.exe), c.lock) << c.exe;
}

TEST(RunMode, OnlyTheFirstArgumentChoosesTheMode) {
  struct { const char* arg; RunMode mode; } cases[] = {
      {"/s", RunMode::Display},  {"/S", RunMode::Display}, {"/s:1", RunMode::None},
      {"/Sx", RunMode::None},    {"S", RunMode::None},     {"/c", RunMode::Config},
      {"/C", RunMode::Config},   {"/c:42", RunMode::Config}, {"/Config", RunMode::Config},
      {"/", RunMode::None},      {"-c", RunMode::None},    {"c", RunMode::None},
      {"/p", RunMode::None},     {"/a", RunMode::None},    {"", RunMode::None},
      {"/\xe7", RunMode::None},  // only ASCII letters fold
  };
  for (const auto& c : cases) EXPECT_EQ(ModeFor(c.arg), c.mode) << c.arg;
}

TEST(RunMode, HelpAndVersionOnlyWhenSpelledExactly) {
  struct { const char* arg; RunMode mode; } cases[] = {
      {"--help", RunMode::Help},    {"--version", RunMode::Version}, {"--HELP", RunMode::None},
      {"-h", RunMode::None},        {"--help=x", RunMode::None},     {"-help", RunMode::None},
      {"--versio", RunMode::None},  {"help", RunMode::None},
  };
  for (const auto& c : cases) EXPECT_EQ(ModeFor(c.arg), c.mode) << c.arg;
}

TEST_F(EntryTest, ArgumentsThatNameNoModeTakeAndGiveBackTheLock) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"/p"}, {"/a"}, {"x", "/S"}, {"/S:1"}}) {
    FakePlatform p = Fake();
    EXPECT_EQ(RunProgram(p, args), 0);
    EXPECT_EQ(p.log, (std::vector<std::string>{Acquired(), "release"}));
    EXPECT_TRUE(p.errors.empty());
  }
}

TEST_F(EntryTest, DisplayModeRunsTheFormBetweenLockAndRelease) {
  FakePlatform p = Fake();
  EXPECT_EQ(RunProgram(p, {"/s"}), 0);
  ASSERT_GE(p.log.size(), 4u);
  EXPECT_EQ(p.log.front(), Acquired());
  EXPECT_EQ(p.log[1], "display window, timer 300");
  EXPECT_TRUE(Logged(p, "run"));
  EXPECT_EQ(p.log.back(), "release");
  EXPECT_EQ(lockFileName, lock_);
  EXPECT_EQ(SettingsFileName(), lock_ + ".ini");
}

TEST_F(EntryTest, ConfigModeOpensTheSettings) {
  FakePlatform p = Fake();
  EXPECT_EQ(RunProgram(p, {"/c:1234"}), 0);
  EXPECT_TRUE(Logged(p, "dialog Bildschirmschoner-Einstellungen"));
  EXPECT_FALSE(Logged(p, "display window, timer 300"));
  EXPECT_EQ(p.log.back(), "release");
}

TEST_F(EntryTest, BusyLockEndsQuietlyWithoutAWindow) {
  for (const char* arg : {"/S", "/C"}) {
    FakePlatform p = Fake();
    p.lockResult = plat::LockResult::Busy;
    EXPECT_EQ(RunProgram(p, {arg}), 0);
    EXPECT_EQ(p.log, (std::vector<std::string>{Acquired()})) << arg;
    EXPECT_TRUE(p.errors.empty());
  }
}

// A preview in a settings window that holds the lock gives way to a
// display in a host's window, which then takes the lock and runs; a copy
// in a window of its own and the dialog never end one.
TEST_F(EntryTest, APreviewHoldingTheLockGivesWayToTheDisplay) {
  struct {
    const char* arg;
    bool hostWindow;
    std::vector<std::string> log;
  } cases[] = {
      {"/S", true, {"on primary?", Acquired(), EndPreview(), Acquired(), "run", "release"}},
      {"/S", false, {Acquired()}},
      {"/C", true, {Acquired()}},
  };
  for (const auto& c : cases) {
    FakePlatform p = Fake();
    p.lockResult = plat::LockResult::Busy;
    p.previewEnds = true;
    p.hostWindow = c.hostWindow;
    EXPECT_EQ(RunProgram(p, {c.arg}), 0) << c.arg;
    // The lock, the preview and the run; not what the display drew.
    std::vector<std::string> log;
    std::copy_if(p.log.begin(), p.log.end(), std::back_inserter(log), [](const std::string& line) {
      return line.rfind("acquire", 0) == 0 || line.rfind("end preview", 0) == 0 ||
             line == "on primary?" || line == "run" || line == "release";
    });
    EXPECT_EQ(log, c.log) << c.arg << " " << c.hostWindow;
    EXPECT_TRUE(p.errors.empty());
  }
}

// Under a host that gives every monitor a window, a second display keeps
// its window black until it is ended, touching no lock; everything else that
// finds the lock taken still ends at once.
TEST_F(EntryTest, BusyLockInAHostWindowCoversItUntilEnded) {
  struct {
    const char* arg;
    bool hostWindow;
    int coverExitCode;
    std::vector<std::string> log;
    int exitCode;
  } cases[] = {
      {"/S", true, 0, {"on primary?", Acquired(), EndPreview(), "cover host window"}, 0},
      {"/s", true, 1, {"on primary?", Acquired(), EndPreview(), "cover host window"}, 1},
      {"/S", false, 0, {Acquired()}, 0},
      {"/C", true, 0, {Acquired()}, 0},
      {"/p", true, 0, {Acquired()}, 0},
  };
  for (const auto& c : cases) {
    FakePlatform p = Fake();
    p.lockResult = plat::LockResult::Busy;
    p.hostWindow = c.hostWindow;
    p.coverExitCode = c.coverExitCode;
    EXPECT_EQ(RunProgram(p, {c.arg}), c.exitCode) << c.arg << " " << c.hostWindow;
    EXPECT_EQ(p.log, c.log) << c.arg << " " << c.hostWindow;
    EXPECT_TRUE(p.errors.empty());
  }
}

TEST_F(EntryTest, AHostWindowOnThePrimaryMonitorChangesNothingWhileTheLockIsFree) {
  FakePlatform p = Fake();
  p.hostWindow = true;
  EXPECT_EQ(RunProgram(p, {"/S"}), 0);
  EXPECT_EQ(p.log[1], Acquired());
  EXPECT_EQ(p.log[2], "display window, timer 300");
  EXPECT_FALSE(Logged(p, "cover host window"));
  EXPECT_EQ(p.log.back(), "release");
}

// The clocks belong on the primary monitor: a display handed a window on
// another one keeps it black without trying the lock, however it stands.
TEST_F(EntryTest, AHostWindowOnAnotherMonitorIsCoveredWithoutTheLock) {
  for (const auto lock : {plat::LockResult::Acquired, plat::LockResult::Busy,
                          plat::LockResult::Failed}) {
    FakePlatform p = Fake();
    p.hostWindow = true;
    p.onPrimary = false;
    p.lockResult = lock;
    p.coverExitCode = 3;
    EXPECT_EQ(RunProgram(p, {"/S"}), 3);
    EXPECT_EQ(p.log, (std::vector<std::string>{"on primary?", "cover host window"}));
    EXPECT_TRUE(p.errors.empty());
  }
}

TEST_F(EntryTest, LockErrorsAreReportedWithExitCodeOne) {
  FakePlatform failed = Fake();
  failed.lockResult = plat::LockResult::Failed;
  EXPECT_EQ(RunProgram(failed, {"/S"}), 1);
  EXPECT_EQ(failed.log, (std::vector<std::string>{Acquired()}));
  ASSERT_EQ(failed.errors.size(), 1u);
  EXPECT_EQ(failed.errors[0], "cannot create lock file " + lock_ + ": Permission denied");

  FakePlatform unreleased = Fake();
  unreleased.releaseOk = false;
  EXPECT_EQ(RunProgram(unreleased, {}), 1);
  ASSERT_EQ(unreleased.errors.size(), 1u);
  EXPECT_NE(unreleased.errors[0].find("cannot remove lock file " + lock_),
            std::string::npos);
}

TEST_F(EntryTest, HelpAndVersionPrintAndTakeNoLock) {
  FakePlatform version = Fake();
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunProgram(version, {"--version", "/S"}), 0);
  const std::string versionText = testing::internal::GetCapturedStdout();
  EXPECT_EQ(versionText.rfind("clocksaver ", 0), 0u) << versionText;
  EXPECT_EQ(versionText.back(), '\n');

  FakePlatform help = Fake();
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunProgram(help, {"--help"}), 0);
  const std::string helpText = testing::internal::GetCapturedStdout();
  EXPECT_EQ(helpText.rfind(versionText.substr(0, versionText.size() - 1) + ":", 0), 0u);
  for (const std::string& part :
       {std::string("saver /S"), std::string("saver /C"), "settings  " + lock_ + ".ini\n",
        "lock      " + lock_, std::string("A second copy started\nwhile one runs ends at once"),
        std::string("handed it\na window: then it keeps the host's window black and waits"),
        std::string("Exit code 0 on every normal end"),
        std::string("1 when the lock or its folder cannot be\nmade or removed"),
        std::string("or when there is no display or the display is lost")}) {
    EXPECT_NE(helpText.find(part), std::string::npos) << part << " in\n" << helpText;
  }

  for (const FakePlatform* p : {&version, &help}) {
    EXPECT_TRUE(p->log.empty());
    EXPECT_TRUE(p->errors.empty());
  }
  EXPECT_TRUE(lockFileName.empty());
}

// The starting values' file is named while it gives them: it is there, and
// the user's own file is not.
TEST_F(EntryTest, HelpNamesTheStartingFileWhileItCounts) {
  const std::string own = (folder_.path() / "own.ini").string();
  const std::string starting = (folder_.path() / "starting.ini").string();
  const std::string line = "  starting  " + starting + " (read while there is no settings file)\n";
  struct {
    bool ownThere, startingThere, startingNamed, shown;
  } cases[] = {
      {false, true, true, true},
      {true, true, true, false},
      {false, false, true, false},
      {false, true, false, false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(own);
    std::filesystem::remove(starting);
    if (c.ownThere) WriteBytes(own, "");
    if (c.startingThere) WriteBytes(starting, "");
    FilePlaces places{lock_, own, c.startingNamed ? starting : "", "", ""};
    const std::string text = UsageText(exe_, places);
    EXPECT_EQ(text.find(line) != std::string::npos, c.shown)
        << c.ownThere << c.startingThere << c.startingNamed << "\n" << text;
  }
}

// An executable whose folder cannot serve (here: it is not there) keeps its
// lock and settings in the user's folders: the lock's is made at the start,
// the settings' only when the settings are saved.
TEST_F(EntryTest, AFolderThatCannotServeSendsTheFilesToTheUsersFolders) {
  const std::filesystem::path user = folder_.path() / "user";
#ifdef _WIN32
  ScopedEnvironment appData("APPDATA", user.string());
  const std::filesystem::path settingsFolder = user / "clocksaver", lockFolder = settingsFolder;
#else
  if (os::RuntimeFolder([](const char*) { return std::nullopt; })) {
    GTEST_SKIP() << "this user has a runtime folder of the system's";
  }
  std::filesystem::create_directories(user / "run");
  std::filesystem::permissions(user / "run", std::filesystem::perms::owner_all);
  ScopedEnvironment config("XDG_CONFIG_HOME", (user / "config").string());
  ScopedEnvironment runtime("XDG_RUNTIME_DIR", (user / "run").string());
  const std::filesystem::path settingsFolder = user / "config" / "clocksaver";
  const std::filesystem::path lockFolder = user / "run" / "clocksaver";
#endif
  FakePlatform p = Fake();
  p.executable = (folder_.path() / "gone" / "saver").string();
  EXPECT_EQ(RunProgram(p, {"/C"}), 0);
  EXPECT_EQ(p.log.front(), "acquire " + (lockFolder / "saver.in1").string());
  EXPECT_EQ(SettingsFileName(), (settingsFolder / "saver.in1.ini").string());
  EXPECT_TRUE(std::filesystem::is_directory(lockFolder));
  EXPECT_TRUE(p.errors.empty());
#ifndef _WIN32
  EXPECT_FALSE(std::filesystem::exists(settingsFolder)) << "made with nothing in it";
#endif
  std::string reason;
  ASSERT_TRUE(SaveSettings("QZ0TRX", "0", "0", &reason)) << reason;
  EXPECT_TRUE(std::filesystem::is_regular_file(settingsFolder / "saver.in1.ini"));
}

TEST_F(EntryTest, AUserFolderThatCannotBeMadeIsReportedWithExitCodeOne) {
  const std::filesystem::path blocker = folder_.path() / "file";
  WriteBytes(blocker, "");
#ifdef _WIN32
  ScopedEnvironment appData("APPDATA", blocker.string());
#else
  ScopedEnvironment config("XDG_CONFIG_HOME", blocker.string());
  ScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
#endif
  FakePlatform p = Fake();
  p.executable = (folder_.path() / "gone" / "saver").string();
  EXPECT_EQ(RunProgram(p, {"/S"}), 1);
  EXPECT_TRUE(p.log.empty());
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(p.errors[0].rfind("cannot create folder " + (blocker / "clocksaver").string() + ": ", 0),
            0u) << p.errors[0];
}

#ifndef _WIN32
// A lock that can be made is all a start needs: without a folder for the
// settings the program runs on the defaults.
TEST_F(EntryTest, ASettingsFolderThatCannotBeMadeLeavesTheDefaults) {
  const std::filesystem::path blocker = folder_.path() / "file", run = folder_.path() / "run";
  WriteBytes(blocker, "");
  if (os::RuntimeFolder([](const char*) { return std::nullopt; })) {
    GTEST_SKIP() << "this user has a runtime folder of the system's";
  }
  std::filesystem::create_directories(run);
  std::filesystem::permissions(run, std::filesystem::perms::owner_all);
  ScopedEnvironment config("XDG_CONFIG_HOME", blocker.string());
  ScopedEnvironment runtime("XDG_RUNTIME_DIR", run.string());
  for (const char* mode : {"/S", "/C"}) {
    FakePlatform p = Fake();
    p.executable = (folder_.path() / "gone" / "saver").string();
    EXPECT_EQ(RunProgram(p, {mode}), 0) << mode;
    ASSERT_FALSE(p.log.empty()) << mode << ": " << (p.errors.empty() ? "" : p.errors[0]);
    EXPECT_EQ(p.log.front(), "acquire " + (run / "clocksaver" / "saver.in1").string()) << mode;
    EXPECT_EQ(SettingsFileName(), (blocker / "clocksaver" / "saver.in1.ini").string());
    EXPECT_TRUE(p.errors.empty()) << mode;
  }
}
#endif

}  // namespace
