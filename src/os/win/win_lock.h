// The single-instance lock on Windows: the lock file, open without sharing
// and removed by the system when the handle closes, also when the process
// dies. So a copy that died leaves nothing that blocks, and of copies
// started together exactly one gets the file.
#pragma once

#include <string>

#include "platform.h"

class WinLock : public plat::InstanceLock {
 public:
  WinLock();
  WinLock(const WinLock&) = delete;
  WinLock& operator=(const WinLock&) = delete;
  ~WinLock() override;

  // path in UTF-8.
  plat::LockResult Acquire(const std::string& path, std::string& error) override;
  bool Release(std::string& error) override;

 private:
  void* handle_;  // a HANDLE, kept out of this header with <windows.h>
};
