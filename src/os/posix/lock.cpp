#include "os/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "os/posix/stop_signals.h"

namespace os {

namespace {

char heldPath[4096];

std::string Reason() { return std::strerror(errno); }

// What may stand at the lock's name: nothing, or a regular file of this
// user with no other name. Anything else is not ours to empty.
const char* Refusal(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return "it is not a regular file; left as it is";
  if (st.st_uid != ::geteuid()) return "it belongs to another user; left as it is";
  if (st.st_nlink > 1) return "it has other names (hard links); left as it is";
  return nullptr;
}

// The whole file, as a record lock: only copies that give way hold one.
struct flock WholeFile() {
  struct flock record {};
  record.l_type = F_WRLCK;
  record.l_whence = SEEK_SET;
  return record;
}

}  // namespace

Lock::~Lock() {
  if (fd_ >= 0) {
    std::string ignored;
    Release(ignored);
  }
}

const char* Lock::HeldPath() { return heldPath[0] ? heldPath : nullptr; }

LockResult Lock::Acquire(const std::string& path, std::string& error) {
  // A stop signal now would find a file made but not yet known as ours.
  const StopSignalsHeld held;
  for (;;) {
    // Not through a link, and not waiting on a FIFO or a device.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
      error = errno == ELOOP ? "it is a symbolic link; left as it is" : Reason();
      return LockResult::Failed;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
      error = Reason();
      ::close(fd);
      return LockResult::Failed;
    }
    if (const char* refusal = Refusal(opened)) {
      error = refusal;
      ::close(fd);
      return LockResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int code = errno;
      ::close(fd);
      if (code == EWOULDBLOCK) return LockResult::Busy;
      errno = code;
      error = Reason();
      return LockResult::Failed;
    }
    // A copy that was just ending may have removed the file between our open
    // and our lock; then we hold a name nobody sees, so start over.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
      if (opened.st_size != 0 && ::ftruncate(fd, 0) != 0) {
        error = Reason();
        ::close(fd);
        return LockResult::Failed;
      }
      fd_ = fd;
      path_ = path;
      if (path.size() < sizeof heldPath) std::memcpy(heldPath, path.c_str(), path.size() + 1);
      return LockResult::Acquired;
    }
    ::close(fd);
  }
}

void Lock::GiveWay() {
  // Without the record lock this copy merely does not give way.
  struct flock record = WholeFile();
  if (fd_ >= 0) ::fcntl(fd_, F_SETLK, &record);
}

bool Lock::AskGivingWayHolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock record = WholeFile();
  bool free = false;
  if (::fcntl(fd, F_GETLK, &record) == 0 && record.l_type != F_UNLCK && record.l_pid > 0 &&
      ::kill(record.l_pid, kGiveWaySignal) == 0) {
    // It lets go in a few milliseconds.
    const timespec step{0, 10 * 1000 * 1000};
    for (int i = 0; i < 300 && !(free = ::flock(fd, LOCK_EX | LOCK_NB) == 0); ++i) {
      ::nanosleep(&step, nullptr);
    }
  }
  ::close(fd);
  return free;
}

bool Lock::Release(std::string& error) {
  if (fd_ < 0) return true;
  const StopSignalsHeld held;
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

}  // namespace os
