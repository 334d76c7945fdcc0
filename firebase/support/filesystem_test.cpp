/*
 * Checks the application-folder paths, the creation of single directories and the text
 * conversions, with expectations that hold on both systems. The folder tests share a fixture: they
 * build the expected path from its scoped folder, call the helper, then look at the disk through
 * std::filesystem. The error text starts as a marker, so a test can tell a success that left it
 * alone from a failure that replaced it. The conversion tests need no folder and compare results
 * as UTF-8, which keeps their tables independent of the width of native characters.
 */
#include "firebase/support/filesystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/app_data_folder.h"

namespace firebase {
namespace {

namespace fs = std::filesystem;
using testing_support::ScopedAppDataFolder;

const char kUntouched[] = "untouched";

// Names the encoding explicitly, since on Windows a path made from plain char text would be read
// in the system's code page instead of UTF-8.
fs::path PathOf(const std::string& utf8) { return fs::u8path(utf8); }

// GoogleTest builds a new fixture object for each test, so the folder member and the marker in the
// error text are set up afresh every time.
class AppDataDirTest : public ::testing::Test {
 protected:
  // The result a call for `relative` must give: the folder exactly as the system names it,
  // then "/" and the name.
  std::string Expected(const std::string& relative) const {
    return folder_.Utf8Path() + "/" + relative;
  }

  ScopedAppDataFolder folder_;
  std::string error_ = kUntouched;
};

TEST_F(AppDataDirTest, CreatesTheFolderAndFindsItAgain) {
  // The first round creates the directory. The second collides with it and succeeds only because
  // the path is then found to be a directory.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "missing before" : "there before");
    std::string path = AppDataDir("firebase-heartbeat", true, &error_);
    EXPECT_EQ(path, Expected("firebase-heartbeat"));
    EXPECT_EQ(error_, kUntouched);
    EXPECT_TRUE(fs::is_directory(PathOf(path)));
  }
}

TEST_F(AppDataDirTest, CreatesEachLevelWhateverTheExtraSlashes) {
  // All five spellings reduce to the components "tarvel-a" and "b". The first pass creates both
  // levels and the later ones find them there, so for those the returned path is the telling
  // check.
  for (const char* name :
       {"tarvel-a/b", "/tarvel-a/b", "tarvel-a//b", "tarvel-a/b/", "//tarvel-a//b//"}) {
    SCOPED_TRACE(name);
    std::string path = AppDataDir(name, true, &error_);
    EXPECT_EQ(path, Expected("tarvel-a/b"));
    EXPECT_EQ(error_, kUntouched);
    EXPECT_TRUE(fs::is_directory(folder_.path() / "tarvel-a"));
    EXPECT_TRUE(fs::is_directory(folder_.path() / "tarvel-a" / "b"));
  }
}

TEST_F(AppDataDirTest, NameOfOnlySlashesIsTheFolderItself) {
  // The walk meets no component, so nothing is appended: the result has no trailing slash.
  EXPECT_EQ(AppDataDir("///", true, &error_), folder_.Utf8Path());
  EXPECT_EQ(error_, kUntouched);
}

TEST_F(AppDataDirTest, WithoutCreationNothingIsTouchedAndTheNameStaysAsGiven) {
  // Without creation the name is not split, so the double and the trailing slash both survive in
  // the result.
  EXPECT_EQ(AppDataDir("tarvel-x//y/", false, &error_), Expected("tarvel-x//y/"));
  EXPECT_EQ(error_, kUntouched);
  EXPECT_FALSE(fs::exists(folder_.path() / "tarvel-x"));
}

TEST_F(AppDataDirTest, NonAsciiNamesKeepTheirCharacters) {
  // Holds characters of two, three and four UTF-8 bytes, spread over two levels. The four-byte one
  // lies beyond U+FFFF and needs a surrogate pair where native text is UTF-16.
  const std::string name = "tarvel-\xC3\xA9t\xC3\xA9/\xE2\x98\x83\xF0\x9D\x84\x9E";
  EXPECT_EQ(AppDataDir(name.c_str(), true, &error_), Expected(name));
  EXPECT_TRUE(fs::is_directory(PathOf(Expected(name))));
}

TEST_F(AppDataDirTest, RefusesMissingNamesAndBackslashes) {
  struct Case {
    const char* name;
    bool create;
    const char* error;
  };
  // The backslash rows come with and without creation because the name is checked before the two
  // ways part.
  const Case cases[] = {
      {nullptr, true, "AppDataDir failed: no app_name provided"},
      {"", false, "AppDataDir failed: no app_name provided"},
      {"tarvel\\b", true, "AppDataDir failed: app_name should not contain backward slashes"},
      {"tarvel\\b", false, "AppDataDir failed: app_name should not contain backward slashes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name == nullptr ? "(null)" : c.name) + (c.create ? " +create" : ""));
    std::string error;
    EXPECT_EQ(AppDataDir(c.name, c.create, &error), "");
    EXPECT_EQ(error, c.error);
    // Without an out-parameter the failure stays.
    EXPECT_EQ(AppDataDir(c.name, c.create, nullptr), "");
  }
  // The refusal comes before any level is made, so not even the part in front of the backslash may
  // exist.
  EXPECT_FALSE(fs::exists(folder_.path() / "tarvel"));
}

// Puts a regular file first at the second level, then at the first. In the first half the walk
// accepts "tarvel-a", stops at "file" and never tries "b".
TEST_F(AppDataDirTest, FileInTheWayStopsTheWalkAndKeepsTheLevelsBeforeIt) {
  fs::create_directory(folder_.path() / "tarvel-a");
  std::ofstream(folder_.path() / "tarvel-a" / "file") << "x";
  EXPECT_EQ(AppDataDir("tarvel-a/file/b", true, &error_), "");
  EXPECT_EQ(error_, "Could not create directory " + Expected("tarvel-a/file") +
                        ": non-directory already exists");
  EXPECT_FALSE(fs::exists(folder_.path() / "tarvel-a" / "file" / "b"));

  // The whole tree has to go before a file can take the name of its top level.
  fs::remove_all(folder_.path() / "tarvel-a");
  std::ofstream(folder_.path() / "tarvel-a") << "x";
  // With no place for an error text, the empty result alone must report the failure.
  EXPECT_EQ(AppDataDir("tarvel-a/b", true, nullptr), "");
  // The file in the way is left as it was, not replaced by a directory.
  EXPECT_TRUE(fs::is_regular_file(folder_.path() / "tarvel-a"));
}

TEST_F(AppDataDirTest, CreateDirectoryLevelReportsWhatIsInTheWay) {
  NativeString base = Utf8ToNative(folder_.Utf8Path());
  NativeString directory = base + NativeChar('/') + Utf8ToNative("tarvel-level");
  EXPECT_TRUE(CreateDirectoryLevel(directory, &error_));
  // Repeated on purpose: a directory that is already there counts as success and leaves the error
  // text alone.
  EXPECT_TRUE(CreateDirectoryLevel(directory, &error_));
  EXPECT_EQ(error_, kUntouched);

  // Two levels are missing here and the helper makes only the last one, so the system refuses.
  // Nothing occupies the path, hence the message without a reason.
  NativeString missing_parent = directory + Utf8ToNative("/no/such");
  EXPECT_FALSE(CreateDirectoryLevel(missing_parent, &error_));
  EXPECT_EQ(error_, "Could not create directory " + Expected("tarvel-level/no/such"));

  std::ofstream(folder_.path() / "tarvel-level" / "file") << "x";
  EXPECT_FALSE(CreateDirectoryLevel(directory + Utf8ToNative("/file"), &error_));
  EXPECT_EQ(error_, "Could not create directory " + Expected("tarvel-level/file") +
                        ": non-directory already exists");
}

TEST(TextConversionTest, EmptyTextConvertsToEmptyTextWithoutError) {
  std::string error = kUntouched;
  EXPECT_TRUE(Utf8ToNative("", &error).empty());
  EXPECT_EQ(NativeToUtf8(NativeString(), &error), "");
  // A null pointer is accepted here because the count of 0 is tested first; with a count of 3 it
  // fails, as a later test shows.
  EXPECT_EQ(NativeToUtf8(nullptr, 0, &error), "");
  EXPECT_EQ(error, kUntouched);
}

TEST(TextConversionTest, WellFormedTextRoundTrips) {
  // The last text is given its length of 3, since a string built from the literal alone would stop
  // at the zero byte. It shows that the conversions go by length and not by a terminator.
  for (const std::string& text :
       {std::string("heartbeats-__FIRAPP_DEFAULT"), std::string("caf\xC3\xA9 \xE2\x98\x83"),
        std::string("\xF0\x9D\x84\x9E\xF4\x8F\xBF\xBF"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(text);
    std::string error = kUntouched;
    NativeString native = Utf8ToNative(text, &error);
    EXPECT_FALSE(native.empty());
    EXPECT_EQ(NativeToUtf8(native, &error), text);
    // The overload with pointer and count must agree with the string overload, which forwards to
    // it.
    EXPECT_EQ(NativeToUtf8(native.data(), static_cast<int>(native.size()), &error), text);
    EXPECT_EQ(error, kUntouched);
  }
}

// Malformed UTF-8 is repaired, never refused. The same table runs against the Windows
// conversion (under Wine) and the POSIX one; it holds the cases on which every decoder that
// follows the Unicode recommendation agrees (see filesystem_posix_test.cpp for the rest).
TEST(TextConversionTest, MalformedUtf8BecomesReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // A byte that cannot continue the sequence before it starts a new one. In C3 E2 82, E2 cuts off
  // C3 and then opens a form that the end of the text cuts off, so two replacements result. C0 can
  // never lead a sequence, so C0 and 80 are replaced separately.
  const Case cases[] = {
      {"stray continuation", "\x80", r},
      {"invalid byte between letters", "a\xFFz", "a" + r + "z"},
      {"overlong two-byte form", "\xC0\x80", r + r},
      {"lead byte F5", "\xF5\x80", r + r},
      {"truncated at the end", "ab\xE2\x82", "ab" + r},
      {"truncated before a letter", "\xE2\x82Z", r + "Z"},
      {"truncated four-byte form", "\xF0\x9D\x84z", r + "z"},
      {"two truncated forms", "\xC3\xE2\x82", r + r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error = kUntouched;
    // The repair happens in this first conversion; the way back only has to carry the replacement
    // characters through unchanged.
    NativeString native = Utf8ToNative(c.input, &error);
    EXPECT_EQ(NativeToUtf8(native, &error), c.expected);
    EXPECT_EQ(error, kUntouched);
  }
}

TEST(TextConversionTest, NegativeCountOrMissingTextFails) {
  std::string error;
  EXPECT_EQ(NativeToUtf8(nullptr, 3, &error), "");
  EXPECT_EQ(error, "NativeToUtf8 failed with code 87");
  NativeString text = Utf8ToNative("abc");
  error.clear();
  // The pointer is valid this time, so the negative count alone must cause the failure.
  EXPECT_EQ(NativeToUtf8(text.data(), -1, &error), "");
  EXPECT_EQ(error, "NativeToUtf8 failed with code 87");
  EXPECT_EQ(NativeToUtf8(text.data(), -1, nullptr), "");
}

}  // namespace
}  // namespace firebase
