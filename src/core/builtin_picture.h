// The built-in 800 x 600 picture: a 24-bit BMP file, embedded at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

extern const std::uint8_t kBuiltinPicture[];
extern const std::size_t kBuiltinPictureSize;

inline std::span<const std::uint8_t> BuiltinPicture() {
  return {kBuiltinPicture, kBuiltinPictureSize};
}
