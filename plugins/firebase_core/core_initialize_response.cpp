/*
 * Copies, compares and converts the description of one app. Both ways of decoding meet in
 * FromFields, which copies out of const values and moves out of mutable ones. The options sit
 * behind a unique_ptr, so copying has to clone the record, and copying and comparison also cope
 * with the null pointer that a move leaves behind.
 */
#include "plugins/firebase_core/core_initialize_response.h"

#include <any>
#include <type_traits>
#include <utility>
#include <variant>

namespace firebase_core_windows {
namespace {

// The flag counts even when absent, as it then travels as null.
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
    // The new record is built before the old one is released, and null is carried over as null.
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
  // Dereferences the pointer, so the response must not be moved-from. The custom value receives
  // its own copy of the options.
  list.emplace_back(flutter::CustomEncodableValue(*options_));
  list.push_back(reserved_flag_ ? flutter::EncodableValue(*reserved_flag_)
                                : flutter::EncodableValue());
  list.emplace_back(plugin_constants_);
  return list;
}

CoreInitializeResponse CoreInitializeResponse::FromFieldList(const flutter::EncodableList& list) {
  // `list` is const, so data() yields const values and FromFields takes its copying branch.
  return FromFields(list.data(), list.size());
}

template <typename Value>
CoreInitializeResponse CoreInitializeResponse::FromFields(Value* fields, size_t count) {
  // Comes before any access to `fields`, which may point at nothing when the list is empty.
  if (count < kFieldCount) throw std::bad_variant_access();
  // The checks keep this order, so that a body with several faults always raises the same
  // error: constants, options (kind, then class), name, flag.
  auto& plugin_constants = std::get<flutter::EncodableMap>(fields[3]);
  // std::get rejects a value that is not custom, and any_cast a custom value of another class.
  // Casting to a reference avoids a copy here.
  const auto& options =
      std::any_cast<const CoreFirebaseOptions&>(std::get<flutter::CustomEncodableValue>(fields[1]));
  auto& name = std::get<std::string>(fields[0]);
  // Points into fields[2]; set_reserved_flag copies the bool, so the response keeps no pointer to
  // it.
  const bool* flag = fields[2].IsNull() ? nullptr : &std::get<bool>(fields[2]);
  if constexpr (std::is_const_v<Value>) {
    CoreInitializeResponse response(name, options, plugin_constants);
    response.set_reserved_flag(flag);
    return response;
  } else {
    // The options stay behind a read-only custom value, so they are copied; the rest is taken.
    CoreInitializeResponse response(std::string(), options, flutter::EncodableMap());
    // Moving starts only after every check has passed, so a rejected body leaves the caller's
    // values unchanged.
    response.name_ = std::move(name);
    response.plugin_constants_ = std::move(plugin_constants);
    response.set_reserved_flag(flag);
    return response;
  }
}

// The template is defined in this file, so callers elsewhere can link only to what is instantiated
// here. The const version arises from the call in FromFieldList.
template CoreInitializeResponse CoreInitializeResponse::FromFields(flutter::EncodableValue* fields,
                                                                   size_t count);

bool operator==(const CoreInitializeResponse& a, const CoreInitializeResponse& b) {
  // Two records are compared by content. If either pointer is null, the options match only when
  // both are.
  bool same_options =
      a.options_ && b.options_ ? *a.options_ == *b.options_ : a.options_ == b.options_;
  return a.name_ == b.name_ && same_options && a.reserved_flag_ == b.reserved_flag_ &&
         a.plugin_constants_ == b.plugin_constants_;
}

}  // namespace firebase_core_windows
