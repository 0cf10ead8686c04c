// The program's start sequence: lock, run mode, message loop, release.
#pragma once

#include <string>
#include <vector>

#include "platform.h"

// arguments: the command-line arguments after the program name. Returns
// the exit code: 0 on every path of the program's own, 1 when the lock
// file cannot be taken or given back.
int RunProgram(plat::Platform& platform, const std::vector<std::string>& arguments);
// The same for the executable at that path (the running one's above).
int RunProgram(plat::Platform& platform, const std::string& executable,
               const std::vector<std::string>& arguments);
