// The one way out when the program cannot go on: one line on standard
// error, the lock given back, exit code 1.
#pragma once

#include <string_view>

[[noreturn]] void EndWithError(std::string_view reason);
// The same for a display that went away under us.
[[noreturn]] void EndDisplayLost();

// Removes the lock file this process holds, if any: for ends that skip the
// normal way out.
void RemoveHeldLock();
