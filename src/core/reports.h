// What the program says when a start or its end fails. On Linux it is a
// line on standard error, in English; the Windows program speaks German,
// as its dialog does, in its box and on standard error alike.
#pragma once

#include <string>

enum class Language { English, German };

enum class FailedStep { MakeFolder, CreateLock, RemoveLock };

// The report of step failing on path, ended by the system's reason (in
// the system's own language).
std::string FailureReport(FailedStep step, const std::string& path, const std::string& reason,
                          Language language);
