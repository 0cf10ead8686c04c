// What the Win32 tests share: a folder of their own and a file's bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#include "os/win/wide.h"

namespace fs = std::filesystem;

// A fresh folder of its own, with a name Windows-1252 cannot spell in
// its ANSI form everywhere.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / (L"win_test_Zeit \u00fcber \u263c" + std::to_wstring(rd()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // A name inside it, as the saver holds file names: UTF-8.
  std::string Utf8(const std::wstring& name) const { return win::Narrow((path_ / name).wstring()); }

 private:
  fs::path path_;
};

// Anything at the name, a link not followed.
inline bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
