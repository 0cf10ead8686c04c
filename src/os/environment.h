// The process's environment variables.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "os/paths.h"

namespace os {

// An environment variable, nothing when unset.
using Environment = std::function<std::optional<std::string>(const char* name)>;

// This process's own (UTF-8 on Windows).
std::optional<std::string> EnvironmentValue(const char* name);

// The variable as the parent process was started with it, for a host that
// passes its child only a few of its own: only when the parent is this
// user's own process (POSIX, from /proc); nothing on Windows.
std::optional<std::string> ParentEnvironmentValue(const char* name);

// The environment as folder variables are read: empty values and relative
// names count as unset.
inline Environment AbsoluteOnly(Environment environment) {
  return [environment = std::move(environment)](const char* name) -> std::optional<std::string> {
    auto value = environment(name);
    if (!value || value->empty() || !PathOf(*value).is_absolute()) return std::nullopt;
    return value;
  };
}

}  // namespace os
