/*
 * Runs the program's entry code against a fake platform that records what it is asked to do as
 * lines of text, so a test can check the exit code, the error messages and the order of steps
 * together. The lock name and the run mode are checked first, as plain functions with tables of
 * cases. The remaining tests call RunProgram, which takes the lock, does what the mode asks and
 * gives the lock back. Each run gets a fresh FakePlatform, whose fields are set beforehand to make
 * the lock busy, failing or impossible to remove, or to supply a host window.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "entry.h"
#include "fake_platform.h"
#include "hauptw.h"
#include "lockname.h"

namespace {

// Matches a whole line at any position; tests that care about order look at the front, the back or
// an index instead.
bool Logged(const FakePlatform& p, const std::string& line) {
  return std::find(p.log.begin(), p.log.end(), line) != p.log.end();
}

// Only a dot after the last slash or backslash starts the ending to replace. So
// "C:\My.Tools\clock" keeps its folder's dot and gets ".in1" appended, while "/home/u/.hidden"
// loses its whole name and becomes "/home/u/.in1".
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

// The two modes match differently: "/s" must be the whole argument, so "/s:1" gives None, while
// "/c" needs only to be the beginning, so "/c:42" and "/Config" both give Config.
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

TEST(Entry, ArgumentsThatNameNoModeTakeAndGiveBackTheLock) {
  // The pair "x", "/S" shows that a valid mode in second place is ignored.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"/p"}, {"/a"}, {"x", "/S"}, {"/S:1"}}) {
    FakePlatform p;
    EXPECT_EQ(RunProgram(p, args), 0);
    EXPECT_EQ(p.log, (std::vector<std::string>{"acquire /opt/clock/saver.in1", "release"}));
    EXPECT_TRUE(p.errors.empty());
  }
}

TEST(Entry, DisplayModeRunsTheFormBetweenLockAndRelease) {
  FakePlatform p;
  EXPECT_EQ(RunProgram(p, {"/s"}), 0);
  // Stops the test before the index below could run past a short log; four lines are the least a
  // display run leaves: acquire, window, run, release.
  ASSERT_GE(p.log.size(), 4u);
  EXPECT_EQ(p.log.front(), "acquire /opt/clock/saver.in1");
  EXPECT_EQ(p.log[1], "display window, timer 300");
  EXPECT_TRUE(Logged(p, "run"));
  EXPECT_EQ(p.log.back(), "release");
  EXPECT_EQ(lockFileName, "/opt/clock/saver.in1");
}

TEST(Entry, ConfigModeOpensTheSettings) {
  FakePlatform p;
  EXPECT_EQ(RunProgram(p, {"/c:1234"}), 0);
  EXPECT_TRUE(Logged(p, "dialog Bildschirmschoner-Einstellungen"));
  EXPECT_FALSE(Logged(p, "display window, timer 300"));
  EXPECT_EQ(p.log.back(), "release");
}

TEST(Entry, BusyLockEndsQuietlyWithoutAWindow) {
  for (const char* arg : {"/S", "/C"}) {
    FakePlatform p;
    p.lockResult = plat::LockResult::Busy;
    EXPECT_EQ(RunProgram(p, {arg}), 0);
    // The missing "release" matters: a run that did not get the lock must not remove the one
    // another instance holds.
    EXPECT_EQ(p.log, (std::vector<std::string>{"acquire /opt/clock/saver.in1"}));
    EXPECT_TRUE(p.errors.empty());
  }
}

// Under a host that gives every monitor a window, a second display keeps
// its window black until it is ended, touching no lock; everything else that
// finds the lock taken still ends at once.
TEST(Entry, BusyLockInAHostWindowCoversItUntilEnded) {
  struct {
    const char* arg;
    bool hostWindow;
    // What the fake returns from covering the window; the 1 in the second row shows that this
    // becomes the program's exit code.
    int coverExitCode;
    std::vector<std::string> log;
    int exitCode;
  } cases[] = {
      {"/S", true, 0, {"acquire /opt/clock/saver.in1", "cover host window"}, 0},
      {"/s", true, 1, {"acquire /opt/clock/saver.in1", "cover host window"}, 1},
      {"/S", false, 0, {"acquire /opt/clock/saver.in1"}, 0},
      {"/C", true, 0, {"acquire /opt/clock/saver.in1"}, 0},
      {"/p", true, 0, {"acquire /opt/clock/saver.in1"}, 0},
  };
  for (const auto& c : cases) {
    FakePlatform p;
    p.lockResult = plat::LockResult::Busy;
    p.hostWindow = c.hostWindow;
    p.coverExitCode = c.coverExitCode;
    EXPECT_EQ(RunProgram(p, {c.arg}), c.exitCode) << c.arg << " " << c.hostWindow;
    EXPECT_EQ(p.log, c.log) << c.arg << " " << c.hostWindow;
    EXPECT_TRUE(p.errors.empty());
  }
}

TEST(Entry, AHostWindowChangesNothingWhileTheLockIsFree) {
  FakePlatform p;
  p.hostWindow = true;
  EXPECT_EQ(RunProgram(p, {"/S"}), 0);
  EXPECT_EQ(p.log[1], "display window, timer 300");
  EXPECT_FALSE(Logged(p, "cover host window"));
  EXPECT_EQ(p.log.back(), "release");
}

TEST(Entry, LockErrorsAreReportedWithExitCodeOne) {
  FakePlatform failed;
  failed.lockResult = plat::LockResult::Failed;
  EXPECT_EQ(RunProgram(failed, {"/S"}), 1);
  // As with a busy lock there is nothing to release, but a failure gives exit code 1 and a
  // message.
  EXPECT_EQ(failed.log, (std::vector<std::string>{"acquire /opt/clock/saver.in1"}));
  ASSERT_EQ(failed.errors.size(), 1u);
  EXPECT_EQ(failed.errors[0], "cannot create lock file /opt/clock/saver.in1: Permission denied");

  FakePlatform unreleased;
  unreleased.releaseOk = false;
  // No arguments are needed, since even a run without a mode takes the lock and has to give it
  // back.
  EXPECT_EQ(RunProgram(unreleased, {}), 1);
  ASSERT_EQ(unreleased.errors.size(), 1u);
  EXPECT_NE(unreleased.errors[0].find("cannot remove lock file /opt/clock/saver.in1"),
            std::string::npos);
}

}  // namespace
