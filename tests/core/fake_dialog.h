// A platform that only builds dialogs, and a dialog that records what the
// system does with it.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform.h"

// Keeps everything in public fields, so a test can play the user by writing texts and then read
// back the errors and the number of closes.
class RecordingDialog : public plat::Dialog {
 public:
  void SetEditText(std::string_view name, std::string_view text) override {
    texts[std::string(name)] = std::string(text);
  }
  std::string EditText(std::string_view name) const override {
    // Looks the name up without inserting it, so asking for an edit that was never set gives an
    // empty string and leaves texts as it was.
    const auto it = texts.find(std::string(name));
    return it == texts.end() ? std::string() : it->second;
  }
  void ShowError(std::string_view text) override { errors.emplace_back(text); }
  void Close() override { ++closes; }

  std::map<std::string, std::string> texts;
  std::vector<std::string> errors;
  int closes = 0;
};

class DialogOnlyPlatform : public plat::Platform {
 public:
  // Aborting ends the test program at once if dialog code strays into drawing.
  std::unique_ptr<plat::Bitmap> CreateBitmap() override { std::abort(); }
  std::unique_ptr<plat::DisplayWindow> CreateDisplayWindow(plat::DisplayEvents&,
                                                           std::span<const std::uint8_t>,
                                                           int) override {
    std::abort();
  }
  std::unique_ptr<plat::Dialog> CreateDialog(const plat::DialogLayout& s,
                                             plat::DialogEvents&) override {
    layout = s;
    auto made = std::make_unique<RecordingDialog>();
    // The caller owns the dialog; this plain pointer is good only for as long as the caller keeps
    // it.
    dialog = made.get();
    return made;
  }
  void Run() override {}
  bool HostWindowGiven() override { return false; }
  bool HostWindowOnPrimaryMonitor() override { return true; }
  int CoverHostWindow() override { std::abort(); }

  plat::DialogLayout layout;
  RecordingDialog* dialog = nullptr;
};
