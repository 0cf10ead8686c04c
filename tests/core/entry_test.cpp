#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "entry.h"
#include "fake_platform.h"
#include "file_bytes.h"
#include "program_values_guard.h"
#include "lockname.h"
#include "os/lock.h"
#include "os/user_folders.h"
#include "run_mode.h"
#include "settings.h"
#include "usage.h"

namespace {

bool Logged(const FakePlatform& p, const std::string& line) {
  return std::find(p.log.begin(), p.log.end(), line) != p.log.end();
}

// Whether a copy holds the lock at path: another one finds it busy.
bool Held(const std::string& path) {
  os::Lock probe;
  std::string error;
  const os::LockResult result = probe.Acquire(path, error);
  probe.Release(error);
  return result == os::LockResult::Busy;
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
  // Runs the program as exe_ (or exe), with what it says on standard error
  // in errors_.
  int Run(FakePlatform& p, const std::vector<std::string>& args, const std::string& exe = {}) {
    testing::internal::CaptureStderr();
    const int code = RunProgram(p, exe.empty() ? exe_ : exe, args);
    errors_ = testing::internal::GetCapturedStderr();
    return code;
  }
  // Checks, while the form runs, that the program holds the lock at path.
  void HoldsWhileRunning(FakePlatform& p, const std::string& path) {
    p.onRun = [path] { EXPECT_TRUE(Held(path)) << path; };
  }

  ProgramValuesGuard kept_;
  ScratchFolder folder_{"entry_test_"};
  std::string exe_ = (folder_.path() / "saver").string();
  std::string lock_ = exe_ + ".in1";
  std::string errors_;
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

// Without a mode the program touches nothing: no lock, no folder, no
// message, even where the lock could not be taken.
TEST_F(EntryTest, ArgumentsThatNameNoModeTouchNothing) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"/p"}, {"/a"}, {"x", "/S"}, {"/S:1"}}) {
    FakePlatform p;
    EXPECT_EQ(Run(p, args), 0);
    EXPECT_TRUE(p.log.empty());
    EXPECT_EQ(errors_, "");
    EXPECT_FALSE(std::filesystem::exists(lock_));

    std::filesystem::create_directory(lock_);
    FakePlatform blocked;
    EXPECT_EQ(Run(blocked, args), 0);
    EXPECT_TRUE(blocked.log.empty());
    EXPECT_EQ(errors_, "");
    std::filesystem::remove(lock_);
  }
}

TEST_F(EntryTest, DisplayModeRunsTheFormBetweenLockAndRelease) {
  FakePlatform p;
  HoldsWhileRunning(p, lock_);
  EXPECT_EQ(Run(p, {"/s"}), 0);
  ASSERT_GE(p.log.size(), 2u);
  EXPECT_EQ(p.log.front(), "display window, timer 300");
  EXPECT_TRUE(Logged(p, "run"));
  EXPECT_FALSE(std::filesystem::exists(lock_));
  EXPECT_EQ(lockFileName, lock_);
  EXPECT_EQ(SettingsFileName(), lock_ + ".ini");
}

TEST_F(EntryTest, ConfigModeOpensTheSettings) {
  FakePlatform p;
  HoldsWhileRunning(p, lock_);
  EXPECT_EQ(Run(p, {"/c:1234"}), 0);
  EXPECT_TRUE(Logged(p, "dialog Bildschirmschoner-Einstellungen"));
  EXPECT_TRUE(Logged(p, "run"));
  EXPECT_FALSE(Logged(p, "display window, timer 300"));
  EXPECT_FALSE(std::filesystem::exists(lock_));
}

TEST_F(EntryTest, BusyLockEndsQuietlyWithoutAWindow) {
  os::Lock other;
  std::string error;
  ASSERT_EQ(other.Acquire(lock_, error), os::LockResult::Acquired) << error;
  for (const char* arg : {"/S", "/C"}) {
    FakePlatform p;
    EXPECT_EQ(Run(p, {arg}), 0);
    EXPECT_TRUE(p.log.empty());
    EXPECT_EQ(errors_, "");
    EXPECT_TRUE(Held(lock_));  // still the other copy's
  }
}

#ifndef _WIN32
// A preview in a settings window holds the lock so that it gives way: a
// display in a host's window ends it and runs; a display in a window of its
// own, the dialog and another preview end at once or keep their window
// black, and a lock that does not give way is never ended.
TEST_F(EntryTest, APreviewGivesWayToTheBlank) {
  struct {
    const char* name;
    bool holderGivesWay;
    const char* arg;
    bool hostWindow, preview, runs;
  } cases[] = {
      {"the blank takes a preview's lock", true, "/S", true, false, true},
      {"a copy of its own does not", true, "/S", false, false, false},
      {"the dialog does not", true, "/C", true, false, false},
      {"another preview does not", true, "/S", true, true, false},
      {"a lock that does not give way stays", false, "/S", true, false, false},
  };
  for (const auto& c : cases) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {  // the other copy: takes the lock, lets go when asked, stays
      sigset_t asked;
      sigemptyset(&asked);
      sigaddset(&asked, SIGUSR2);
      ::sigprocmask(SIG_BLOCK, &asked, nullptr);
      os::Lock lock;
      std::string error;
      const char ok = lock.Acquire(lock_, error) == os::LockResult::Acquired ? '1' : '0';
      if (ok == '1' && c.holderGivesWay) lock.GiveWay();
      if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
      int s = 0;
      ::sigwait(&asked, &s);
      lock.Release(error);
      for (;;) ::pause();
    }
    char ok = '0';
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(ok, '1') << c.name;
    FakePlatform p;
    p.hostWindow = c.hostWindow;
    p.preview = c.preview;
    if (c.runs) HoldsWhileRunning(p, lock_);
    EXPECT_EQ(Run(p, {c.arg}), 0) << c.name;
    EXPECT_EQ(Logged(p, "run"), c.runs) << c.name;
    EXPECT_EQ(::waitpid(holder, nullptr, WNOHANG), 0) << c.name << ": the holder was ended";
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_FALSE(Held(lock_)) << c.name;
  }
}

// A preview asked for its lock lets go of it, waits black and shows the
// clocks again once the lock is free; it ends from the wait, lock-less, when
// its window goes or it is asked to end.
TEST_F(EntryTest, APreviewThatGaveWayComesBack) {
  struct {
    const char* name;
    std::vector<bool> asked;
    bool freeAgain;
    int coverExitCode;
    int runs, waits, exitCode;
  } cases[] = {
      {"shows the clocks again", {true, false}, true, 0, 2, 1, 0},
      {"gives way as often as asked", {true, true, false}, true, 0, 3, 2, 0},
      {"ends from the wait with its window", {true}, false, 0, 1, 1, 0},
      {"and with the wait's exit code", {true}, false, 3, 1, 1, 3},
  };
  for (const auto& c : cases) {
    FakePlatform p;
    p.hostWindow = true;
    p.preview = true;
    p.askedToGiveWay = c.asked;
    p.coverExitCode = c.coverExitCode;
    // The blank takes the lock as the wait begins, holds it through the
    // first try and is gone by the second.
    os::Lock blank;
    std::string error;
    p.retakeTries = c.freeAgain ? 2 : 1;
    p.onCover = [&] {
      EXPECT_FALSE(Held(lock_)) << c.name << ": the lock was not let go";
      EXPECT_EQ(blank.Acquire(lock_, error), os::LockResult::Acquired) << c.name;
    };
    p.onRetake = [&](int i) {
      if (i == 1) blank.Release(error);
    };
    p.onRun = [&] { EXPECT_TRUE(Held(lock_)) << c.name << ": showing without the lock"; };
    EXPECT_EQ(Run(p, {"/S"}), c.exitCode) << c.name;
    blank.Release(error);
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "run"), c.runs) << c.name;
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "cover until free"), c.waits) << c.name;
    EXPECT_FALSE(Held(lock_)) << c.name;
  }
}
#endif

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
      {"/S", true, 0, {"on primary?", "preview?", "cover host window"}, 0},
      {"/s", true, 1, {"on primary?", "preview?", "cover host window"}, 1},
      {"/S", false, 0, {}, 0},
      {"/C", true, 0, {}, 0},
      {"/p", true, 0, {}, 0},
  };
  os::Lock other;
  std::string error;
  ASSERT_EQ(other.Acquire(lock_, error), os::LockResult::Acquired) << error;
  for (const auto& c : cases) {
    FakePlatform p;
    p.hostWindow = c.hostWindow;
    p.coverExitCode = c.coverExitCode;
    EXPECT_EQ(Run(p, {c.arg}), c.exitCode) << c.arg << " " << c.hostWindow;
    EXPECT_EQ(p.log, c.log) << c.arg << " " << c.hostWindow;
    EXPECT_EQ(errors_, "");
  }
}

TEST_F(EntryTest, AHostWindowOnThePrimaryMonitorChangesNothingWhileTheLockIsFree) {
  FakePlatform p;
  p.hostWindow = true;
  HoldsWhileRunning(p, lock_);
  EXPECT_EQ(Run(p, {"/S"}), 0);
  ASSERT_GE(p.log.size(), 3u);
  EXPECT_EQ(p.log[0], "on primary?");
  EXPECT_EQ(p.log[1], "preview?");
  EXPECT_EQ(p.log[2], "display window, timer 300");
  EXPECT_FALSE(Logged(p, "cover host window"));
  EXPECT_FALSE(std::filesystem::exists(lock_));
}

// The clocks belong on the primary monitor: a display handed a window on
// another one keeps it black without trying the lock, however it stands:
// free, held by another copy, or not to be made (a folder of its name).
TEST_F(EntryTest, AHostWindowOnAnotherMonitorIsCoveredWithoutTheLock) {
  enum class LockState { Free, Held, Failing };
  for (const LockState state : {LockState::Free, LockState::Held, LockState::Failing}) {
    os::Lock other;
    std::string error;
    if (state == LockState::Held) {
      ASSERT_EQ(other.Acquire(lock_, error), os::LockResult::Acquired) << error;
    }
    if (state == LockState::Failing) std::filesystem::create_directory(lock_);
    FakePlatform p;
    p.hostWindow = true;
    p.onPrimary = false;
    p.coverExitCode = 3;
    if (state == LockState::Free) p.onCover = [this] { EXPECT_FALSE(std::filesystem::exists(lock_)); };
    EXPECT_EQ(Run(p, {"/S"}), 3);
    EXPECT_EQ(p.log, (std::vector<std::string>{"on primary?", "cover host window"}));
    EXPECT_EQ(errors_, "");
    other.Release(error);
    std::filesystem::remove(lock_);
  }
}

// A folder of the lock's name: the program says so with the system's
// reason, opens nothing and ends with 1.
TEST_F(EntryTest, LockErrorsAreReportedWithExitCodeOne) {
  std::filesystem::create_directory(lock_);
  FakePlatform failed;
  EXPECT_EQ(Run(failed, {"/S"}), 1);
  EXPECT_TRUE(failed.log.empty());
  const std::string head = "clocksaver: cannot create lock file " + lock_ + ": ";
  EXPECT_EQ(errors_.rfind(head, 0), 0u) << errors_;
  EXPECT_GT(errors_.size(), head.size() + 1);  // the system's reason
  EXPECT_EQ(errors_.find('\n'), errors_.size() - 1);  // one line
}

#ifndef _WIN32
// Windows keeps the open lock file from being removed; on POSIX another
// program may remove it while the saver runs, and giving it back fails.
TEST_F(EntryTest, ALockFileRemovedWhileRunningIsReportedWithExitCodeOne) {
  FakePlatform unreleased;
  unreleased.onRun = [this] { std::filesystem::remove(lock_); };
  EXPECT_EQ(Run(unreleased, {"/S"}), 1);
  EXPECT_EQ(errors_.rfind("clocksaver: cannot remove lock file " + lock_ + ": ", 0), 0u) << errors_;
}
#endif

TEST_F(EntryTest, HelpAndVersionPrintAndTakeNoLock) {
  FakePlatform version;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Run(version, {"--version", "/S"}), 0);
  EXPECT_EQ(errors_, "");
  const std::string versionText = testing::internal::GetCapturedStdout();
  EXPECT_EQ(versionText.rfind("clocksaver ", 0), 0u) << versionText;
  EXPECT_EQ(versionText.back(), '\n');

  FakePlatform help;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Run(help, {"--help"}), 0);
  EXPECT_EQ(errors_, "");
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

  for (const FakePlatform* p : {&version, &help}) EXPECT_TRUE(p->log.empty());
  EXPECT_TRUE(lockFileName.empty());
  EXPECT_FALSE(std::filesystem::exists(lock_));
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
  // The lock's folder follows HOME, not the variables a host may drop.
  ScopedEnvironment home("HOME", (user / "home").string());
  ScopedEnvironment config("XDG_CONFIG_HOME", (user / "config").string());
  ScopedEnvironment runtime("XDG_RUNTIME_DIR", (user / "config").string());
  const std::filesystem::path settingsFolder = user / "config" / "clocksaver";
  const std::filesystem::path lockFolder = user / "home" / ".config" / "clocksaver";
#endif
  FakePlatform p;
  HoldsWhileRunning(p, (lockFolder / "saver.in1").string());
  EXPECT_EQ(Run(p, {"/C"}, (folder_.path() / "gone" / "saver").string()), 0);
  EXPECT_TRUE(Logged(p, "run"));
  EXPECT_EQ(SettingsFileName(), (settingsFolder / "saver.in1.ini").string());
  EXPECT_FALSE(std::filesystem::exists(lockFolder)) << "made for the lock, left empty";
  EXPECT_FALSE(std::filesystem::exists(user)) << "nothing made stays";
  EXPECT_EQ(errors_, "");
  std::string reason;
  ASSERT_TRUE(SaveSettings("QZ0TRX", "0", "0", &reason)) << reason;
  EXPECT_TRUE(std::filesystem::is_regular_file(settingsFolder / "saver.in1.ini"));
}

TEST_F(EntryTest, AUserFolderThatCannotBeMadeIsReportedWithExitCodeOne) {
  const std::filesystem::path blocker = folder_.path() / "file";
  WriteBytes(blocker, "");
#ifdef _WIN32
  ScopedEnvironment appData("APPDATA", blocker.string());
  const std::filesystem::path lockFolder = blocker / "clocksaver";
#else
  if (os::RuntimeFolder([](const char*) { return std::nullopt; })) {
    GTEST_SKIP() << "this user has a runtime folder of the system's";
  }
  ScopedEnvironment home("HOME", blocker.string());
  const std::filesystem::path lockFolder = blocker / ".config" / "clocksaver";
#endif
  FakePlatform p;
  EXPECT_EQ(Run(p, {"/S"}, (folder_.path() / "gone" / "saver").string()), 1);
  EXPECT_TRUE(p.log.empty());
  EXPECT_EQ(errors_.rfind("clocksaver: cannot create folder " + lockFolder.string() + ": ", 0),
            0u) << errors_;
  EXPECT_EQ(errors_.find('\n'), errors_.size() - 1);  // one line
}

#ifndef _WIN32
// A lock that can be made is all a start needs: without a folder for the
// settings the program runs on the defaults.
TEST_F(EntryTest, ASettingsFolderThatCannotBeMadeLeavesTheDefaults) {
  const std::filesystem::path blocker = folder_.path() / "file", home = folder_.path() / "home";
  WriteBytes(blocker, "");
  if (os::RuntimeFolder([](const char*) { return std::nullopt; })) {
    GTEST_SKIP() << "this user has a runtime folder of the system's";
  }
  ScopedEnvironment config("XDG_CONFIG_HOME", blocker.string());
  ScopedEnvironment homeValue("HOME", home.string());
  for (const char* mode : {"/S", "/C"}) {
    FakePlatform p;
    HoldsWhileRunning(p, (home / ".config" / "clocksaver" / "saver.in1").string());
    EXPECT_EQ(Run(p, {mode}, (folder_.path() / "gone" / "saver").string()), 0) << mode;
    EXPECT_TRUE(Logged(p, "run")) << mode << ": " << errors_;
    EXPECT_EQ(SettingsFileName(), (blocker / "clocksaver" / "saver.in1.ini").string());
    EXPECT_EQ(errors_, "") << mode;
  }
}
#endif

}  // namespace
