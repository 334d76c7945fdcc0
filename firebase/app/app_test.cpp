#include "firebase/app/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "firebase/core/app_initializer.h"
#include "firebase/core/callback_queue.h"
#include "firebase/core/cleanup_registry.h"
#include "firebase/core/library_registry.h"
#include "firebase/core/log.h"
#include "firebase/heartbeat/date_provider.h"
#include "firebase/heartbeat/heartbeat_log.h"
#include "firebase/heartbeat/heartbeat_storage.h"
#include "testing/app_data_folder.h"
#include "testing/log_capture.h"
#include "testing/planted_config.h"
#include "testing/temp_dir.h"

namespace firebase {

// Makes apps that the registry never saw, as a creator that lost a race for a name would.
class AppTestPeer {
 public:
  // The constructor is private and open to this class as a friend. The app's destructor still
  // calls `RemoveApp`, which has to notice that the registry does not hold this very app.
  static std::unique_ptr<App> MakeUnregistered(const std::string& name, const AppOptions& options) {
    return std::unique_ptr<App>(new App(name, options));
  }
};

namespace {

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::ScopedAppDataFolder;
using testing_support::ScopedCurrentDir;
using testing_support::TempDir;

// The user agent of the runtime's own entries alone, in name order.
constexpr char kBuiltinAgent[] =
    "fire-cpp/13.11.0 fire-cpp-arch/x86_64 fire-cpp-buildsrc/github_action_built "
    "fire-cpp-os/windows fire-cpp-stl/MD";

// The defaults fill the three required options, so no configuration file is needed. The package
// name stays unset, which makes the storage key of an app "alpha" just ".alpha".
AppOptions Options(const std::string& api_key = "key", const std::string& app_id = "1:2:web:3",
                   const std::string& project_id = "project") {
  AppOptions options;
  options.set_api_key(api_key.c_str());
  options.set_app_id(app_id.c_str());
  options.set_project_id(project_id.c_str());
  options.set_messaging_sender_id("sender");
  options.set_storage_bucket("bucket");
  return options;
}

std::vector<std::string> Names(const std::vector<App*>& apps) {
  std::vector<std::string> names;
  for (const App* app : apps) names.emplace_back(app->name());
  return names;
}

// Every test gets its own application-data folder (the heartbeat files land there), an empty
// working folder (no configuration file unless the test writes one), a log that neither
// prints nor aborts, and a registry that is empty before and after.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { DeleteLibraryRegistry(); }
  void TearDown() override {
    DestroyAllApps();
    // Removing the last app already deletes the library registry, but a test that ends without
    // apps may still have libraries registered.
    DeleteLibraryRegistry();
    // Undoes the Verbose level that the logging test sets, so that later tests do not see debug
    // lines.
    SetMinLogLevel(kLogLevelInfo);
  }

  // The heartbeat log in the file of `file_name`; empty when there is no such file.
  HeartbeatLog ReadHeartbeatFile(const std::string& file_name) const {
    // Binary mode matters on Windows, where text mode would translate line ends and stop at a 0x1A
    // byte inside the encoded log.
    std::ifstream in(app_data_.path() / "firebase-heartbeat" / file_name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return DecodeHeartbeatLog(bytes.data(), bytes.size());
  }

  ScopedAppDataFolder app_data_;
  TempDir working_folder_;
  // Declared after `working_folder_`, whose path it reads; members are destroyed in reverse order,
  // so this one ends before the folder does.
  ScopedCurrentDir in_working_folder_{working_folder_.path()};
  LogCapture log_;
};

TEST_F(AppTest, CreatedAppIsRegisteredWithACopyOfItsOptions) {
  AppOptions options = Options();
  options.set_database_url("https://db.example");
  App* app = CreateApp(options, "alpha");
  ASSERT_NE(app, nullptr);

  EXPECT_STREQ(app->name(), "alpha");
  EXPECT_EQ(app->options(), options);
  EXPECT_TRUE(app->init_results().empty());
  EXPECT_NE(app->heartbeat_controller(), nullptr);
  EXPECT_EQ(FindApp("alpha"), app);
  EXPECT_NE(FindAppLogger("alpha"), nullptr);
  EXPECT_NE(CleanupRegistry::ForOwner(app), nullptr);
  EXPECT_TRUE(IsCallbackModuleActive());
  // Only the name `kDefaultAppName` makes an app the default one.
  EXPECT_EQ(DefaultApp(), nullptr);
  EXPECT_EQ(GetUserAgent(), kBuiltinAgent);
}

TEST_F(AppTest, SameNameTwiceGivesTheFirstAppWithItsOptions) {
  App* first = CreateApp(Options("first-key"), "alpha");
  // The name is found before the options are looked at, so "second-key" is never used. Both
  // pointers are the same app, and deleting each of them would free it twice.
  App* second = CreateApp(Options("second-key"), "alpha");

  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_STREQ(first->options().api_key(), "first-key");
  EXPECT_EQ(log_.Texts(kLogLevelError),
            std::vector<std::string>{"App alpha already created, options will not be applied."});
  EXPECT_EQ(ListApps().size(), 1u);
}

TEST_F(AppTest, MissingRequiredOptionWithoutConfigFileCreatesNothing) {
  EXPECT_EQ(CreateApp(Options("key", "id", ""), "alpha"), nullptr);

  EXPECT_TRUE(ListApps().empty());
  EXPECT_EQ(FindApp("alpha"), nullptr);
  EXPECT_FALSE(IsCallbackModuleActive());
  EXPECT_TRUE(log_.Has(kLogLevelError,
                       "App ID, API key, and Project ID must be specified in App options."));
  // The built-in libraries are registered only after the required options are complete, so a
  // refused app leaves no version behind.
  EXPECT_EQ(GetLibraryVersion("fire-cpp"), "");
  EXPECT_FALSE(fs::exists(app_data_.path() / "firebase-heartbeat" / "heartbeats-alpha"));
}

TEST_F(AppTest, MissingApiKeyIsTakenFromTheConfigFile) {
  working_folder_.WriteFile("google-services.json", R"json({
    "project_info": {"project_number": "9", "project_id": "file-project"},
    "client": [{"client_info": {"mobilesdk_app_id": "file-id",
                                "android_client_info": {"package_name": "com.file"}},
                "api_key": [{"current_key": "file-key"}]}]})json");

  // Only the API key is empty here, so it is the one value that should come from the file,
  // although the file offers others too.
  App* app = CreateApp(Options(""), "alpha");
  ASSERT_NE(app, nullptr);

  EXPECT_STREQ(app->options().api_key(), "file-key");
  EXPECT_STREQ(app->options().app_id(), "1:2:web:3");
  EXPECT_STREQ(app->options().project_id(), "project");
  EXPECT_STREQ(app->options().messaging_sender_id(), "sender");
  // The package name is not a required option, so "com.file" is not copied. If it were, the app's
  // storage key and its heartbeat file would change.
  EXPECT_STREQ(app->options().package_name(), "");
}

TEST_F(AppTest, DefaultAppFromConfigTakesTheWholeFile) {
  // The working folder is still empty, so there is nothing to load.
  EXPECT_EQ(CreateDefaultAppFromConfig(), nullptr);
  EXPECT_TRUE(log_.Has(kLogLevelError,
                       "Unable to load Firebase app options ([google-services-desktop.json, "
                       "google-services.json] are missing or malformed)"));

  working_folder_.WriteFile("google-services-desktop.json", R"json({
    "project_info": {"project_number": "9", "project_id": "file-project"},
    "client": [{"client_info": {"mobilesdk_app_id": "file-id",
                                "android_client_info": {"package_name": "com.file"}},
                "api_key": [{"current_key": "file-key"}]}]})json");
  App* app = CreateDefaultAppFromConfig();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(DefaultApp(), app);
  EXPECT_STREQ(app->name(), "__FIRAPP_DEFAULT");
  EXPECT_STREQ(app->options().project_id(), "file-project");
  // Here the options come from the file as a whole, so the package name is set, unlike when a
  // single missing option is filled in.
  EXPECT_STREQ(app->options().package_name(), "com.file");
}

TEST_F(AppTest, ListsOtherAppsByNameThenTheDefaultApp) {
  EXPECT_EQ(FindApp("a"), nullptr);
  EXPECT_EQ(DefaultOrFirstApp(), nullptr);

  App* b = CreateApp(Options(), "b");
  App* default_app = CreateDefaultApp(Options());
  App* a = CreateApp(Options(), "a");
  App* upper = CreateApp(Options(), "Z");

  // Names compare by bytes, so "Z" comes before "a". The map itself holds the default app between
  // them, because '_' lies between 'Z' and 'a', and `ListApps` moves it to the end.
  EXPECT_EQ(ListApps(), (std::vector<App*>{upper, a, b, default_app}));
  EXPECT_EQ(DefaultApp(), default_app);
  EXPECT_EQ(DefaultOrFirstApp(), default_app);
  EXPECT_EQ(FindApp("c"), nullptr);

  delete default_app;
  EXPECT_EQ(DefaultApp(), nullptr);
  // With the default app gone, the first entry of the map is taken, which is "Z".
  EXPECT_EQ(DefaultOrFirstApp(), upper);
  EXPECT_EQ(Names(ListApps()), (std::vector<std::string>{"Z", "a", "b"}));
}

TEST_F(AppTest, LogsCreationAndRemovalWithTheOptionsAndTheKeyMasked) {
  SetMinLogLevel(kLogLevelVerbose);
  AppOptions options = Options("k e y");
  options.set_storage_bucket("");
  std::unique_ptr<App> app(CreateApp(options, "alpha"));
  ASSERT_NE(app, nullptr);
  app.reset();

  std::vector<std::string> lines = log_.Texts(kLogLevelDebug);
  ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Creating Firebase App alpha for Firebase C++ 13.11.0");
  EXPECT_EQ(lines[1], "Validating semaphore creation.");
  std::smatch added;
  ASSERT_TRUE(std::regex_match(
      lines[2], added,
      std::regex("Added app name=alpha: options, api_key=k\\.\\.\\. \\(5 bytes\\), "
                 "app_id=1:2:web:3, "
                 "database_url=, messaging_sender_id=sender, storage_bucket=, "
                 "project_id=project \\((0x[0-9a-f]{8})\\)")))
      << lines[2];
  EXPECT_EQ(lines[3], "Deleting app alpha (" + added[1].str() + ")");
}

// An app's API key is a secret: whether it comes from the caller or from a planted
// configuration file, well formed or not, no line at any level shows it.
TEST_F(AppTest, NoLogLineShowsTheApiKey) {
  SetMinLogLevel(kLogLevelVerbose);
  {
    std::unique_ptr<App> app(CreateApp(Options(testing_support::kPlantedApiKey), "from-caller"));
    ASSERT_NE(app, nullptr);
  }
  for (const testing_support::PlantedConfig& config : testing_support::PlantedKeyConfigs()) {
    SCOPED_TRACE(config.name);
    working_folder_.WriteFile("google-services.json", config.text);
    std::unique_ptr<App> app(CreateApp(Options(""), config.name));
    EXPECT_EQ(app != nullptr, config.error.empty());
  }
  EXPECT_TRUE(log_.Has(kLogLevelError,
                       "Failed to parse Firebase config: 9: 71: error: expecting: string "
                       "constant. Check the config string passed to App::CreateFromJsonConfig()"));
  int added = 0;
  for (const LogCapture::Entry& entry : log_.entries()) {
    EXPECT_FALSE(testing_support::ShowsPartOfKey(entry.text)) << entry.text;
    if (entry.text.find("api_key=AIza... (39 bytes), app_id=") != std::string::npos) ++added;
  }
  EXPECT_EQ(added, 2) << "the key from the caller and from the well-formed file";
}

TEST_F(AppTest, LastAppTakesTheLibraryRegistryAndCallbackModuleWithIt) {
  RegisterLibrary("zezivad-ovev-irid", "4.14.0", nullptr);
  std::unique_ptr<App> first(CreateApp(Options(), "first"));
  std::unique_ptr<App> second(CreateApp(Options(), "second"));
  // A library registered before any app exists survives the creation of apps. It comes last
  // because the agent lists entries in name order.
  EXPECT_EQ(GetUserAgent(), std::string(kBuiltinAgent) + " zezivad-ovev-irid/4.14.0");

  // Each registered app holds one reference on the callback module, so removing the first of two
  // leaves it active.
  first.reset();
  EXPECT_TRUE(IsCallbackModuleActive());
  EXPECT_EQ(GetLibraryVersion("zezivad-ovev-irid"), "4.14.0");
  second.reset();
  EXPECT_FALSE(IsCallbackModuleActive());
  EXPECT_EQ(GetLibraryVersion("zezivad-ovev-irid"), "");

  std::unique_ptr<App> third(CreateApp(Options(), "third"));
  // The new first app registers the built-in entries again, but the extra library went with the
  // old registry and does not return.
  EXPECT_EQ(GetUserAgent(), kBuiltinAgent);
  EXPECT_TRUE(log_.Texts(kLogLevelWarning).empty());
}

TEST_F(AppTest, RecordsTodaysHeartbeatInAFileNamedAfterTheStorageKey) {
  // The date is read before and after, since midnight may pass while the apps are recording;
  // either date is then accepted.
  const std::string before = DateProviderImpl().CurrentDate();
  AppOptions with_package = Options();
  with_package.set_package_name("com.example");
  std::unique_ptr<App> plain(CreateApp(Options(), "alpha"));
  std::unique_ptr<App> packaged(CreateApp(with_package, "beta"));
  std::unique_ptr<App> default_app(CreateDefaultApp(Options()));
  ASSERT_TRUE(plain && packaged && default_app);
  // Destroying an app lets its due recording finish first.
  plain.reset();
  packaged.reset();
  default_app.reset();
  const std::string after = DateProviderImpl().CurrentDate();

  // The storage key is the package name, a dot and the app name. The dots do not appear in the
  // file name: "com.example.beta" becomes "comexamplebeta", and ".alpha" becomes "alpha".
  for (const char* file_name :
       {"heartbeats-alpha", "heartbeats-comexamplebeta", "heartbeats-__FIRAPP_DEFAULT"}) {
    SCOPED_TRACE(file_name);
    HeartbeatLog log = ReadHeartbeatFile(file_name);
    ASSERT_EQ(log.heartbeats.size(), 1u);
    EXPECT_EQ(log.heartbeats.begin()->first, kBuiltinAgent);
    ASSERT_EQ(log.heartbeats.begin()->second.size(), 1u);
    const std::string& date = log.heartbeats.begin()->second[0];
    EXPECT_TRUE(date == before || date == after) << date;
    EXPECT_EQ(log.last_logged_date, date);
  }
}

// An app destroyed right after its creation, before its worker has run: the recording still
// happens, under the user agent of the time, and its log lines still have the app's logger.
TEST_F(AppTest, AppDestroyedAtOnceStillRecordsUnderItsUserAgent) {
  // Whether the worker has started by the time of the delete is a matter of timing, so several
  // rounds give the early case more chances. A new name each round means a new file, which must
  // hold exactly one user agent.
  for (int round = 0; round < 20; ++round) {
    const std::string name = "quick" + std::to_string(round);
    SCOPED_TRACE(name);
    delete CreateApp(Options(), name.c_str());
    HeartbeatLog log = ReadHeartbeatFile(HeartbeatStorage::FileNameForKey("." + name));
    ASSERT_EQ(log.heartbeats.size(), 1u);
    EXPECT_EQ(log.heartbeats.begin()->first, kBuiltinAgent);
  }
  // A controller that throws while it is made or started is logged at Error and otherwise ignored,
  // so this check would show it.
  EXPECT_TRUE(log_.Texts(kLogLevelError).empty());
}

TEST_F(AppTest, ThreadsCreatingTheSameNamesAllGetTheRegisteredApp) {
  const std::vector<std::string> names = {"a", "b", "c", "__FIRAPP_DEFAULT"};
  constexpr int kThreads = 8;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::vector<App*>> created(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (size_t i = 0; i < names.size(); ++i) {
          // Each thread starts at another place in the list: thread 1 asks for b, c, the default
          // name and then a. With 8 threads and 4 names, two threads share each starting name and
          // race for it.
          const std::string& name = names[(i + static_cast<size_t>(t)) % names.size()];
          // Each thread appends only to its own vector, and the outer vector got its full size
          // before the threads started, so no lock is needed.
          created[static_cast<size_t>(t)].push_back(CreateApp(Options(), name.c_str()));
        }
      });
    }
    for (std::thread& thread : threads) thread.join();

    ASSERT_EQ(ListApps().size(), names.size());
    for (int t = 0; t < kThreads; ++t) {
      for (size_t i = 0; i < names.size(); ++i) {
        // The same rotation as in the threads, to pair each stored pointer with the name it was
        // asked for.
        const std::string& name = names[(i + static_cast<size_t>(t)) % names.size()];
        App* app = created[static_cast<size_t>(t)][i];
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app, FindApp(name.c_str())) << name;
      }
    }
    // Of the 32 calls, 4 create an app and the other 28, which is 7 times 4, log that it exists
    // already.
    EXPECT_EQ(log_.Texts(kLogLevelError).size(), (kThreads - 1) * names.size());
    // Without this the next round would count the errors of this one as well.
    log_.Clear();
    DestroyAllApps();
    EXPECT_TRUE(ListApps().empty());
    EXPECT_FALSE(IsCallbackModuleActive());
  }
}

TEST_F(AppTest, AddingARegisteredNameFailsTheCheck) {
  App* app = CreateApp(Options(), "alpha");
  ASSERT_NE(app, nullptr);
  std::map<std::string, int32_t> results;

  // The check fails before anything is stored or a callback-module reference is taken, so the
  // registered app is unaffected.
  EXPECT_EQ(AddApp(app, &results), nullptr);
  EXPECT_EQ(log_.Texts(kLogLevelAssert), std::vector<std::string>{"!existing_app"});
  EXPECT_EQ(ListApps(), std::vector<App*>{app});
}

TEST_F(AppTest, UnregisteredAppOfTheSameNameLeavesTheRegisteredOneAlone) {
  App* registered = CreateApp(Options(), "alpha");
  ASSERT_NE(registered, nullptr);

  // The temporary app is destroyed at once. `RemoveApp` finds an entry named "alpha", sees that it
  // points to another app and returns without running cleanups or releasing a reference.
  AppTestPeer::MakeUnregistered("alpha", Options()).reset();
  EXPECT_EQ(FindApp("alpha"), registered);
  EXPECT_TRUE(IsCallbackModuleActive());

  // The registered app's own reference is the last one: nothing was released for the other.
  delete registered;
  EXPECT_FALSE(IsCallbackModuleActive());
  EXPECT_TRUE(log_.Texts(kLogLevelWarning).empty());
}

struct InitializerCalls {
  std::vector<std::string> events;
};
// The initializer callbacks receive only the app, so they reach the event list through this
// pointer. It must be set from before the app is created until after it is destroyed.
InitializerCalls* g_initializer_calls = nullptr;

int32_t OnCreated(App* app) {
  g_initializer_calls->events.push_back(std::string("created ") + app->name());
  // An arbitrary result that the test looks for in `init_results`.
  return 42;
}
void OnDestroyed(App* app) {
  g_initializer_calls->events.push_back(std::string("destroyed ") + app->name());
}
void OnCleanup(void* object) {
  g_initializer_calls->events.push_back("cleanup " + *static_cast<std::string*>(object));
}

TEST_F(AppTest, InitializersAndCleanupsRunForEachApp) {
  InitializerCalls calls;
  g_initializer_calls = &calls;
  AppInitializerEntry entry{"app-test", &OnCreated, &OnDestroyed, true};
  RegisterAppInitializer(&entry);

  std::unique_ptr<App> app(CreateApp(Options(), "alpha"));
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->init_results(), (std::map<std::string, int32_t>{{"app-test", 42}}));
  std::string object = "feature";
  CleanupRegistry::ForOwner(app.get())->AddCleanup(&object, &OnCleanup);
  // Destroyed by hand while `object` and `calls` still exist, because the cleanup reads the one
  // and all the callbacks write to the other.
  app.reset();

  // An initializer left registered would run for the apps of later tests and write through the
  // null pointer set next.
  internal::UnregisterAppInitializer("app-test");
  g_initializer_calls = nullptr;
  // The cleanups of the app's registry entry run before the initializers' teardowns, so "cleanup
  // feature" comes ahead of "destroyed alpha".
  EXPECT_EQ(calls.events,
            (std::vector<std::string>{"created alpha", "cleanup feature", "destroyed alpha"}));
}

}  // namespace
}  // namespace firebase
