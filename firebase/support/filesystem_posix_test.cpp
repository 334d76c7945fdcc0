// Where the POSIX files find the local application-data folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "firebase/support/filesystem.h"
#include "testing/temp_dir.h"

namespace firebase {
namespace {

// Sets (or, for null, removes) one environment variable while it lives. Tests change the
// environment only while no other thread of theirs runs.
// NOLINTBEGIN(concurrency-mt-unsafe)
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may stop being valid once the variable
    // is changed below.
    if (const char* previous = std::getenv(name)) previous_ = previous;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // A variable that was unset before is removed again, not set to an empty string. Nested objects
  // undo their changes in reverse order, so the outermost one restores the original value.
  ~ScopedEnvironment() {
    if (previous_) {
      setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  // No value means the variable was unset, which is distinct from being set to "".
  std::optional<std::string> previous_;
};
// NOLINTEND(concurrency-mt-unsafe)

TEST(AppDataDirPosixTest, FolderComesFromXdgDataHomeElseHome) {
  testing_support::TempDir home;
  const std::string share = home.Utf8Path() + "/.local/share";
  std::filesystem::create_directories(share);
  struct Case {
    const char* name;
    const char* xdg_data_home;
    std::string expected;
  };
  // The first case keeps a pointer into this string, so it must outlive the table.
  const std::string absolute = home.Utf8Path() + "/data";
  const Case cases[] = {
      {"absolute XDG_DATA_HOME", absolute.c_str(), absolute + "/tarvel"},
      {"unset XDG_DATA_HOME", nullptr, share + "/tarvel"},
      {"empty XDG_DATA_HOME", "", share + "/tarvel"},
      {"relative XDG_DATA_HOME", "data", share + "/tarvel"},
  };
  // HOME stays set for the whole table: the first case shows that an absolute XDG_DATA_HOME wins
  // over it, the others that they fall back to it.
  ScopedEnvironment home_variable("HOME", home.Utf8Path().c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one pass only, so the variable is restored before the next case sets it.
    ScopedEnvironment data_home("XDG_DATA_HOME", c.xdg_data_home);
    EXPECT_EQ(AppDataDir("tarvel", false, nullptr), c.expected);
  }
}

TEST(AppDataDirPosixTest, NeitherVariableIsAFailedLookUpWithItsSignedCode) {
  ScopedEnvironment data_home("XDG_DATA_HOME", nullptr);
  // The cast gives both list elements the same type; a bare nullptr beside "" would not let the
  // compiler deduce one.
  for (const char* home : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(home == nullptr ? "HOME unset" : "HOME empty");
    ScopedEnvironment home_variable("HOME", home);
    // The look-up comes before the choice between creating and joining, so both values must fail
    // alike.
    for (bool create : {true, false}) {
      std::string error;
      EXPECT_EQ(AppDataDir("firebase-heartbeat", create, &error), "");
      // 0x800700CB is 2147942603 unsigned; less 2^32 it is -2147024693, the signed form that the
      // message shows.
      EXPECT_EQ(error,
                "Failed to find the local application data directory (error code: -2147024693)");
    }
  }
}

// Creating a directory below a regular file fails with ENOTDIR, not EEXIST. The path is therefore
// never examined, and the message has no "non-directory already exists" ending.
TEST(AppDataDirPosixTest, DataFolderThatIsAFileCannotHoldLevels) {
  testing_support::TempDir temp;
  std::string file = temp.WriteFile("not-a-folder", "x");
  ScopedEnvironment data_home("XDG_DATA_HOME", file.c_str());
  std::string error;
  EXPECT_EQ(AppDataDir("firebase-heartbeat", true, &error), "");
  EXPECT_EQ(error, "Could not create directory " + file + "/firebase-heartbeat");
}

// Each maximal ill-formed subsequence (a lead byte and the continuation bytes that are valid
// for it) becomes one U+FFFD, as the Unicode standard recommends.
TEST(TextConversionPosixTest, EachMaximalIllFormedSubsequenceBecomesOneReplacement) {
  // U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // The count of replacements depends on how far a sequence was still valid. After E0 the next
  // byte must be A0 to BF, so in E0 80 80 each byte fails alone and gives three. F0 90 80 is a
  // correct start that merely lacks its last byte, so it gives one.
  const Case cases[] = {
      {"overlong three-byte form", "\xE0\x80\x80", r + r + r},
      {"encoded surrogate", "\xED\xA0\x80", r + r + r},
      {"last code point before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", r + r + r + r},
      {"truncated lead before a letter", "\xE2Z", r + "Z"},
      {"truncated four-byte form at the end", "\xF0\x90\x80", r},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Native text is UTF-8 here too, so the same input can go through both directions and must be
    // repaired identically.
    EXPECT_EQ(Utf8ToNative(c.input), c.expected);
    EXPECT_EQ(NativeToUtf8(c.input), c.expected);
  }
}

}  // namespace
}  // namespace firebase
