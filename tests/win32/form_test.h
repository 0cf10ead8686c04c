// A form of the saver on the Win32 platform, its lock file (and so its
// settings) in a folder of its own, the program-wide values kept as found.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "program_values_guard.h"
#include "temp_folder.h"
#include "win_platform.h"

template <typename Form>
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>();
    lockFileName = folder_->Utf8(L"clocksaver.in1");
    form_ = std::make_unique<Form>(platform_);
  }
  void TearDown() override { form_.reset(); }

  ProgramValuesGuard kept_;
  WinPlatform platform_;
  std::unique_ptr<TempFolder> folder_;
  std::unique_ptr<Form> form_;
};
