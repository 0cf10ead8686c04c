// Replays every file of the fuzz corpus through the same check as the
// fuzzer, so a normal build keeps what fuzzing once found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "settings_check.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = fs::path(__FILE__).parent_path() / "corpus";

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  EXPECT_EQ(CheckSettingsInput(bytes.data(), bytes.size()), "") << name;
}

}  // namespace

TEST(SettingsCorpus, EveryCorpusFileLoadsLikeTheReference) {
  ASSERT_TRUE(fs::is_directory(kCorpus)) << kCorpus;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    if (!entry.is_regular_file()) continue;
    Check(ReadAll(entry.path()), entry.path().filename().string());
    ++files;
  }
  EXPECT_GE(files, 10);
}

// Too big to keep in the corpus: a line of a megabyte in each position, in
// files just over 1 MiB and, one line shorter by their excess, at 1 MiB.
TEST(SettingsCorpus, MegabyteLines) {
  for (const std::size_t cut : {std::size_t{0}, std::size_t{9}}) {
    const std::size_t n = (1 << 20) - cut;
    const std::string big(n, 'x');
    const std::string digits(n, '7');
    for (const std::string& text : {big + "\r\n1\r\n2\r\n", "A\r\n" + digits + "\r\n-3\r\n",
                                    "A\r\n4\r\n" + std::string(n, ' ') + "5",
                                    std::string(n, '\r') + "\n\r\r\n\n"}) {
      const std::vector<std::uint8_t> bytes(text.begin(), text.end());
      Check(bytes, "megabyte line in a file of " + std::to_string(text.size()) + " bytes");
    }
  }
}
