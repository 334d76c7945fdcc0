#include "plugins/firebase_core/core_initialize_response.h"

#include <any>
#include <variant>

namespace firebase_core_windows {
namespace {

constexpr size_t kFieldCount = 4;

std::unique_ptr<CoreFirebaseOptions> CopyOf(const std::unique_ptr<CoreFirebaseOptions>& options) {
  if (!options) return nullptr;  // Copying a moved-from response.
  return std::make_unique<CoreFirebaseOptions>(*options);
}

}  // namespace

CoreInitializeResponse::CoreInitializeResponse(const std::string& name,
                                               const CoreFirebaseOptions& options,
                                               const flutter::EncodableMap& plugin_constants)
    : name_(name),
      options_(std::make_unique<CoreFirebaseOptions>(options)),
      plugin_constants_(plugin_constants) {}

CoreInitializeResponse::CoreInitializeResponse(const CoreInitializeResponse& other)
    : name_(other.name_),
      options_(CopyOf(other.options_)),
      reserved_flag_(other.reserved_flag_),
      plugin_constants_(other.plugin_constants_) {}

CoreInitializeResponse& CoreInitializeResponse::operator=(const CoreInitializeResponse& other) {
  if (this != &other) {
    name_ = other.name_;
    options_ = CopyOf(other.options_);
    reserved_flag_ = other.reserved_flag_;
    plugin_constants_ = other.plugin_constants_;
  }
  return *this;
}

void CoreInitializeResponse::set_reserved_flag(const bool* value) {
  if (value == nullptr) {
    reserved_flag_.reset();
  } else {
    reserved_flag_ = *value;
  }
}

flutter::EncodableList CoreInitializeResponse::ToFieldList() const {
  flutter::EncodableList list;
  list.reserve(kFieldCount);
  list.emplace_back(name_);
  list.emplace_back(flutter::CustomEncodableValue(*options_));
  list.push_back(reserved_flag_ ? flutter::EncodableValue(*reserved_flag_)
                                : flutter::EncodableValue());
  list.emplace_back(plugin_constants_);
  return list;
}

CoreInitializeResponse CoreInitializeResponse::FromFieldList(const flutter::EncodableList& list) {
  if (list.size() < kFieldCount) throw std::bad_variant_access();
  const auto& plugin_constants = std::get<flutter::EncodableMap>(list[3]);
  const auto& options =
      std::any_cast<const CoreFirebaseOptions&>(std::get<flutter::CustomEncodableValue>(list[1]));
  CoreInitializeResponse response(std::get<std::string>(list[0]), options, plugin_constants);
  if (!list[2].IsNull()) response.set_reserved_flag(std::get<bool>(list[2]));
  return response;
}

bool operator==(const CoreInitializeResponse& a, const CoreInitializeResponse& b) {
  bool same_options =
      a.options_ && b.options_ ? *a.options_ == *b.options_ : a.options_ == b.options_;
  return a.name_ == b.name_ && same_options && a.reserved_flag_ == b.reserved_flag_ &&
         a.plugin_constants_ == b.plugin_constants_;
}

}  // namespace firebase_core_windows
