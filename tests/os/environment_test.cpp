// The process's environment, in the file names' form: UTF-8 on Windows.
#include "os/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
