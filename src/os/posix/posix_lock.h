// The single-instance lock on POSIX systems: the lock file, held with
// flock so that a copy that died leaves nothing that blocks.
#pragma once

#include "platform.h"

class PosixLock : public plat::InstanceLock {
 public:
  // givesWay: held by a copy that ends when another asks for the lock (a
  // preview); it says so with a record lock on the file, which tells the
  // asking copy its process.
  explicit PosixLock(bool givesWay = false) : givesWay_(givesWay) {}
  ~PosixLock() override;
  plat::LockResult Acquire(const std::string& path, std::string& error) override;
  bool Release(std::string& error) override;

  // The lock file of this process, if it holds one (for a last-ditch
  // cleanup when the toolkit aborts).
  static const char* HeldPath();

  // Asks the copy that holds the lock at path to end (SIGTERM) if it gives
  // way; true once it has let go, false when it does not give way or has
  // not let go within three seconds.
  static bool EndGivingWayHolder(const std::string& path);

 private:
  bool givesWay_;
  int fd_ = -1;
  std::string path_;
};
