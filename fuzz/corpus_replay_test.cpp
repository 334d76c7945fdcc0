// Replays the corpus of every fuzz target: each file of fuzz/corpus/<target>/ goes once through
// the target's body. No new inputs are made here; that is scripts/fuzz's work.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_log.h"
#include "fuzz/fuzz_target.h"

namespace tarvel_fuzz {
namespace {

std::map<std::string, TargetFunction>& Targets() {
  static std::map<std::string, TargetFunction> targets;
  return targets;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST(CorpusReplayTest, EveryTargetHasACorpusAndSurvivesIt) {
  ASSERT_FALSE(Targets().empty());
  fuzz::QuietSupportLog();
  for (const auto& [name, function] : Targets()) {
    SCOPED_TRACE(name);
    // Corpus folders are named like the target files: lower case.
    std::string folder_name = name;
    std::transform(folder_name.begin(), folder_name.end(), folder_name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::filesystem::path folder = std::filesystem::path(TARVEL_FUZZ_CORPUS_DIR) / folder_name;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    EXPECT_FALSE(files.empty());
    for (const auto& file : files) {
      SCOPED_TRACE(file.filename().string());
      std::vector<uint8_t> bytes = ReadFile(file);
      EXPECT_EQ(function(bytes.data(), bytes.size()), 0);
    }
  }
}

}  // namespace

bool RegisterTarget(const char* name, TargetFunction function) {
  Targets()[name] = function;
  return true;
}

}  // namespace tarvel_fuzz
