// What Windows reads from the shipped clocksaver.scr without running it,
// read the way Windows does: the name its screen-saver settings list, the
// icon Explorer shows, the manifest the loader applies, and the version
// information.
#include <gtest/gtest.h>

#include <string>

#include "win_api.h"
#include <shellapi.h>

namespace {

// Joining the narrow path literal to an empty wide one makes the whole literal wide.
const wchar_t* const kScr = L"" CLOCKSAVER_SHIPPED_SCR_PATH;

class Resources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Maps the file for its resources alone: no entry point runs and no imported libraries are
    // loaded.
    module_ = LoadLibraryExW(kScr, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot open " << CLOCKSAVER_SHIPPED_SCR_PATH;
  }
  void TearDown() override {
    // TearDown runs even after the assertion in SetUp has failed, when there is no module to free.
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(Resources, StringOneIsTheGermanName) {
  wchar_t text[64] = {};
  ASSERT_GT(LoadStringW(module_, 1, text, 64), 0);
  EXPECT_EQ(std::wstring(text), L"Zeit \u00fcber Wasser");
}

// Real pixels on every monitor (per-monitor v2, the older per-monitor
// setting before it), the current common controls, Windows 10 and 11.
TEST_F(Resources, TheManifestAsksForRealPixelsAndTheCurrentControls) {
  HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest (type 24, id 1)";
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module_, found)));
  ASSERT_NE(bytes, nullptr);
  // A resource carries no terminating zero, so its length has to come from SizeofResource.
  const std::string manifest(bytes, SizeofResource(module_, found));
  // The manifest is searched as plain text, not parsed as XML, so another spacing or attribute
  // order fails here even if the meaning is the same.
  for (const char* part : {
           "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
           "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
           "PerMonitorV2,PerMonitor</dpiAwareness>",
           "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
           "publicKeyToken=\"6595b64144ccf1df\"",
           "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
       }) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
}

// Each size is loaded by itself and its colour bitmap measured. At the end an index of -1 makes
// ExtractIconExW return the number of icons in the file instead of extracting one, and exactly one
// is expected.
TEST_F(Resources, IconInEverySize) {
  for (int size : {16, 32, 48, 256}) {
    SCOPED_TRACE(size);
    HICON icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(100), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmBitsPixel, 32);  // with its alpha channel
    // GetIconInfo creates both bitmaps for the caller, who must delete them; the icon was loaded
    // unshared and is destroyed as well.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  // The first icon group is the file's own icon.
  EXPECT_EQ(ExtractIconExW(kScr, -1, nullptr, nullptr, 0), 1u);
}

TEST(VersionInfo, GermanBlockWithTheProjectVersion) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(kScr, &ignored);
  ASSERT_GT(size, 0u);
  std::string data(size, '\0');
  // The pointers VerQueryValueW returns below point into this buffer, so it has to outlive them
  // and stay unchanged.
  ASSERT_TRUE(GetFileVersionInfoW(kScr, 0, size, data.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // The major number fills the high 16 bits and the minor the low ones: 2.1 would be 0x00020001.
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD(CLOCKSAVER_VERSION_MAJOR << 16 | CLOCKSAVER_VERSION_MINOR));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // The length is in bytes: four are exactly one pair of language and code page, two bytes each.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0407);  // German
  EXPECT_EQ(translation[1], 1252);

  struct Case {
    const wchar_t* key;
    std::wstring value;
  };
  const Case cases[] = {
      {L"CompanyName", L"clocksaver"},
      {L"LegalCopyright", L"Copyright (c) 2026 the clocksaver authors, MIT licence"},
      {L"ProductName", L"Zeit \u00fcber Wasser"},
      {L"FileDescription", L"Bildschirmschoner mit Weltzeit und Ortszeit"},
      {L"ProductVersion", L"" CLOCKSAVER_VERSION_TEXT},
      {L"FileVersion", L"" CLOCKSAVER_VERSION_TEXT},
      {L"OriginalFilename", L"clocksaver.scr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key);
    wchar_t* value = nullptr;
    // The block's name is the pair checked above in hexadecimal: language 0407, then 04E4, which
    // is 1252.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040704E4\\") + c.key;
    ASSERT_TRUE(VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length));
    EXPECT_EQ(std::wstring(value), c.value);
  }
}

}  // namespace
