/*
 * Runs the view controller with a real engine and application: start-up from good and broken data
 * folders, frames, messages and replies, entrypoint arguments, font reloads and the order of
 * destruction. Each test builds its own controller. Work posted to the platform thread waits until
 * RunTasks runs it, so the same expectation can differ before and after that call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/flutter/client_wrapper/flutter_view_controller.h"
#include "platform/flutter/client_wrapper/plugin.h"
#include "platform/flutter/client_wrapper/plugin_registrar_manager.h"
#include "platform/flutter/embedder/engine_testing.h"
#include "testing/scoped_environment.h"
#include "testing/stderr_capture.h"
#include "testing/temp_dir.h"

namespace flutter {
namespace {

namespace fs = std::filesystem;
using testing_support::StderrCapture;
using testing_support::TempDir;

constexpr char kInitializeCore[] =
    "dev.flutter.pigeon.firebase_core_platform_interface.FirebaseCoreHostApi.initializeCore";

// The data folder that the build lays out beside the test executables.
fs::path BuiltDataFolder() { return fs::u8path(TARVEL_TEST_DATA_DIR); }

std::wstring WidePath(const fs::path& path) { return path.wstring(); }

// The text passes through a fixed buffer, so a test can find only what fits in its 4096 bytes, the
// ending null included.
std::string ContentText(FlutterViewController& controller) {
  char buffer[4096];
  TarvelViewContentText(controller.view()->view(), buffer, sizeof(buffer));
  return buffer;
}

// Runs the platform thread's work until nothing is left (the application's calls and their
// replies chain one after the other).
void RunTasks(FlutterViewController& controller) {
  // The limit keeps a test from hanging when tasks go on posting tasks. Reaching it raises no
  // failure here; the expectations that follow have to notice the unfinished work.
  for (int i = 0; i < 100; ++i) {
    if (TarvelEngineRunPendingTasks(controller.engine()->engine()) == 0) return;
  }
}

// A copy of the built data folder in a temporary folder, to be broken by a test.
class DataFolder {
 public:
  DataFolder() : folder_(temp_.path() / "data") {
    fs::copy(BuiltDataFolder(), folder_, fs::copy_options::recursive);
  }
  const fs::path& path() const { return folder_; }

 private:
  // Declared before folder_, whose initial value is built from this member's path; members are
  // initialized in the order of declaration.
  TempDir temp_;
  fs::path folder_;
};

TEST(ViewControllerTest, StartsFromTheDataFolderBesideTheExecutable) {
  // Relative, as the program passes it: taken from the executable's folder, whatever the
  // current folder is.
  FlutterViewController controller(320, 200, EngineProject(L"data"));
  ASSERT_NE(controller.engine(), nullptr);
  ASSERT_NE(controller.view(), nullptr);
}

TEST(ViewControllerTest, FailsWithoutAUsableDataFolder) {
  struct Case {
    // A plain function pointer is enough because the lambdas below capture nothing; each gets the
    // folder to break as its argument.
    const char* name;
    void (*breakage)(const fs::path& data);
  };
  const Case kCases[] = {
      {"no data folder", [](const fs::path& data) { fs::remove_all(data); }},
      {"no flutter_assets", [](const fs::path& data) { fs::remove_all(data / "flutter_assets"); }},
      {"no icudtl.dat", [](const fs::path& data) { fs::remove(data / "icudtl.dat"); }},
      {"empty icudtl.dat",
       [](const fs::path& data) { std::ofstream(data / "icudtl.dat", std::ios::trunc); }},
      {"no app.so", [](const fs::path& data) { fs::remove(data / "app.so"); }},
      {"app.so is not a library",
       [](const fs::path& data) { std::ofstream(data / "app.so", std::ios::trunc) << "text"; }},
      {"app.so is a folder",
       [](const fs::path& data) {
         // The file has to go first: create_directory does not replace an existing file with a
         // folder.
         fs::remove(data / "app.so");
         fs::create_directory(data / "app.so");
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that one breakage does not carry over into the next.
    DataFolder data;
    c.breakage(data.path());
    // Capturing starts before the controller is built, since the expected lines are written during
    // its construction.
    StderrCapture stderr_text;
    FlutterViewController controller(320, 200, EngineProject(WidePath(data.path())));
    EXPECT_EQ(controller.engine(), nullptr);
    EXPECT_EQ(controller.view(), nullptr);
    // The engine's reason comes first where it shares this module's standard error.
    std::vector<std::string> lines = stderr_text.Lines();
    // An assertion rather than an expectation, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Failed to create view controller.");
    if (lines.size() > 1) {
      // rfind with position 0 can match only at the start of the line, so the result 0 means that
      // the line begins with this text.
      EXPECT_EQ(lines[0].rfind("flutter_windows: the engine cannot start: ", 0), 0u);
    }
    controller.ForceRedraw();  // Harmless on a failed controller.
  }
}

TEST(ViewControllerTest, NextFrameCallbackRunsOnceAfterTheFramePresented) {
  FlutterViewController controller(320, 200, EngineProject(L"data"));
  ASSERT_NE(controller.engine(), nullptr);
  int calls = 0;
  uint64_t frames_at_call = 0;
  FlutterDesktopViewRef view = controller.view()->view();
  // The lambda holds references to the two locals above and is called from RunTasks, while they
  // are still in scope. It stores the frame count at the moment of the call, which shows whether a
  // frame had been presented by then.
  controller.engine()->SetNextFrameCallback([&] {
    ++calls;
    frames_at_call = TarvelViewFrameCount(view);
  });
  EXPECT_EQ(calls, 0) << "not before a frame";
  controller.ForceRedraw();
  EXPECT_EQ(calls, 0) << "not from inside the drawing";
  RunTasks(controller);
  EXPECT_EQ(calls, 1);
  EXPECT_GE(frames_at_call, 1u);
  // A second frame with no new callback set: the count has to stay at 1, which shows that the
  // first callback was dropped after its call.
  controller.ForceRedraw();
  RunTasks(controller);
  EXPECT_EQ(calls, 1) << "once only";
}

TEST(ViewControllerTest, AFrameDrawnNowTakesThePlaceOfOneStillWaiting) {
  FlutterViewController controller(320, 200, EngineProject(L"data"));
  ASSERT_NE(controller.engine(), nullptr);
  FlutterDesktopViewRef view = controller.view()->view();
  // Start-up may leave frames waiting; they are run first so that the counts below are relative to
  // a settled number.
  RunTasks(controller);
  const uint64_t start = TarvelViewFrameCount(view);

  // Asked for, then drawn before the loop came to it: one frame, not two.
  controller.engine()->ReloadSystemFonts();
  controller.ForceRedraw();
  RunTasks(controller);
  // With start at 5, for example, the count must be 6: the forced frame also serves the earlier
  // request, and the loop adds none.
  EXPECT_EQ(TarvelViewFrameCount(view), start + 1);

  // A request after that frame still gets a frame of its own.
  controller.ForceRedraw();
  // The order is now reversed, so the request is not covered by the forced frame. From start + 1,
  // the forced frame gives start + 2 and the requested one start + 3.
  controller.engine()->ReloadSystemFonts();
  RunTasks(controller);
  EXPECT_EQ(TarvelViewFrameCount(view), start + 3);
}

TEST(ViewControllerTest, ApplicationShowsEachCallWithItsReply) {
  FlutterViewController controller(320, 200, EngineProject(L"data"));
  // Stops the test here on a failed start, as the code below uses the engine and the view without
  // checking them for null.
  ASSERT_NE(controller.engine(), nullptr);
  EXPECT_NE(ContentText(controller).find("initializeCore: waiting"), std::string::npos)
      << "the application starts with the engine; its calls wait for the loop";
  // initializeCore answered with an error envelope, the rest without a handler.
  controller.engine()->messenger()->SetMessageHandler(
      kInitializeCore, [](const uint8_t*, size_t, const BinaryReply& reply) {
        // ["boom", "it failed", null]
        const uint8_t error[] = {12,  3,   7,   4,   'b', 'o', 'o', 'm', 7,   9,
                                 'i', 't', ' ', 'f', 'a', 'i', 'l', 'e', 'd', 0};
        reply(error, sizeof(error));
      });
  RunTasks(controller);
  std::string text = ContentText(controller);
  EXPECT_NE(text.find("initializeCore: error boom: it failed"), std::string::npos) << text;
  EXPECT_NE(text.find("initializeApp \"tarvel-demo\": no handler (empty reply)"), std::string::npos)
      << text;
  // The count covers all outcomes: a call answered with an error and a call without a handler both
  // count as answered.
  EXPECT_NE(text.find("Start-up finished: 3 calls answered."), std::string::npos) << text;
}

TEST(ViewControllerTest, TranscriptRecordsMessagesRepliesAndFrames) {
  TempDir temp;
  fs::path transcript = temp.path() / "transcript.txt";
  // Set before the controller is built, and restored only after it is gone, because this object is
  // declared in the outer scope.
  testing_support::ScopedEnvironment environment("TARVEL_DART_TRANSCRIPT",
                                                 temp.Utf8PathOf("transcript.txt"));
  {
    FlutterViewController controller(320, 200, EngineProject(L"data"));
    ASSERT_NE(controller.engine(), nullptr);
    RunTasks(controller);
  }
  // Read only after the inner scope has destroyed the controller, so that the engine has ended
  // before the file is opened.
  std::ifstream file(transcript);
  std::stringstream text;
  text << file.rdbuf();
  std::string lines = text.str();
  // Messages are numbered per process; the reply names its message's number.
  std::smatch message;
  // The parentheses capture the message's number, which message[1] gives to the search for the
  // matching reply. A fixed number would depend on which tests ran earlier in the same process.
  ASSERT_TRUE(std::regex_search(
      lines, message, std::regex(std::string("message ([0-9]+) on ") + kInitializeCore + ": null")))
      << lines;
  EXPECT_NE(lines.find("reply " + message[1].str() + " on " + kInitializeCore + ": (empty)"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("#129[\"AIza"), std::string::npos) << "the options record, decoded";
  EXPECT_NE(lines.find("presented: Tarvel | Entrypoint arguments: none"), std::string::npos)
      << lines;
}

TEST(ViewControllerTest, EntrypointArgumentsReachTheApplication) {
  EngineProject project(L"data");
  // The empty argument in the middle must arrive as an argument of its own, not vanish. The last
  // one has a character outside ASCII, as two UTF-8 bytes; its final e is written \x65 because a
  // hex escape takes in every hex digit that follows, and a plain e would become part of it.
  project.set_dart_entrypoint_arguments({"one", "", "thr\xC3\xA9\x65"});
  FlutterViewController controller(320, 200, project);
  ASSERT_NE(controller.engine(), nullptr);
  EXPECT_NE(
      ContentText(controller).find("Entrypoint arguments: \"one\", \"\", \"thr\xC3\xA9\x65\""),
      std::string::npos);
}

TEST(ViewControllerTest, FontReloadsAreCounted) {
  FlutterViewController controller(320, 200, EngineProject(L"data"));
  ASSERT_NE(controller.engine(), nullptr);
  FlutterDesktopEngineRef engine = controller.engine()->engine();
  // The count is read without RunTasks in between, so it has to change within ReloadSystemFonts
  // itself, not when the frame is drawn.
  EXPECT_EQ(TarvelEngineFontReloadCount(engine), 0);
  controller.engine()->ReloadSystemFonts();
  controller.engine()->ReloadSystemFonts();
  EXPECT_EQ(TarvelEngineFontReloadCount(engine), 2);
}

// Destroying the controller ends the view first, then the engine with its registrars: a plugin
// going away finds no view any more, but its messenger still available.
TEST(ViewControllerTest, ViewGoesBeforeTheEngineAndItsPlugins) {
  // Each default is the opposite of what the test expects at the end, so a plugin whose destructor
  // never runs fails all three checks.
  struct Observation {
    bool destroyed = false;
    bool had_view = true;
    bool messenger_available = false;
  };
  class ObservingPlugin : public Plugin {
   public:
    ObservingPlugin(PluginRegistrarWindows* registrar, Observation* observation)
        : registrar_(registrar), observation_(observation) {}
    // The checks sit in the destructor because this is the moment under test: the registrar must
    // still be usable here, though its view is gone.
    ~ObservingPlugin() override {
      observation_->destroyed = true;
      observation_->had_view = registrar_->GetView() != nullptr;
      observation_->messenger_available = FlutterDesktopMessengerIsAvailable(
          FlutterDesktopPluginRegistrarGetMessenger(registrar_->registrar()));
    }

   private:
    PluginRegistrarWindows* registrar_;
    Observation* observation_;
  };

  // Declared outside the controller's scope: the plugin writes to it while the controller is being
  // destroyed, and the expectations read it afterwards.
  Observation observation;
  {
    FlutterViewController controller(320, 200, EngineProject(L"data"));
    ASSERT_NE(controller.engine(), nullptr);
    PluginRegistrarWindows* registrar = PluginRegistrarManager::GetInstance().GetRegistrar(
        controller.engine()->GetRegistrarForPlugin("Observer"));
    // Shows that there was a view to lose; without this, a registrar that never had one would pass
    // the check on had_view.
    ASSERT_NE(registrar->GetView(), nullptr);
    // The registrar takes ownership of the plugin, so the test never deletes it itself.
    registrar->AddPlugin(std::make_unique<ObservingPlugin>(registrar, &observation));
  }
  EXPECT_TRUE(observation.destroyed);
  EXPECT_FALSE(observation.had_view);
  EXPECT_TRUE(observation.messenger_available);
}

}  // namespace
}  // namespace flutter
