/*
 * Ends the process at once: the reason is reported and the held lock file is unlinked by hand,
 * because _Exit runs no destructors or exit handlers.
 */
#include "fatal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "os/environment.h"
#include "os/lock.h"
#include "os/process.h"

void RemoveHeldLock() {
  if (const char* path = os::Lock::HeldPath()) ::unlink(path);
}

void EndWithError(std::string_view reason) {
  os::ReportError(reason);
  std::fflush(stderr);
  RemoveHeldLock();
  std::_Exit(1);
}

void EndDisplayLost() {
  EndWithError("lost the connection to the display \"" +
               os::EnvironmentValue("DISPLAY").value_or("") + "\"");
}
