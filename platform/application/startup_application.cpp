/*
 * Queues channel calls at construction and works through them one reply at a time, showing the
 * progress as lines of text. The queue asks for the core's apps, initialises each app from the
 * file and asks again. Run draws the page and sends the first call; each reply then stores its
 * description, redraws and sends the next call, so no call goes out before the previous one is
 * answered. The object's address travels as the callback's user data, so it must live as long as a
 * reply can come.
 */
#include "platform/application/startup_application.h"

#include <filesystem>
#include <memory>

#include "platform/application/dart_codec.h"

namespace tarvel_application {
namespace {

using flutter::EncodableList;
using flutter::EncodableValue;

// The wire positions of the options record (129) that this application fills.
const char* const kOptionFields[14] = {
    "api_key",         "app_id",          "messaging_sender_id", "project_id",     "extra_option_4",
    "database_url",    "storage_bucket",  "extra_option_7",      "tracking_id",    "extra_option_9",
    "extra_option_10", "extra_option_11", "extra_option_12",     "extra_option_13"};
// The leading positions of the table above that may not be null on the wire. The order of the
// table is the wire order, so moving a name changes which field its option fills.
constexpr size_t kRequiredOptions = 4;

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// Null for a position past the end as well as for a value that is not a text, so callers need one
// test for both. The pointer is into the list and lasts no longer than it.
const std::string* TextAt(const EncodableList& list, size_t index) {
  return index < list.size() ? std::get_if<std::string>(&list[index]) : nullptr;
}

// "tarvel-demo (project tarvel-demo)" for an app record (130), whose options record (129)
// holds the project id at position 3.
std::string DescribeApp(const EncodableValue& value) {
  const DartRecord* app = AsRecord(value);
  if (app == nullptr || app->type != DartRecordSerializer::kAppType) return "an unexpected value";
  const std::string* name = TextAt(app->fields, 0);
  std::string text = name != nullptr ? *name : "(no name)";
  // Records come from the wire and may have fewer fields than expected, so the size is tested
  // before indexing; without an options record the app is described by its name alone.
  const DartRecord* options = app->fields.size() > 1 ? AsRecord(app->fields[1]) : nullptr;
  const std::string* project = options != nullptr ? TextAt(options->fields, 3) : nullptr;
  if (project != nullptr) text += " (project " + *project + ")";
  return text;
}

}  // namespace

StartupApplication::StartupApplication(const TarvelApplicationContext& context)
    : engine_(context.engine),
      send_message_(context.send_message),
      set_content_(context.set_content) {
  std::string arguments;
  for (int i = 0; i < context.argc; ++i) {
    if (i != 0) arguments += ", ";
    arguments += Quote(context.argv[i] != nullptr ? context.argv[i] : "");
  }
  header_lines_.push_back("Entrypoint arguments: " + (context.argc == 0 ? "none" : arguments));

  std::vector<uint8_t> null_message =
      *DartRecordSerializer::Codec().EncodeMessage(EncodableValue());
  calls_.push_back(
      Call{"initializeCore", "initializeCore", kInitializeCoreChannel, null_message, ""});

  std::vector<DemoApp> apps;
  std::string error;
  std::filesystem::path assets =
      std::filesystem::u8path(context.assets_path != nullptr ? context.assets_path : "");
  // If this fails, apps is still empty and the loop below adds nothing: the two initializeCore
  // calls still run, and the header line gives the reason. With two apps in the file the queue
  // holds four calls.
  if (ReadDemoApps(assets, &apps, &error)) {
    std::string names;
    for (const DemoApp& app : apps) names += (names.empty() ? "" : ", ") + app.name;
    header_lines_.push_back(std::string("Apps in ") + kDemoAppsFileName + ": " +
                            (apps.empty() ? "none" : names));
  } else {
    header_lines_.push_back(std::string("Apps in ") + kDemoAppsFileName + ": " + error);
  }
  for (const DemoApp& app : apps) {
    calls_.push_back(Call{"initializeApp " + Quote(app.name), "initializeApp",
                          kInitializeAppChannel, InitializeAppMessage(app), ""});
  }
  // Asked again after the apps' calls, so that the page shows the core's answer before and after
  // them.
  calls_.push_back(
      Call{"initializeCore", "initializeCore", kInitializeCoreChannel, null_message, ""});
}

void StartupApplication::Run() {
  // Drawn before anything is sent, so the page first lists each call as waiting.
  Show();
  SendNext();
}

std::vector<uint8_t> StartupApplication::InitializeAppMessage(const DemoApp& app) {
  EncodableList fields;
  // Walks the wire positions, not the app's options, so the record has 14 fields whatever the app
  // holds, and an option whose name is not in the table is left out.
  for (size_t i = 0; i < 14; ++i) {
    auto found = app.options.find(kOptionFields[i]);
    if (found != app.options.end()) {
      fields.emplace_back(found->second);
    } else if (i < kRequiredOptions) {
      fields.emplace_back(std::string());  // Required fields travel as texts, empty if unknown.
    } else {
      fields.emplace_back();
    }
  }
  EncodableValue options(flutter::CustomEncodableValue(
      DartRecord{DartRecordSerializer::kOptionsType, std::move(fields)}));
  return *DartRecordSerializer::Codec().EncodeMessage(
      EncodableValue(EncodableList{EncodableValue(app.name), std::move(options)}));
}

std::string StartupApplication::DescribeReply(const std::string& method, const uint8_t* reply,
                                              size_t size, bool answered) {
  if (!answered) return "no reply: the engine ended";
  if (reply == nullptr || size == 0) return "no handler (empty reply)";
  std::unique_ptr<EncodableValue> value;
  // The reply comes from outside and this runs inside the host's callback, so an exception while
  // decoding becomes the same text as an undecodable message.
  try {
    value = DartRecordSerializer::Codec().DecodeMessage(reply, size);
  } catch (...) {
    value.reset();
  }
  const auto* envelope = value ? std::get_if<EncodableList>(value.get()) : nullptr;
  if (envelope == nullptr)
    return "a reply that cannot be read (" + std::to_string(size) + " bytes)";
  // The length tells the outcome: one element holds a result, two or more are an error's code and
  // message. A result of two apps is not mistaken for an error, because the apps sit in a list
  // inside the single element.
  if (envelope->size() >= 2) {
    const std::string* code = TextAt(*envelope, 0);
    const std::string* message = TextAt(*envelope, 1);
    return "error " + (code != nullptr ? *code : std::string("?")) +
           (message != nullptr && !message->empty() ? ": " + *message : std::string());
  }
  // Only the empty list gets this far with a size other than 1.
  if (envelope->size() != 1) return "an empty answer";
  const EncodableValue& result = (*envelope)[0];
  if (method == "initializeCore") {
    const auto* apps = std::get_if<EncodableList>(&result);
    if (apps == nullptr) return "an unexpected value";
    if (apps->empty()) return "no apps";
    std::string text = std::to_string(apps->size()) + (apps->size() == 1 ? " app: " : " apps: ");
    for (size_t i = 0; i < apps->size(); ++i)
      text += (i != 0 ? ", " : "") + DescribeApp((*apps)[i]);
    return text;
  }
  return "app " + DescribeApp(result);
}

void StartupApplication::SendNext() {
  // Past the last call the chain of replies and sends ends here.
  if (next_call_ >= calls_.size()) return;
  // The queue grows only in the constructor, so the channel and message pointers passed below stay
  // valid while the call is pending.
  const Call& call = calls_[next_call_];
  send_message_(engine_, call.channel.c_str(), call.message.data(), call.message.size(),
                &StartupApplication::OnReply, this);
}

void StartupApplication::OnReply(const uint8_t* reply, size_t size, bool answered,
                                 void* user_data) {
  auto* application = static_cast<StartupApplication*>(user_data);
  if (application->next_call_ >= application->calls_.size()) return;
  // The increment comes before SendNext, which reads the same index: the first reply fills call 0
  // and then call 1 goes out. Without it the same call would be sent again.
  Call& call = application->calls_[application->next_call_++];
  call.outcome = DescribeReply(call.method, reply, size, answered);
  application->Show();
  application->SendNext();
}

void StartupApplication::Show() {
  std::vector<std::string> lines = header_lines_;
  size_t answered = 0;
  for (const Call& call : calls_) {
    if (!call.outcome.empty()) ++answered;
    lines.push_back(call.label + ": " + (call.outcome.empty() ? "waiting" : call.outcome));
  }
  // DescribeReply never returns an empty text, so this holds once each call has an outcome, errors
  // and missing replies included.
  if (answered == calls_.size()) {
    lines.push_back("Start-up finished: " + std::to_string(answered) + " calls answered.");
  }
  std::vector<const char*> pointers;
  pointers.reserve(lines.size());
  // Runs after the last line is added, because growing the vector could move the strings and leave
  // these pointers dangling. They are valid only until this function returns.
  for (const std::string& line : lines) pointers.push_back(line.c_str());
  set_content_(engine_, kTitle, pointers.data(), pointers.size());
}

}  // namespace tarvel_application
