// The single-instance lock: an empty file held while a copy runs, which a
// copy that died leaves nothing of that blocks. POSIX holds it with flock;
// Windows opens it without sharing and the system removes it when the
// handle closes, also when the process dies.
#pragma once

#include <string>

namespace os {

enum class LockResult { Acquired, Busy, Failed };

class Lock {
 public:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock();

  // path as the system's bytes (POSIX) or UTF-8 (Windows). error receives
  // the system's reason on Failed.
  LockResult Acquire(const std::string& path, std::string& error);
  // Closes and removes the file; false with error set when that fails.
  bool Release(std::string& error);

  // Marks the lock held as one that gives way: the copy holds it for a
  // preview, which another copy may ask for it (POSIX; nothing on Windows).
  void GiveWay();
  // Asks the copy that holds the lock at path to let go of it if it gives
  // way; true once it has, false when it does not give way or has not let
  // go within three seconds. The holder goes on running and takes the lock
  // again once it is free.
  static bool AskGivingWayHolder(const std::string& path);

#ifndef _WIN32
  // The lock file of this process, if it holds one (for a last-ditch
  // cleanup when the toolkit aborts or a signal ends the process).
  static const char* HeldPath();
#endif

 private:
#ifdef _WIN32
  void* handle_ = reinterpret_cast<void*>(-1);  // a HANDLE, INVALID_HANDLE_VALUE when none
#else
  int fd_ = -1;
  std::string path_;
#endif
};

}  // namespace os
