/*
 * Feeds JSON text and temporary config files to the loader and compares both the options it fills
 * and the lines it logs. Parse tests mostly pass a null record and take ownership of the returned
 * one, while file tests go through paths in a temporary folder. A log capture is created just
 * before the call it watches, since an empty or exact list of entries is often the expectation.
 * The default-file tests depend on process-wide state, the config directory and the current
 * working directory, so the fixture clears the first and a scoped object switches the second.
 */
#include "firebase/core/config_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "firebase/core/embedded_file.h"
#include "testing/log_capture.h"
#include "testing/planted_config.h"
#include "testing/temp_dir.h"

namespace firebase {
namespace {

using testing_support::LogCapture;
using testing_support::PlantedConfig;
using testing_support::ScopedCurrentDir;
using testing_support::TempDir;

// Sets all five fields that the loader warns about when empty, so a clean parse logs nothing.
// Other tests cut it, pad it or put directives around it, so a change here also moves what they
// check.
const char kFullConfig[] = R"json({
  "project_info": {
    "project_number": "123456789",
    "firebase_url": "https://tarvel-demo.firebaseio.com",
    "project_id": "tarvel-demo",
    "storage_bucket": "tarvel-demo.appspot.com"
  },
  "client": [
    {
      "client_info": {
        "mobilesdk_app_id": "1:123456789:android:abc",
        "android_client_info": {"package_name": "com.example.tarvel"}
      },
      "oauth_client": [{"client_id": "x.apps.example.com", "client_type": 3}],
      "api_key": [{"current_key": "AIzaKey1"}],
      "services": {
        "analytics_service": {"status": 2, "analytics_property": {"tracking_id": "UA-1"}},
        "appinvite_service": {"status": 1}
      }
    }
  ],
  "configuration_version": "1"
})json";

const char kDatabaseUrlWarning[] = "Database URL not set in the Firebase config.";

class ConfigLoaderTest : public ::testing::Test {
 protected:
  // The directory is a process-wide string put in front of both default file names. If it were
  // left set, a later test that relies on the working directory would look in an earlier test's
  // folder.
  void TearDown() override { SetConfigDirectory(""); }

  // The JSON of a config with the given project_info and client array bodies.
  static std::string Config(const std::string& project, const std::string& clients) {
    // Both top-level keys are written even for empty bodies, giving `{}` and `[]`. The opening
    // brace is the first character, which lets a test insert another field at index 1.
    return "{\"project_info\": {" + project + "}, \"client\": [" + clients + "]}";
  }
};

TEST_F(ConfigLoaderTest, FullConfigFillsEveryOption) {
  LogCapture capture;
  std::unique_ptr<AppOptions> options(ParseConfigJson(kFullConfig, nullptr));
  ASSERT_NE(options, nullptr);
  EXPECT_STREQ(options->package_name(), "com.example.tarvel");
  EXPECT_STREQ(options->api_key(), "AIzaKey1");
  EXPECT_STREQ(options->app_id(), "1:123456789:android:abc");
  EXPECT_STREQ(options->database_url(), "https://tarvel-demo.firebaseio.com");
  EXPECT_STREQ(options->tracking_id(), "UA-1");
  EXPECT_STREQ(options->messaging_sender_id(), "123456789");
  EXPECT_STREQ(options->storage_bucket(), "tarvel-demo.appspot.com");
  EXPECT_STREQ(options->project_id(), "tarvel-demo");
  // Also covers warnings: one field lost between the JSON and the options would show up here as a
  // "not set" line.
  EXPECT_TRUE(capture.entries().empty());
}

TEST_F(ConfigLoaderTest, EmbeddedSchemaIsTheSchemaFile) {
  EXPECT_STREQ(kGoogleServicesSchema.name, "google_services.fbs");
  std::string text(kGoogleServicesSchema.data, kGoogleServicesSchema.size);
  // The JSON-only parse reads its object against the schema's root type, so without the
  // `root_type` line no config could be parsed.
  EXPECT_NE(text.find("namespace firebase.fbs;"), std::string::npos);
  EXPECT_NE(text.find("root_type GoogleServices;"), std::string::npos);
}

TEST_F(ConfigLoaderTest, UnknownFieldsAreSkipped) {
  // All five warned-about fields are given, so any captured entry must come from the handling of
  // the extra fields.
  std::string json = Config(
      R"("project_id": "p", "unknown_number": 4, "firebase_url": "u", "storage_bucket": "b")",
      R"({"client_info": {"mobilesdk_app_id": "a", "android_client_info":
           {"package_name": "n", "extra": {"deep": [1, 2, {"x": null}]}}},
          "api_key": [{"current_key": "k", "other": "o"}],
          "oauth_client": [{"client_id": "c", "android_info": {"certificate_hash": "h"}}]})");
  // Lands just after the opening brace; the trailing comma separates it from `project_info`.
  json.insert(1, R"("top_level_unknown": {"a": [true, false]}, )");
  LogCapture capture;
  std::unique_ptr<AppOptions> options(ParseConfigJson(json.c_str(), nullptr));
  ASSERT_NE(options, nullptr);
  EXPECT_STREQ(options->package_name(), "n");
  EXPECT_TRUE(capture.entries().empty());
}

// The first client lacks `android_client_info`, the second lacks `client_info` and the third has
// no package name, so the search stops at the fourth. The fifth would qualify too but is not
// reached. Key, app id and package name must all come from that one client, not be gathered across
// several.
TEST_F(ConfigLoaderTest, FirstClientWithAPackageNameIsChosen) {
  std::string json =
      Config(R"("project_id": "p", "firebase_url": "u", "storage_bucket": "b")",
             R"({"client_info": {"mobilesdk_app_id": "first"}, "api_key": [{"current_key": "k1"}]},
         {"api_key": [{"current_key": "k2"}]},
         {"client_info": {"android_client_info": {}}, "api_key": [{"current_key": "k3"}]},
         {"client_info": {"mobilesdk_app_id": "fourth", "android_client_info":
           {"package_name": "pkg4"}}, "api_key": [{}, {"current_key": "k4b"}]},
         {"client_info": {"mobilesdk_app_id": "fifth", "android_client_info":
           {"package_name": "pkg5"}}, "api_key": [{"current_key": "k5"}]})");
  std::unique_ptr<AppOptions> options(ParseConfigJson(json.c_str(), nullptr));
  ASSERT_NE(options, nullptr);
  EXPECT_STREQ(options->package_name(), "pkg4");
  EXPECT_STREQ(options->app_id(), "fourth");
  // The empty object before it has no `current_key`, so the copy loop passes over it instead of
  // stopping.
  EXPECT_STREQ(options->api_key(), "k4b") << "the first entry that has a key";
}

TEST_F(ConfigLoaderTest, EmptyFieldsAreWarnedAboutInOrder) {
  // The sender id and package name that are set here are not among the checked fields. The
  // tracking id stays empty as well, and no warning is expected for it.
  std::string json = Config(R"("project_number": "1")",
                            R"({"client_info": {"android_client_info": {"package_name": "n"}}})");
  LogCapture capture;
  std::unique_ptr<AppOptions> options(ParseConfigJson(json.c_str(), nullptr));
  ASSERT_NE(options, nullptr) << "warnings do not fail the parse";
  // The order is that of the loader's field table, not of the JSON.
  EXPECT_EQ(
      capture.Texts(kLogLevelWarning),
      (std::vector<std::string>{
          kDatabaseUrlWarning, "Storage bucket not set in the Firebase config.",
          "Project ID not set in the Firebase config.", "API key not set in the Firebase config.",
          "App ID not set in the Firebase config."}));
  EXPECT_TRUE(capture.Texts(kLogLevelError).empty());
}

struct BadConfig {
  // Becomes the suffix of the test name, so it must be unique within the suite and use letters,
  // digits or underscores.
  const char* name;
  std::string json;
  std::string error_prefix;
};

class BadConfigTest : public ConfigLoaderTest, public ::testing::WithParamInterface<BadConfig> {};

TEST_P(BadConfigTest, IsRejectedWithItsErrorLine) {
  LogCapture capture;
  EXPECT_EQ(ParseConfigJson(GetParam().json.c_str(), nullptr), nullptr);
  auto errors = capture.Texts(kLogLevelError);
  // Counts errors alone, as warnings about empty fields may come with them. A missing
  // `project_info` skips the client search, so it does not add a second error about the client.
  ASSERT_EQ(errors.size(), 1u);
  // `rfind` with position 0 can match at the start alone, which makes this a prefix check.
  EXPECT_EQ(errors[0].rfind(GetParam().error_prefix, 0), 0u) << errors[0];
}

// Shared by parser errors and the integrity check that follows, so a case with this prefix does
// not say which of the two refused it.
const char kParseFailure[] = "Failed to parse Firebase config: ";
const char kClientMissing[] =
    "'client' data (oauth client ID, API key etc.) not found in Firebase config.";

// The first eight cases are refused before any option is copied; the last three are well-formed
// and fail while the parsed record is read. The truncated text ends at character 200, right after
// the comma that follows the `project_info` object, so the outer object is left open.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfigTest,
    ::testing::Values(
        BadConfig{"Truncated", std::string(kFullConfig).substr(0, 200), kParseFailure},
        BadConfig{"Empty", "", kParseFailure}, BadConfig{"NotAnObject", "[1, 2, 3]", kParseFailure},
        BadConfig{"NumberForString", R"({"project_info": {"project_id": 5}})", kParseFailure},
        BadConfig{"ObjectForString", R"({"project_info": {"project_id": {"a": 1}}})",
                  kParseFailure},
        BadConfig{"StringForTable", R"({"project_info": "p"})", kParseFailure},
        BadConfig{"ObjectForVector", R"({"client": {"client_info": {}}})", kParseFailure},
        BadConfig{"TextForInt", R"({"client": [{"oauth_client": [{"client_type": "x"}]}]})",
                  kParseFailure},
        BadConfig{"NoProjectInfo", R"({"client": []})",
                  "'project_info' not found in Firebase config."},
        BadConfig{"NoClientArray", R"({"project_info": {"project_id": "p"}})", kClientMissing},
        BadConfig{"NoQualifyingClient", R"({"project_info": {}, "client": [{"client_info": {}}]})",
                  kClientMissing}),
    [](const ::testing::TestParamInfo<BadConfig>& info) { return info.param.name; });

// The parser's own messages repeat the text it stopped at, which in a config file may be the
// API key: a log line names where the parse stopped and what was expected there, no more.
class PlantedKeyTest : public ConfigLoaderTest,
                       public ::testing::WithParamInterface<PlantedConfig> {};

TEST_P(PlantedKeyTest, NoLogLineShowsTheKey) {
  TempDir dir;
  std::string path = dir.WriteFile("google-services.json", GetParam().text);
  AppOptions options;
  LogCapture capture;
  bool loaded = LoadConfigFile(path.c_str(), &options);
  // Runs before the branch below, so configs that load are scanned as well, and at all captured
  // log levels.
  for (const LogCapture::Entry& entry : capture.entries()) {
    EXPECT_FALSE(testing_support::ShowsPartOfKey(entry.text)) << entry.text;
  }
  // An empty expected error marks a config that must load, and then the whole key has to arrive in
  // the options.
  if (GetParam().error.empty()) {
    EXPECT_TRUE(loaded);
    EXPECT_STREQ(options.api_key(), testing_support::kPlantedApiKey);
    EXPECT_TRUE(capture.entries().empty());
    return;
  }
  EXPECT_FALSE(loaded);
  // Compares the full line, so position and description must both match. For example, a parser
  // report of "3: 5: error: expecting: string constant instead got: abc" is logged as "3: 5:
  // error: expecting: string constant", with the found text dropped.
  EXPECT_EQ(capture.Texts(kLogLevelError),
            std::vector<std::string>{"Failed to parse Firebase config: " + GetParam().error +
                                     ". Check the config string passed to "
                                     "App::CreateFromJsonConfig()"});
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedKeyTest,
                         ::testing::ValuesIn(testing_support::PlantedKeyConfigs()),
                         [](const ::testing::TestParamInfo<PlantedConfig>& info) {
                           return std::string(info.param.name);
                         });

// The project fields are copied before a client is looked for. With no client array the search
// fails, so the project id is already written while the key is untouched. A caller that needs all
// or nothing must parse into a separate record, as `CompleteRequiredOptions` does.
TEST_F(ConfigLoaderTest, FailureKeepsFieldsAlreadyWrittenToTheCallersRecord) {
  AppOptions options;
  options.set_api_key("mine");
  EXPECT_EQ(ParseConfigJson(R"({"project_info": {"project_id": "p"}})", &options), nullptr);
  EXPECT_STREQ(options.project_id(), "p");
  EXPECT_STREQ(options.api_key(), "mine");
}

// A config file is JSON data, never schema text: a directive could make the parser open any
// path (and a device or pipe made it throw out of the process).
TEST_F(ConfigLoaderTest, SchemaDirectivesInConfigTextAreRefused) {
  TempDir dir;
  // The included file really exists and holds valid schema text, so a refusal cannot be put down
  // to a file that would not open.
  std::string schema = dir.WriteFile("extra.fbs", "attribute \"extra\";\n");
  // Directives stand before the object in three texts and after a complete object in the fourth,
  // so trailing text must be refused too.
  const std::string texts[] = {
      "include \"" + schema + "\";\n" + kFullConfig,
      std::string("include \"/dev/zero\";\n") + kFullConfig,
      std::string("attribute \"x\";\n") + kFullConfig,
      std::string(kFullConfig) + "\nroot_type GoogleServices;",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    // A new capture for each text keeps the count of one error from adding up over the loop.
    LogCapture capture;
    EXPECT_EQ(ParseConfigJson(text.c_str(), nullptr), nullptr);
    auto errors = capture.Texts(kLogLevelError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Failed to parse Firebase config: ", 0), 0u) << errors[0];
  }
}

TEST_F(ConfigLoaderTest, DeeplyNestedJsonIsRejectedWithoutCrashing) {
  // The brackets sit under an unknown field, so the parser meets the nesting while skipping a
  // value, not while filling a table.
  std::string json = R"({"project_info": {"project_id": "p"}, "unknown": )";
  json += std::string(5000, '[') + std::string(5000, ']') + "}";
  LogCapture capture;
  EXPECT_EQ(ParseConfigJson(json.c_str(), nullptr), nullptr);
  EXPECT_FALSE(capture.Texts(kLogLevelError).empty());
}

TEST_F(ConfigLoaderTest, LoadConfigFileReadsUpTo512000Bytes) {
  TempDir dir;
  std::string json = kFullConfig;
  // Trailing spaces are legal JSON whitespace, so the padding changes the size and not the
  // content. The limit is inclusive: 512000 bytes pass and 512001 are refused.
  std::string at_limit = json + std::string(512000 - json.size(), ' ');
  std::string over_limit = at_limit + " ";
  std::string small = dir.WriteFile("limit.json", at_limit);
  std::string big = dir.WriteFile("over.json", over_limit);
  AppOptions options;
  EXPECT_TRUE(LoadConfigFile(small.c_str(), &options));
  LogCapture capture;
  EXPECT_FALSE(LoadConfigFile(big.c_str(), &options));
  EXPECT_TRUE(capture.entries().empty()) << "an oversized file fails silently";
}

TEST_F(ConfigLoaderTest, LoadConfigFileFailsQuietlyOnMissingFilesAndDirectories) {
  TempDir dir;
  AppOptions options;
  LogCapture capture;
  EXPECT_FALSE(LoadConfigFile(dir.Utf8PathOf("absent.json").c_str(), &options));
  // Some platforms let a directory be opened for reading; the seek, size or read checks must then
  // turn it down before any text reaches the parser, which would log.
  EXPECT_FALSE(LoadConfigFile(dir.Utf8Path().c_str(), &options));
  EXPECT_FALSE(LoadConfigFile(nullptr, &options));
  // Silence matters to the default lookup: if a missing file were logged, falling back from the
  // desktop file would print an error even when the second file loads.
  EXPECT_TRUE(capture.entries().empty());
}

TEST_F(ConfigLoaderTest, LoadConfigFileOpensNonAsciiPaths) {
  TempDir dir;
  // The two escaped characters take two and three bytes in UTF-8, so both lengths pass through the
  // path check.
  std::string path = dir.WriteFile(u8"konfigur\u00e4tion-\u65c5.json", kFullConfig);
  AppOptions options;
  EXPECT_TRUE(LoadConfigFile(path.c_str(), &options));
  EXPECT_STREQ(options.project_id(), "tarvel-demo");
}

TEST_F(ConfigLoaderTest, PathThatIsNotUtf8IsReportedAndFails) {
  LogCapture capture;
  AppOptions options;
  // 0xC3 opens a two-byte sequence, but "(" is not a continuation byte. The four characters of
  // "bad-" are bytes 0 to 3, hence "byte 4" in the message, counted from zero.
  const char path[] = "bad-\xC3(.json";
  EXPECT_FALSE(LoadConfigFile(path, &options));
  auto errors = capture.Texts(kLogLevelError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            std::string("Can't convert path '") + path + "' to UTF-16: invalid UTF-8 at byte 4");
}

// Both files are loadable, and the loader returns at the first success. Nothing is merged from the
// second, whose project id would read "tarvel-demo".
TEST_F(ConfigLoaderTest, DefaultConfigPrefersTheDesktopFile) {
  TempDir dir;
  dir.WriteFile("google-services-desktop.json",
                Config(R"("project_id": "desktop")",
                       R"({"client_info": {"android_client_info": {"package_name": "d"}}})"));
  dir.WriteFile("google-services.json", kFullConfig);
  // The slash stops the loader from appending a backslash, which on POSIX would become part of the
  // file name.
  SetConfigDirectory((dir.Utf8Path() + "/").c_str());
  std::unique_ptr<AppOptions> options(LoadDefaultConfig(nullptr));
  ASSERT_NE(options, nullptr);
  EXPECT_STREQ(options->project_id(), "desktop");
}

TEST_F(ConfigLoaderTest, DefaultConfigFallsBackToTheSecondFile) {
  TempDir dir;
  dir.WriteFile("google-services-desktop.json", "{ not json");
  dir.WriteFile("google-services.json", kFullConfig);
  // No directory is set, so the default names are relative and resolve against this folder.
  ScopedCurrentDir cwd(dir.path());
  std::unique_ptr<AppOptions> options(LoadDefaultConfig(nullptr));
  ASSERT_NE(options, nullptr);
  EXPECT_STREQ(options->project_id(), "tarvel-demo");
}

TEST_F(ConfigLoaderTest, WhenBothFilesFailOneErrorNamesBothPaths) {
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  LogCapture capture;
  EXPECT_EQ(LoadDefaultConfig(nullptr), nullptr);
  // Both files are absent, which the file loader does not log. A malformed file would add a parse
  // error of its own ahead of this summary.
  EXPECT_EQ(capture.Texts(kLogLevelError),
            (std::vector<std::string>{"Unable to load Firebase app options "
                                      "([google-services-desktop.json, google-services.json] "
                                      "are missing or malformed)"}));
}

// The directory cannot be read back, so the test makes the load fail and takes the path from the
// error line. This needs folders, and a working directory for the empty case, that hold no
// loadable config.
TEST_F(ConfigLoaderTest, ConfigDirectoryGetsABackslashUnlessItEndsInASeparator) {
  struct Case {
    const char* directory;
    const char* first_path;
  } cases[] = {
      {"C:\\config", "C:\\config\\google-services-desktop.json"},
      {"C:\\config\\", "C:\\config\\google-services-desktop.json"},
      {"/config/", "/config/google-services-desktop.json"},
      {"", "google-services-desktop.json"},
  };
  for (const Case& c : cases) {
    SetConfigDirectory(c.directory);
    LogCapture capture;
    EXPECT_EQ(LoadDefaultConfig(nullptr), nullptr);
    auto errors = capture.Texts(kLogLevelError);
    ASSERT_EQ(errors.size(), 1u);
    // The bracket in front and the comma behind pin the whole first path, so a doubled separator
    // or a stray prefix would not match.
    EXPECT_NE(errors[0].find(std::string("[") + c.first_path + ", "), std::string::npos)
        << errors[0];
  }
}

TEST_F(ConfigLoaderTest, CompleteOptionsWithAllRequiredFieldsTouchesNoFile) {
  TempDir dir;
  // Acts as a tripwire: were the file read, its parse error would appear in the capture.
  dir.WriteFile("google-services.json", "{ broken");
  ScopedCurrentDir cwd(dir.path());
  AppOptions options;
  options.set_app_id("a");
  options.set_api_key("k");
  options.set_project_id("p");
  LogCapture capture;
  EXPECT_TRUE(CompleteRequiredOptions(&options));
  EXPECT_TRUE(capture.entries().empty());
}

// The empty API key alone triggers the load. The file goes into a separate record, from which just
// the empty ones among app id, API key and project id are copied.
TEST_F(ConfigLoaderTest, CompleteOptionsTakesOnlyTheMissingRequiredFields) {
  TempDir dir;
  dir.WriteFile("google-services.json", kFullConfig);
  ScopedCurrentDir cwd(dir.path());
  AppOptions options;
  options.set_app_id("my-app");
  options.set_project_id("my-project");
  options.set_storage_bucket("my-bucket");
  EXPECT_TRUE(CompleteRequiredOptions(&options));
  EXPECT_STREQ(options.api_key(), "AIzaKey1");
  EXPECT_STREQ(options.app_id(), "my-app");
  EXPECT_STREQ(options.project_id(), "my-project");
  EXPECT_STREQ(options.storage_bucket(), "my-bucket");
  EXPECT_STREQ(options.database_url(), "") << "no other field comes from the file";
  EXPECT_STREQ(options.package_name(), "");
}

TEST_F(ConfigLoaderTest, CompleteOptionsWithoutAConfigFileFails) {
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  AppOptions options;
  options.set_app_id("a");
  options.set_api_key("k");
  LogCapture capture;
  EXPECT_FALSE(CompleteRequiredOptions(&options));
  auto errors = capture.Texts(kLogLevelError);
  // The empty project id triggers a lookup, and each layer logs its own failure: first the default
  // lookup, then the completion step, then the final check, which still finds the project id
  // empty.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].rfind("Unable to load Firebase app options", 0), 0u);
  EXPECT_EQ(errors[1], "Failed to load default options when attempting to populate missing fields");
  EXPECT_EQ(errors[2], "App ID, API key, and Project ID must be specified in App options.");
}

}  // namespace
}  // namespace firebase
