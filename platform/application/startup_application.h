#ifndef PLATFORM_APPLICATION_STARTUP_APPLICATION_H_
#define PLATFORM_APPLICATION_STARTUP_APPLICATION_H_

// Errors: nothing throws; a failure of the host is shown on the line of its call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/application/demo_apps.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/embedder/application_abi.h"

namespace tarvel_application {

// The Dart side of Tarvel's start-up, as the application's Dart code runs it: it asks the Core
// plugin for the existing apps (initializeCore), initialises each app of the assets' app list
// (initializeApp), asks for the apps again, and keeps every reply. The view shows the title,
// the entrypoint arguments and one line per call with its decoded reply, updated as replies
// come. The calls go one after the other, each once the previous one has its reply.
//
// Made and destroyed by the library's start and stop functions; platform thread only (the
// engine calls it there). A failure of the host (no handler, an error envelope, a reply that
// does not decode) is shown on its line, never raised.
class StartupApplication {
 public:
  static constexpr char kTitle[] = "Tarvel";
  static constexpr char kInitializeCoreChannel[] =
      "dev.flutter.pigeon.firebase_core_platform_interface.FirebaseCoreHostApi.initializeCore";
  static constexpr char kInitializeAppChannel[] =
      "dev.flutter.pigeon.firebase_core_platform_interface.FirebaseCoreHostApi.initializeApp";

  explicit StartupApplication(const TarvelApplicationContext& context);

  StartupApplication(const StartupApplication&) = delete;
  StartupApplication& operator=(const StartupApplication&) = delete;

  // Shows the first content and sends the first call.
  void Run();

  // What a reply means, as one line of text; public for tests.
  static std::string DescribeReply(const std::string& method, const uint8_t* reply, size_t size,
                                   bool answered);

  // The message of initializeApp for `app`; public for tests.
  static std::vector<uint8_t> InitializeAppMessage(const DemoApp& app);

 private:
  struct Call {
    std::string label;
    std::string method;
    std::string channel;
    std::vector<uint8_t> message;
    std::string outcome;  // Empty while waiting.
  };

  static void OnReply(const uint8_t* reply, size_t size, bool answered, void* user_data);
  void SendNext();
  void Show();

  void* engine_;
  decltype(TarvelApplicationContext::send_message) send_message_;
  decltype(TarvelApplicationContext::set_content) set_content_;
  std::vector<std::string> header_lines_;
  std::vector<Call> calls_;
  size_t next_call_ = 0;
};

}  // namespace tarvel_application

#endif  // PLATFORM_APPLICATION_STARTUP_APPLICATION_H_
