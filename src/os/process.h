// The running program: where it lies, and lines for whoever started it.
#pragma once

#include <string>
#include <string_view>

namespace os {

// Full path of the running executable as the system reports it: the
// system's bytes on POSIX, UTF-8 on Windows (the long name, however the
// program was started).
std::string ExecutablePath();

// "clocksaver: message" as one line on standard error. On Windows, where a
// program started without a console has none, in a message box instead.
void ReportError(std::string_view message);
// The same for what the program goes on after: never anything that waits
// for the user; on Windows without standard error, the debugger's channel.
void ReportNotice(std::string_view message);

}  // namespace os
