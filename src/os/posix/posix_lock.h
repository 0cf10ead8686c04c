// The single-instance lock on POSIX systems: the lock file, held with
// flock so that a copy that died leaves nothing that blocks.
#pragma once

#include "platform.h"

class PosixLock : public plat::InstanceLock {
 public:
  ~PosixLock() override;
  plat::LockResult Acquire(const std::string& path, std::string& error) override;
  bool Release(std::string& error) override;

  // The lock file of this process, if it holds one (for a last-ditch
  // cleanup when the toolkit aborts).
  static const char* HeldPath();

 private:
  int fd_ = -1;
  std::string path_;
};
