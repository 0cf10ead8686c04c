#include "posix_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

char heldPath[4096];

std::string Reason() { return std::strerror(errno); }

}  // namespace

PosixLock::~PosixLock() {
  if (fd_ >= 0) {
    std::string ignored;
    Release(ignored);
  }
}

const char* PosixLock::HeldPath() { return heldPath[0] ? heldPath : nullptr; }

plat::LockResult PosixLock::Acquire(const std::string& path, std::string& error) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      error = Reason();
      return plat::LockResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int code = errno;
      ::close(fd);
      if (code == EWOULDBLOCK) return plat::LockResult::Busy;
      errno = code;
      error = Reason();
      return plat::LockResult::Failed;
    }
    // A copy that was just ending may have removed the file between our open
    // and our lock; then we hold a name nobody sees, so start over.
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      if (::ftruncate(fd, 0) != 0) {
        error = Reason();
        ::close(fd);
        return plat::LockResult::Failed;
      }
      fd_ = fd;
      path_ = path;
      if (path.size() < sizeof heldPath) std::memcpy(heldPath, path.c_str(), path.size() + 1);
      return plat::LockResult::Acquired;
    }
    ::close(fd);
  }
}

bool PosixLock::Release(std::string& error) {
  if (fd_ < 0) return true;
  // Remove the name while still holding the lock, so a newcomer that opened
  // it meanwhile sees it is gone and tries again.
  const bool removed = ::unlink(path_.c_str()) == 0;
  if (!removed) error = Reason();
  heldPath[0] = '\0';
  const bool closed = ::close(fd_) == 0;
  if (!closed && removed) error = Reason();
  fd_ = -1;
  return removed && closed;
}
