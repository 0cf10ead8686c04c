// The process's environment variables.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace os {

// An environment variable, nothing when unset.
using Environment = std::function<std::optional<std::string>(const char* name)>;

// This process's own (UTF-8 on Windows).
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace os
