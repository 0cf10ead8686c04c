// One settings-file input, loaded and compared with a small parser of our
// own. Shared by the libFuzzer target and the corpus replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes to a settings file in a private temporary folder, loads
// it, and returns an empty text when everything matches; otherwise a
// description of the first mismatch.
std::string CheckSettingsInput(const std::uint8_t* data, std::size_t size);
