// End to end: the real Tarvel.exe started from the bundle, watched from outside as a person
// (and the operating system) would see it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/windows_support.h"
#include "platform/flutter/embedder/flutter_windows.h"
#include "runner/win32_window.h"
#include "testing/app_data_folder.h"
#include "testing/child_process.h"
#include "testing/scoped_environment.h"
#include "testing/temp_dir.h"
#include "testing/window_probe.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::QuoteArgument;
using testing_support::TempDir;
using testing_support::WaitUntil;

constexpr std::chrono::seconds kPatience(90);
constexpr char kCoreChannels[] = "dev.flutter.pigeon.firebase_core_platform_interface.";

fs::path BundleFolder() { return fs::u8path(TARVEL_BUNDLE_DIR); }

std::wstring CommandLine(const fs::path& executable, const std::vector<std::wstring>& arguments) {
  std::wstring line = QuoteArgument(executable.wstring());
  for (const std::wstring& argument : arguments) line += L" " + QuoteArgument(argument);
  return line;
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

HWND WindowOf(const ChildProcess& process) {
  std::vector<HWND> windows =
      testing_support::FindTopLevelWindows(Win32Window::kClassName, process.id());
  return windows.empty() ? nullptr : windows.front();
}

// The message boxes (dialog class #32770) of process `process_id`.
std::vector<HWND> MessageBoxesOf(DWORD process_id) {
  return testing_support::FindTopLevelWindows(L"#32770", process_id);
}

std::string TitleOf(HWND window) {
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  return base::Utf8FromUtf16(title);
}

// What a box says: the texts of its parts, one per line.
std::string TextOf(HWND box) {
  std::string text;
  for (const std::wstring& part : testing_support::ChildWindowTexts(box)) {
    text += base::Utf8FromUtf16(part) + "\n";
  }
  return text;
}

// A copy of the bundle (hard links where the file system has them) that a test may break.
class BundleCopy {
 public:
  BundleCopy() : folder_(temp_.path() / "bundle") {
    std::error_code error;
    fs::copy(BundleFolder(), folder_,
             fs::copy_options::recursive | fs::copy_options::create_hard_links, error);
    if (error) {
      fs::remove_all(folder_, error);
      fs::copy(BundleFolder(), folder_, fs::copy_options::recursive);
    }
  }
  const fs::path& path() const { return folder_; }

 private:
  TempDir temp_;
  fs::path folder_;
};

// Starts the bundle in `folder` from this program, whose console it has, and expects it to end
// by itself without ever showing a window or a message box; what it printed in `*output`.
std::optional<DWORD> RunExpectingNoWindow(const fs::path& folder, bool* window_shown,
                                          std::string* output = nullptr) {
  ChildProcess tarvel(CommandLine(folder / "Tarvel.exe", {}), fs::temp_directory_path().wstring());
  EXPECT_TRUE(tarvel.started());
  *window_shown = false;
  WaitUntil(
      [&] {
        HWND window = WindowOf(tarvel);
        if (window != nullptr && IsWindowVisible(window)) *window_shown = true;
        if (!MessageBoxesOf(tarvel.id()).empty()) *window_shown = true;
        return !tarvel.Running();
      },
      kPatience);
  std::optional<DWORD> code = tarvel.Wait(std::chrono::seconds(10));
  if (output != nullptr) *output = tarvel.Output();
  return code;
}

TEST(TarvelExeTest, RunsFromTheBundleShowsItsFrameAndClosesWithZero) {
  // The program records its heartbeat below this folder; what it writes goes again at the end.
  testing_support::ScopedAppDataFolder app_data;
  TempDir temp;
  fs::path transcript = temp.path() / "transcript.txt";
  testing_support::ScopedEnvironment environment("TARVEL_DART_TRANSCRIPT",
                                                 temp.Utf8PathOf("transcript.txt"));
  // Started from another folder: the data folder is found beside the executable.
  ChildProcess tarvel(CommandLine(BundleFolder() / "Tarvel.exe", {L"--flavor", L"end to end"}),
                      temp.path().wstring());
  ASSERT_TRUE(tarvel.started());

  // Hidden until the engine has presented a frame.
  bool seen_hidden_without_frame = false;
  bool shown_before_frame = false;
  ASSERT_TRUE(WaitUntil(
      [&] {
        HWND window = WindowOf(tarvel);
        if (window == nullptr) return !tarvel.Running();
        bool framed = ReadText(transcript).find(" presented: ") != std::string::npos;
        if (IsWindowVisible(window)) {
          shown_before_frame = !framed;
          return true;
        }
        if (!framed) seen_hidden_without_frame = true;
        return false;
      },
      kPatience))
      << tarvel.Output();
  ASSERT_TRUE(tarvel.Running()) << tarvel.Output();
  EXPECT_FALSE(shown_before_frame);
  (void)seen_hidden_without_frame;  // Depends on timing; shown here for whoever debugs.

  HWND window = WindowOf(tarvel);
  UINT dpi =
      FlutterDesktopGetDpiForMonitor(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST));
  double scale = dpi / 96.0;
  RECT rect = {};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, static_cast<int>(10 * scale));
  EXPECT_EQ(rect.top, static_cast<int>(10 * scale));
  EXPECT_EQ(rect.right - rect.left, static_cast<int>(1280 * scale));
  EXPECT_EQ(rect.bottom - rect.top, static_cast<int>(720 * scale));

  // The start-up calls and their replies, as drawn.
  ASSERT_TRUE(
      WaitUntil([&] { return ReadText(transcript).find("Start-up finished") != std::string::npos; },
                kPatience))
      << ReadText(transcript);
  std::string text = ReadText(transcript);
  EXPECT_NE(text.find("Entrypoint arguments: \"--flavor\", \"end to end\""), std::string::npos)
      << text;
  for (const char* call : {"FirebaseCoreHostApi.initializeCore: null",
                           "FirebaseCoreHostApi.initializeApp: [\"tarvel-demo\", #129["}) {
    EXPECT_NE(text.find(std::string(kCoreChannels) + call), std::string::npos) << call;
  }
  EXPECT_NE(text.find("initializeApp \"tarvel-demo\": app tarvel-demo (project tarvel-demo)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("initializeCore: 1 app: tarvel-demo (project tarvel-demo)"),
            std::string::npos)
      << text;
  fs::path heartbeats = app_data.path() / "firebase-heartbeat";
  EXPECT_TRUE(WaitUntil(
      [&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(heartbeats, error)) {
          if (entry.path().filename().u8string().rfind(u8"heartbeats-", 0) == 0) return true;
        }
        return false;
      },
      kPatience))
      << heartbeats.u8string();

  // What the screen shows is the painted frame: mostly one plain background that is neither
  // black nor white, with text on it.
  testing_support::ScreenCapture capture;
  ASSERT_TRUE(WaitUntil(
      [&] {
        capture = testing_support::CaptureClientArea(window);
        return !capture.pixels.empty() && capture.ShareOf(capture.DominantColor()) > 0.5 &&
               capture.DominantColor() != 0;
      },
      kPatience));
  uint32_t background = capture.DominantColor();
  EXPECT_NE(background, 0x000000u);
  EXPECT_NE(background, 0xFFFFFFu);
  double text_share = 1.0 - capture.ShareOf(background);
  EXPECT_GT(text_share, 0.002) << "no text on the frame";
  EXPECT_LT(text_share, 0.5);

  // Closed from outside, as a person closes it: the process ends with 0.
  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(tarvel.Wait(kPatience), std::optional<DWORD>(0)) << tarvel.Output();
}

TEST(TarvelExeTest, WithoutAUsableDataFolderExitsWithOneAndNeverShows) {
  struct Case {
    const char* name;
    const char* removed;
  };
  for (const Case& c : {Case{"no app.so", "data/app.so"}, Case{"no data folder", "data"}}) {
    SCOPED_TRACE(c.name);
    BundleCopy bundle;
    fs::remove_all(bundle.path() / fs::u8path(c.removed));
    bool shown = true;
    std::string output;
    EXPECT_EQ(RunExpectingNoWindow(bundle.path(), &shown, &output), std::optional<DWORD>(1));
    EXPECT_FALSE(shown) << "a window or a message box showed";
    // Started with a console: the cause is printed there, as the box would say it.
    EXPECT_NE(output.find("flutter_windows: the engine cannot start: "), std::string::npos)
        << output;
    EXPECT_NE(output.find("Failed to create view controller."), std::string::npos) << output;
  }
}

TEST(TarvelExeTest, WithoutAConsoleAFailedStartShowsOneBoxThatSaysWhyAndExitsWithOne) {
  enum class Damage { kRemoved, kCutInHalf, kEmptied };
  struct Case {
    const char* name;
    const char* broken;  // relative to the bundle
    Damage damage;
    const char* cause;      // what the box says after the name of `broken`
    bool standard_handles;  // else none at all, as from Explorer
  };
  const Case kCases[] = {
      {"no data folder", "data", Damage::kRemoved, "\" is missing", true},
      {"no data folder, no standard handles", "data", Damage::kRemoved, "\" is missing", false},
      {"no app.so", "data/app.so", Damage::kRemoved, "\" is missing", true},
      {"app.so cut in half", "data/app.so", Damage::kCutInHalf, "\" cannot be loaded: ", true},
      {"empty icudtl.dat", "data/icudtl.dat", Damage::kEmptied, "\" is missing or empty", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BundleCopy bundle;
    fs::path broken = bundle.path() / fs::u8path(c.broken);
    fs::remove_all(broken);
    if (c.damage != Damage::kRemoved) {
      // A file of its own, not a link to the bundle's.
      fs::copy_file(BundleFolder() / fs::u8path(c.broken), broken);
      fs::resize_file(broken, c.damage == Damage::kEmptied ? 0 : fs::file_size(broken) / 2);
    }
    // Started as from a shortcut: no console to inherit or attach to.
    std::vector<std::wstring> arguments = {(bundle.path() / "Tarvel.exe").wstring()};
    if (!c.standard_handles) arguments.insert(arguments.begin(), L"--no-standard-handles");
    ChildProcess launcher(CommandLine(fs::u8path(TARVEL_START_WITHOUT_CONSOLE), arguments),
                          fs::temp_directory_path().wstring(), DETACHED_PROCESS);
    ASSERT_TRUE(launcher.started());
    DWORD tarvel_id = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
          tarvel_id = static_cast<DWORD>(std::strtoul(launcher.Output().c_str(), nullptr, 10));
          return tarvel_id != 0 || !launcher.Running();
        },
        kPatience));
    ASSERT_NE(tarvel_id, 0u) << launcher.Output();

    std::vector<HWND> boxes;
    ASSERT_TRUE(WaitUntil(
        [&] {
          boxes = MessageBoxesOf(tarvel_id);
          return (!boxes.empty() && IsWindowVisible(boxes.front())) || !launcher.Running();
        },
        kPatience))
        << "no message box showed";
    ASSERT_EQ(boxes.size(), 1u) << "the program ended without a box: " << launcher.Output();
    HWND box = boxes.front();
    EXPECT_EQ(TitleOf(box), "Tarvel");
    std::string text = TextOf(box);
    EXPECT_NE(text.find("Tarvel could not start:"), std::string::npos) << text;
    EXPECT_NE(text.find("flutter_windows: the engine cannot start: "), std::string::npos) << text;
    std::string named = broken.filename().u8string() + c.cause;
    EXPECT_NE(text.find(named), std::string::npos) << named << "\n" << text;
    EXPECT_NE(text.find("Failed to create view controller."), std::string::npos) << text;
    EXPECT_NE(text.find("Reinstalling Tarvel may mend this."), std::string::npos) << text;
    // The program waits for the person, with no window of its own shown.
    EXPECT_TRUE(launcher.Running());
    for (HWND window : testing_support::FindTopLevelWindows(Win32Window::kClassName, tarvel_id)) {
      EXPECT_FALSE(IsWindowVisible(window));
    }

    // Closed with its button, as a person closes it: the program ends with 1.
    HWND ok = GetDlgItem(box, IDOK);
    ASSERT_NE(ok, nullptr) << text;
    PostMessageW(ok, BM_CLICK, 0, 0);
    EXPECT_EQ(launcher.Wait(kPatience), std::optional<DWORD>(1)) << launcher.Output();
    // What it wrote to standard error still went on to where that pointed.
    if (c.standard_handles) {
      EXPECT_NE(launcher.Output().find("Failed to create view controller."), std::string::npos)
          << launcher.Output();
    }
  }
}

TEST(TarvelExeTest, MissingPluginLibraryKeepsItFromStarting) {
  BundleCopy bundle;
  fs::remove(bundle.path() / "url_launcher_windows_plugin.dll");
  bool shown = true;
  std::optional<DWORD> code = RunExpectingNoWindow(bundle.path(), &shown);
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0u);
  EXPECT_NE(*code, 1u) << "refused by the system, not by the program";
  EXPECT_FALSE(shown);
}

// The heartbeat file of the app that the start-up initialises, once it is there (not its lock
// file, nor a temporary one: those have a suffix).
std::optional<fs::path> HeartbeatFile(const fs::path& app_data) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(app_data / "firebase-heartbeat", error)) {
    std::string name = entry.path().filename().u8string();
    if (name.rfind("heartbeats-", 0) == 0 && name.find('.') == std::string::npos) {
      return entry.path();
    }
  }
  return std::nullopt;
}

TEST(TarvelExeTest, ACrashLeavesAReportAndTheHeartbeatFileWhole) {
  testing_support::ScopedAppDataFolder app_data;
  fs::path reports = app_data.path() / "tarvel-crash-reports";
  std::error_code error;
  fs::remove_all(reports, error);
  // Today's heartbeat is saved by this run, not found from an earlier one.
  fs::remove_all(app_data.path() / "firebase-heartbeat", error);
  // The application, on a thread of its own, dereferences null when told.
  BundleCopy bundle;
  // Removed first: the copy's app.so may be a hard link to the bundle's, which an overwrite
  // would change too.
  fs::remove(bundle.path() / "data" / "app.so");
  fs::copy_file(fs::u8path(TARVEL_CRASHING_APPLICATION), bundle.path() / "data" / "app.so");
  TempDir temp;
  fs::path trigger = temp.path() / "crash-now";
  ChildProcess tarvel(
      CommandLine(bundle.path() / "Tarvel.exe", {L"--crash-when=" + trigger.wstring()}),
      temp.path().wstring());
  ASSERT_TRUE(tarvel.started());

  // Read once it is there and not held by a save (which may keep others from reading it).
  std::optional<fs::path> heartbeat;
  std::string stored;
  ASSERT_TRUE(WaitUntil(
      [&] {
        heartbeat = HeartbeatFile(app_data.path());
        if (heartbeat.has_value()) stored = ReadText(*heartbeat);
        return !stored.empty() || !tarvel.Running();
      },
      kPatience));
  ASSERT_FALSE(stored.empty()) << tarvel.Output();

  std::ofstream(trigger).put('!');
  std::optional<DWORD> code = tarvel.Wait(kPatience);
  ASSERT_TRUE(code.has_value()) << "still running after the crash";
  EXPECT_EQ(*code, 0xC0000005u) << tarvel.Output();

  // The heartbeat file is as the last save left it.
  EXPECT_EQ(ReadText(*heartbeat), stored);
  std::vector<fs::path> texts;
  for (const auto& entry : fs::directory_iterator(reports, error)) {
    if (entry.path().extension() == ".txt") texts.push_back(entry.path());
  }
  ASSERT_EQ(texts.size(), 1u);
  std::string report = ReadText(texts[0]);
  for (const char* expected :
       {"\nVersion: 1.0.22+42\n", "\nException: 0xc0000005 EXCEPTION_ACCESS_VIOLATION at 0x",
        " in app.so+0x", ", writing 0x0\n", "\n  #0 app.so+0x", " Tarvel.exe stamp 0x",
        " app.so stamp 0x", " flutter_windows.dll stamp 0x",
        // A name longer than 32 characters, whole.
        " desktop_webview_window_plugin.dll stamp 0x"}) {
    EXPECT_NE(report.find(expected), std::string::npos) << expected << "\n" << report;
  }
  fs::remove_all(reports, error);
}

}  // namespace
