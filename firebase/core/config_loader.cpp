/*
 * Turns JSON config text into AppOptions. The text is parsed against an embedded schema into a
 * flatbuffer, the buffer is verified, and the project's fields and those of one chosen client are
 * then copied out. Files take the same route: a file is read whole into memory and handed to the
 * text parser, and the default lookup tries its candidate names under the config directory until
 * one loads. Filling in missing required options builds on that lookup. The directory is
 * process-wide state, so it must be set before a default lookup.
 */
#include "firebase/core/config_loader.h"

#include <flatbuffers/flatbuffers.h>
#include <flatbuffers/idl.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "firebase/core/config_file.h"
#include "firebase/core/embedded_file.h"
#include "firebase/core/google_services_generated.h"
#include "firebase/core/log.h"

namespace firebase {
namespace {

// Tried in this order; the first file that loads wins, so the desktop file takes precedence when
// both are usable.
const char* const kDefaultConfigFiles[] = {
    "google-services-desktop.json",
    "google-services.json",
};

// Set once by the embedder before apps are created; not guarded.
std::string g_config_directory;

// Checks the parser's buffer the way every reader of it relies on: large enough for a root
// offset and a table, a root offset inside the buffer, and a root table that verifies with
// the default limits (depth 64, a million tables, alignment, nested buffers).
bool VerifyConfigBuffer(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 12) return false;
  flatbuffers::uoffset_t root = flatbuffers::ReadScalar<flatbuffers::uoffset_t>(data);
  if (root == 0 || root >= size) return false;
  flatbuffers::Verifier verifier(data, size);
  return fbs::VerifyGoogleServicesBuffer(verifier);
}

// The embedded schema is ours; the library may still throw (out of memory), which is a parse
// failure like any other.
bool ParseSchema(flatbuffers::Parser* parser) {
  try {
    return parser->Parse(kGoogleServicesSchema.data);
  } catch (const std::exception& exception) {
    // Stored in the parser's own error text because the caller reads the reason there, whether
    // Parse returned false or threw.
    parser->error_ = exception.what();
    return false;
  }
}

// The config text is JSON and nothing else. The parser's full entry point also takes the schema
// language, whose `include` opens any path the text names (and throws for files it cannot
// size), so a config file could read other files or end the process. The JSON-only entry
// parses one object against the schema's root type and refuses directives. Whatever the library
// throws becomes the parse error.
bool ParseJsonOnly(flatbuffers::Parser* parser, const char* json, std::string* error) {
  // Text the parser refuses leaves `error` empty and the reason in the parser's `error_`; an
  // exception fills `error`. The caller picks the message to log accordingly.
  try {
    return parser->ParseJson(json);
  } catch (const std::exception& exception) {
    *error = exception.what();
    if (error->empty()) *error = "parser failure";
    return false;
  }
}

// The chosen client: the first whose client_info.android_client_info.package_name is set.
const fbs::Client* ChooseClient(const fbs::GoogleServices* config) {
  if (config->client() == nullptr) return nullptr;
  for (const fbs::Client* client : *config->client()) {
    if (client == nullptr || client->client_info() == nullptr) continue;
    const fbs::AndroidClientInfo* android = client->client_info()->android_client_info();
    if (android != nullptr && android->package_name() != nullptr) return client;
  }
  return nullptr;
}

// `client` must come from ChooseClient: the path down to the package name is followed without null
// checks. The other fields are optional, and an absent one leaves the value already in `options`.
void CopyClient(const fbs::Client* client, AppOptions* options) {
  options->set_package_name(client->client_info()->android_client_info()->package_name()->c_str());
  if (client->api_key() != nullptr) {
    for (const fbs::ApiKey* key : *client->api_key()) {
      if (key != nullptr && key->current_key() != nullptr) {
        options->set_api_key(key->current_key()->c_str());
        // The first entry that has a current_key supplies the API key; later ones are ignored.
        break;
      }
    }
  }
  if (client->client_info()->mobilesdk_app_id() != nullptr) {
    options->set_app_id(client->client_info()->mobilesdk_app_id()->c_str());
  }
  const fbs::Services* services = client->services();
  if (services != nullptr && services->analytics_service() != nullptr &&
      services->analytics_service()->analytics_property() != nullptr &&
      services->analytics_service()->analytics_property()->tracking_id() != nullptr) {
    options->set_tracking_id(
        services->analytics_service()->analytics_property()->tracking_id()->c_str());
  }
}

// Looks at the final options rather than at the JSON, so a field the caller had filled in
// beforehand causes no warning even if the config lacks it.
void WarnAboutEmptyFields(const AppOptions& options) {
  const struct {
    const char* value;
    const char* label;
  } fields[] = {
      {options.database_url(), "Database URL"},
      {options.storage_bucket(), "Storage bucket"},
      {options.project_id(), "Project ID"},
      {options.api_key(), "API key"},
      {options.app_id(), "App ID"},
  };
  for (const auto& field : fields) {
    if (field.value[0] == '\0') LogWarning("%s not set in the Firebase config.", field.label);
  }
}

}  // namespace

void SetConfigDirectory(const char* path) {
  // Null and empty both leave the directory empty, and the default names are then opened relative
  // to the working directory.
  g_config_directory = path != nullptr ? path : "";
  if (!g_config_directory.empty() && g_config_directory.back() != '\\' &&
      g_config_directory.back() != '/') {
    g_config_directory += '\\';
  }
}

// With null `options` a new object is returned and the caller owns it; otherwise the given object
// is filled and returned. On failure the result is null, but a given object may already be
// changed: with a project_info and no usable client, the project's fields have been copied by
// then.
AppOptions* ParseConfigJson(const char* json, AppOptions* options) {
  flatbuffers::IDLOptions parser_options;
  // Config files may carry fields the schema does not name; without this option such a field would
  // fail the parse.
  parser_options.skip_unexpected_fields_in_json = true;
  flatbuffers::Parser parser(parser_options);
  bool parse_schema_ok = ParseSchema(&parser);
  if (!AssertLoggedMessage(parse_schema_ok, "Failed to load Firebase resource schema: %s.",
                           parser.error_.c_str())) {
    return nullptr;
  }
  std::string parse_error;
  if (json == nullptr) {
    parse_error = "no config text";
  } else if (!ParseJsonOnly(&parser, json, &parse_error)) {
    if (parse_error.empty()) parse_error = parser.error_;
  }
  // From here on non-empty text is what marks failure, covering null input, refused text and
  // exceptions alike.
  if (!parse_error.empty()) {
    LogError(
        "Failed to parse Firebase config: %s. Check the config string passed to "
        "App::CreateFromJsonConfig()",
        parse_error.c_str());
    return nullptr;
  }
  // Must come before GetGoogleServices, whose accessors follow the offsets in the buffer without
  // checking them.
  if (!VerifyConfigBuffer(parser.builder_.GetBufferPointer(), parser.builder_.GetSize())) {
    LogError(
        "Failed to parse Firebase config: integrity check failed. Check the config string "
        "passed to App::CreateFromJsonConfig()");
    return nullptr;
  }

  // Owns a newly made object until success, so that the failure return below frees it.
  std::unique_ptr<AppOptions> allocated;
  if (options == nullptr) {
    allocated = std::make_unique<AppOptions>();
    options = allocated.get();
  }

  const fbs::GoogleServices* config = fbs::GetGoogleServices(parser.builder_.GetBufferPointer());
  // Failure is only noted at first, so that the warnings about empty fields are still logged
  // before null is returned.
  bool failed = false;
  const fbs::ProjectInfo* project = config->project_info();
  if (project == nullptr) {
    LogError("'project_info' not found in Firebase config.");
    failed = true;
  } else {
    if (project->firebase_url() != nullptr) {
      options->set_database_url(project->firebase_url()->c_str());
    }
    if (project->project_number() != nullptr) {
      options->set_messaging_sender_id(project->project_number()->c_str());
    }
    if (project->storage_bucket() != nullptr) {
      options->set_storage_bucket(project->storage_bucket()->c_str());
    }
    if (project->project_id() != nullptr) {
      options->set_project_id(project->project_id()->c_str());
    }
    const fbs::Client* client = ChooseClient(config);
    if (client == nullptr) {
      LogError("'client' data (oauth client ID, API key etc.) not found in Firebase config.");
      failed = true;
    } else {
      CopyClient(client, options);
    }
  }

  WarnAboutEmptyFields(*options);
  if (failed) return nullptr;
  return allocated != nullptr ? allocated.release() : options;
}

// `options` must not be null, since an object allocated by ParseConfigJson would have no owner
// here. A file that cannot be opened, sized or read fails without a log line; LoadDefaultConfig
// names it in its summary.
bool LoadConfigFile(const char* path, AppOptions* options) {
  if (path == nullptr) return false;
  std::string conversion_error;
  UniqueFile file = OpenFileForReading(path, &conversion_error);
  if (!conversion_error.empty()) {
    LogError("Can't convert path '%s' to UTF-16: %s", path, conversion_error.c_str());
    return false;
  }
  if (file == nullptr) return false;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  long size = std::ftell(file.get());
  // ftell gives -1 on failure, so the sign is checked before the value is used as a size.
  if (size < 0 || size > kMaxConfigFileSize) return false;
  if (std::fseek(file.get(), 0, SEEK_SET) != 0 || std::ferror(file.get())) return false;

  // One byte more than the file holds, for the terminator the parser needs: a 10-byte file gets 11
  // bytes, with the zero at index 10.
  std::vector<char> text(static_cast<size_t>(size) + 1);
  size_t read = std::fread(text.data(), 1, static_cast<size_t>(size), file.get());
  if (read != static_cast<size_t>(size)) return false;
  text[static_cast<size_t>(size)] = '\0';
  return ParseConfigJson(text.data(), options) != nullptr;
}

AppOptions* LoadDefaultConfig(AppOptions* options) {
  std::unique_ptr<AppOptions> allocated;
  if (options == nullptr) {
    allocated = std::make_unique<AppOptions>();
    options = allocated.get();
  }
  std::string failed;
  for (const char* name : kDefaultConfigFiles) {
    std::string path = g_config_directory + name;
    if (LoadConfigFile(path.c_str(), options)) {
      return allocated != nullptr ? allocated.release() : options;
    }
    if (!failed.empty()) failed += ", ";
    // Collects the full paths for the log line, which is written only when no candidate loaded.
    failed += path;
  }
  LogError("Unable to load Firebase app options ([%s] are missing or malformed)", failed.c_str());
  return nullptr;
}

// Values the caller has set are never overwritten. With an app ID given but no API key or project
// ID, the default config is loaded into a separate object and just those two are copied from it.
bool CompleteRequiredOptions(AppOptions* options) {
  if (options == nullptr) return false;
  auto is_empty = [](const char* text) { return text[0] == '\0'; };
  if (is_empty(options->app_id()) || is_empty(options->api_key()) ||
      is_empty(options->project_id())) {
    AppOptions from_file;
    if (LoadDefaultConfig(&from_file) != nullptr) {
      if (is_empty(options->app_id())) options->set_app_id(from_file.app_id());
      if (is_empty(options->api_key())) options->set_api_key(from_file.api_key());
      if (is_empty(options->project_id())) options->set_project_id(from_file.project_id());
    } else {
      LogError("Failed to load default options when attempting to populate missing fields");
    }
  }
  // Checked again even after a successful load, because a config that lacks one of these fields
  // loads with no more than a warning. A failed load also ends up here and is refused.
  if (!is_empty(options->app_id()) && !is_empty(options->api_key()) &&
      !is_empty(options->project_id())) {
    return true;
  }
  LogError("App ID, API key, and Project ID must be specified in App options.");
  return false;
}

}  // namespace firebase
