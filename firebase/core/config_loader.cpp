#include "firebase/core/config_loader.h"

#include <flatbuffers/flatbuffers.h>
#include <flatbuffers/idl.h>

#include <cstring>
#include <exception>
#include <memory>
#include <new>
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

// The parser's messages about JSON text, by how they start, with what a log line says of each.
// Most of them go on to repeat the text that the parser met, which in a config file may be the
// API key itself (an unquoted key is an identifier the message names), so a log line keeps the
// start alone. Longer starts come before the shorter ones that they begin with.
struct ParserMessage {
  const char* start;
  const char* description;  // Null: the start itself.
};
constexpr ParserMessage kParserMessages[] = {
    {"illegal character in string constant", nullptr},
    {"illegal character", nullptr},
    {"unknown escape code in string constant", nullptr},
    {"escape code must be followed by 2 hex digits", nullptr},
    {"escape code must be followed by 4 hex digits", nullptr},
    {"escape code must be followed by 8 hex digits", nullptr},
    {"illegal Unicode sequence (unpaired high surrogate)", nullptr},
    {"illegal Unicode sequence (unpaired low surrogate)", nullptr},
    {"illegal Unicode sequence (multiple high surrogates)", nullptr},
    {"illegal UTF-8 sequence", nullptr},
    {"invalid utf-8 byte order mark", nullptr},
    {"end of file in comment", nullptr},
    {"a documentation comment should be on a line on its own", nullptr},
    {"invalid number", nullptr},
    {"floating-point constant expected", nullptr},
    {"unexpected floating-point constant", nullptr},
    {"type mismatch", nullptr},
    {"Cannot assign token", "value of the wrong type"},
    {"cannot parse value", nullptr},
    {"enum values need to be qualified by an enum type", nullptr},
    {"unknown enum value", nullptr},
    {"unknown enum", nullptr},
    {"not a valid value for this field", nullptr},
    {"constant name expected", nullptr},
    {"Unknown conversion function", nullptr},
    {"maximum parsing depth", "maximum parsing depth reached"},
    {"unknown field", nullptr},
    {"field set more than once", nullptr},
    {"required field is missing", nullptr},
    {"cannot have more than one json object in a file", nullptr},
    {"no root type set to parse json with", nullptr},
};

// The names the parser gives the tokens it expects ("expecting: X instead got: ..."); a
// single character stands for itself.
constexpr const char* kTokenNames[] = {"end of file", "string constant", "integer constant",
                                       "float constant", "identifier"};

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool StartsWith(const std::string& text, size_t at, const char* start) {
  return text.compare(at, std::strlen(start), start) == 0;
}

// Reads a line or column number of at most nine digits at `*at`, moving past it.
bool ReadNumber(const std::string& text, size_t* at, std::string* number) {
  size_t end = *at;
  while (end < text.size() && end - *at < 10 && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == *at || end - *at > 9) return false;
  *number = text.substr(*at, end - *at);
  *at = end;
  return true;
}

// Splits one line of the parser's report, "12: 34: error: text" (as the library is built for
// POSIX) or "(12, 34): error: text" (for Windows), into its line, column and text.
bool SplitParserError(const std::string& report, std::string* line, std::string* column,
                      std::string* text) {
  size_t at = 0;
  bool windows_form = !report.empty() && report[0] == '(';
  if (windows_form) ++at;
  if (!ReadNumber(report, &at, line)) return false;
  const char* between = windows_form ? ", " : ": ";
  if (!StartsWith(report, at, between)) return false;
  at += 2;
  if (!ReadNumber(report, &at, column)) return false;
  const char* after = windows_form ? "): error: " : ": error: ";
  if (!StartsWith(report, at, after)) return false;
  *text = report.substr(at + std::strlen(after));
  return true;
}

// What a failed parse says in the log: the line and column where the parser stopped and what
// it expected there, never the text that it found (see kParserMessages). The parser's own
// report puts each message on a line of its own, warnings before the error; the first error
// line is the one, since a string that the message repeats may hold line breaks of its own.
std::string DescribeParseError(const std::string& report) {
  std::string line;
  std::string column;
  std::string text;
  bool found = false;
  for (size_t start = 0; !found && start <= report.size();) {
    size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    found = SplitParserError(report.substr(start, end - start), &line, &column, &text);
    start = end + 1;
  }
  std::string description = "unexpected input";
  if (found && StartsWith(text, 0, "expecting: ")) {
    size_t name_start = std::strlen("expecting: ");
    size_t name_end = text.find(" instead got: ", name_start);
    std::string name = text.substr(
        name_start, name_end == std::string::npos ? std::string::npos : name_end - name_start);
    bool known = name.size() == 1 && !IsWordCharacter(name[0]) && name[0] > ' ' && name[0] <= '~';
    for (const char* token : kTokenNames) known = known || name == token;
    if (known) description = "expecting: " + name;
  } else if (found) {
    for (const ParserMessage& message : kParserMessages) {
      size_t length = std::strlen(message.start);
      if (StartsWith(text, 0, message.start) &&
          (text.size() == length || !IsWordCharacter(text[length]))) {
        description = message.description != nullptr ? message.description : message.start;
        break;
      }
    }
  }
  if (!found) return "error: " + description;
  return line + ": " + column + ": error: " + description;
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
// throws is a parse error too, named by its kind.
bool ParseJsonOnly(flatbuffers::Parser* parser, const char* json, std::string* error) {
  try {
    return parser->ParseJson(json);
  } catch (const std::bad_alloc&) {
    *error = "out of memory";
    return false;
  } catch (const std::exception&) {
    *error = "parser failure";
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

AppOptions* ParseConfigJson(const char* json, AppOptions* options) {
  flatbuffers::IDLOptions parser_options;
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
    if (parse_error.empty()) parse_error = DescribeParseError(parser.error_);
  }
  if (!parse_error.empty()) {
    LogError(
        "Failed to parse Firebase config: %s. Check the config string passed to "
        "App::CreateFromJsonConfig()",
        parse_error.c_str());
    return nullptr;
  }
  if (!VerifyConfigBuffer(parser.builder_.GetBufferPointer(), parser.builder_.GetSize())) {
    LogError(
        "Failed to parse Firebase config: integrity check failed. Check the config string "
        "passed to App::CreateFromJsonConfig()");
    return nullptr;
  }

  std::unique_ptr<AppOptions> allocated;
  if (options == nullptr) {
    allocated = std::make_unique<AppOptions>();
    options = allocated.get();
  }

  const fbs::GoogleServices* config = fbs::GetGoogleServices(parser.builder_.GetBufferPointer());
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
