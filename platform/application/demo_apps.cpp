/*
 * Turns the JSON list of apps into DemoApp values. ReadDemoApps checks and loads the file, then
 * hands its text to ParseDemoApps, which converts it to a FlexBuffer and walks that, skipping
 * entries of the wrong shape.
 */
#include "platform/application/demo_apps.h"

#include <flatbuffers/flexbuffers.h>
#include <flatbuffers/idl.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace tarvel_application {
namespace {

// Files larger than this are not a list of a few apps.
constexpr std::streamoff kMaxFileSize = 1 << 20;

}  // namespace

bool ParseDemoApps(const std::string& json, std::vector<DemoApp>* apps, std::string* error) {
  flatbuffers::Parser parser;
  flexbuffers::Builder builder;
  if (!parser.ParseFlexBuffer(json.c_str(), nullptr, &builder)) {
    *error = "not JSON: " + parser.error_;
    return false;
  }
  // The references below point into the builder's buffer, so names and options are copied into
  // strings before it goes out of scope.
  flexbuffers::Reference root = flexbuffers::GetRoot(builder.GetBuffer());
  // A missing key yields a null reference, so an absent "apps" and one of the wrong type end in
  // the same error.
  flexbuffers::Reference list = root.IsMap() ? root.AsMap()["apps"] : flexbuffers::Reference();
  if (!list.IsVector()) {
    *error = "no \"apps\" list";
    return false;
  }
  // Cleared only once a list is found; after a failure the caller's vector is unchanged.
  apps->clear();
  flexbuffers::Vector entries = list.AsVector();
  for (size_t i = 0; i < entries.size(); ++i) {
    flexbuffers::Reference entry = entries[i];
    if (!entry.IsMap()) continue;
    flexbuffers::Map fields = entry.AsMap();
    flexbuffers::Reference name = fields["name"];
    if (!name.IsString()) continue;
    DemoApp app;
    app.name = name.AsString().str();
    flexbuffers::Reference options = fields["options"];
    if (options.IsMap()) {
      flexbuffers::Map map = options.AsMap();
      flexbuffers::TypedVector keys = map.Keys();
      flexbuffers::Vector values = map.Values();
      // Keys and values are parallel: the value at k belongs to the key at k.
      for (size_t k = 0; k < keys.size(); ++k) {
        if (values[k].IsString()) app.options[keys[k].AsKey()] = values[k].AsString().str();
      }
    }
    apps->push_back(std::move(app));
  }
  return true;
}

bool ReadDemoApps(const std::filesystem::path& assets_folder, std::vector<DemoApp>* apps,
                  std::string* error) {
  std::filesystem::path path = assets_folder / kDemoAppsFileName;
  std::error_code code;
  // With an error code file_size does not throw; its result means nothing until code is tested
  // below.
  uintmax_t size = std::filesystem::file_size(path, code);
  std::ifstream file(path, std::ios::binary);
  if (code || !file) {
    *error = "cannot be read";
    return false;
  }
  if (size > static_cast<uintmax_t>(kMaxFileSize)) {
    *error = "too large";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return ParseDemoApps(text.str(), apps, error);
}

}  // namespace tarvel_application
