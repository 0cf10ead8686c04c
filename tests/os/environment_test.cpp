// The process's environment, in the file names' form: UTF-8 on Windows.
#include "os/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#endif

namespace {

void Set(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value) setenv(name, value, 1); else unsetenv(name);
#endif
}

TEST(Environment, SetUnsetAndEmptyAreToldApart) {
  Set("CLOCKSAVER_TEST_VALUE", "/home/u/Zeit");
  EXPECT_EQ(os::EnvironmentValue("CLOCKSAVER_TEST_VALUE"), "/home/u/Zeit");
  Set("CLOCKSAVER_TEST_VALUE", nullptr);
  EXPECT_EQ(os::EnvironmentValue("CLOCKSAVER_TEST_VALUE"), std::nullopt);
#ifndef _WIN32  // Windows knows no empty variable: setting one to "" removes it
  Set("CLOCKSAVER_TEST_VALUE", "");
  EXPECT_EQ(os::EnvironmentValue("CLOCKSAVER_TEST_VALUE"), "");
  Set("CLOCKSAVER_TEST_VALUE", nullptr);
#endif
}

#ifdef _WIN32
TEST(Environment, WindowsValuesComeAsUtf8) {
  _wputenv_s(L"CLOCKSAVER_TEST_VALUE", L"C:\\Zeit \u00fcber \u263c");
  EXPECT_EQ(os::EnvironmentValue("CLOCKSAVER_TEST_VALUE"), "C:\\Zeit \xc3\xbc" "ber \xe2\x98\xbc");
  _wputenv_s(L"CLOCKSAVER_TEST_VALUE", L"");
}
#endif

#ifndef _WIN32
// A child reads what this process was started with: PATH as ctest gave it,
// and nothing for a name that is only the start of one.
TEST(Environment, ParentValueIsTheParentsOwn) {
  const auto path = os::EnvironmentValue("PATH");
  ASSERT_TRUE(path);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool same = os::ParentEnvironmentValue("PATH") == path &&
                      !os::ParentEnvironmentValue("PAT") &&
                      !os::ParentEnvironmentValue("CLOCKSAVER_NOT_SET_ANYWHERE");
    const char verdict = same ? 'y' : 'n';
    [[maybe_unused]] auto written = ::write(ends[1], &verdict, 1);
    ::_exit(0);
  }
  ::close(ends[1]);
  char verdict = 0;
  EXPECT_EQ(::read(ends[0], &verdict, 1), 1);
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(verdict, 'y');
}
#endif

}  // namespace
