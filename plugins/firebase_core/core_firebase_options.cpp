#include "plugins/firebase_core/core_firebase_options.h"

#include <variant>

namespace firebase_core_windows {
namespace {

constexpr size_t kFieldCount = 14;
constexpr size_t kRequiredFieldCount = 4;

}  // namespace

CoreFirebaseOptions::OptionalText CoreFirebaseOptions::*const
    CoreFirebaseOptions::kOptionalFields[10] = {
        &CoreFirebaseOptions::extra_option_4_,  &CoreFirebaseOptions::database_url_,
        &CoreFirebaseOptions::storage_bucket_,  &CoreFirebaseOptions::extra_option_7_,
        &CoreFirebaseOptions::tracking_id_,     &CoreFirebaseOptions::extra_option_9_,
        &CoreFirebaseOptions::extra_option_10_, &CoreFirebaseOptions::extra_option_11_,
        &CoreFirebaseOptions::extra_option_12_, &CoreFirebaseOptions::extra_option_13_,
};

CoreFirebaseOptions::CoreFirebaseOptions(const std::string& api_key, const std::string& app_id,
                                         const std::string& messaging_sender_id,
                                         const std::string& project_id)
    : api_key_(api_key),
      app_id_(app_id),
      messaging_sender_id_(messaging_sender_id),
      project_id_(project_id) {}

flutter::EncodableList CoreFirebaseOptions::ToFieldList() const {
  flutter::EncodableList list;
  list.reserve(kFieldCount);
  list.emplace_back(api_key_);
  list.emplace_back(app_id_);
  list.emplace_back(messaging_sender_id_);
  list.emplace_back(project_id_);
  for (OptionalText CoreFirebaseOptions::*field : kOptionalFields) {
    const OptionalText& value = this->*field;
    list.push_back(value ? flutter::EncodableValue(*value) : flutter::EncodableValue());
  }
  return list;
}

CoreFirebaseOptions CoreFirebaseOptions::FromFieldList(const flutter::EncodableList& list) {
  if (list.size() < kFieldCount) throw std::bad_variant_access();
  CoreFirebaseOptions options(std::get<std::string>(list[0]), std::get<std::string>(list[1]),
                              std::get<std::string>(list[2]), std::get<std::string>(list[3]));
  for (size_t i = 0; i < kFieldCount - kRequiredFieldCount; ++i) {
    const flutter::EncodableValue& value = list[kRequiredFieldCount + i];
    if (!value.IsNull()) options.*kOptionalFields[i] = std::get<std::string>(value);
  }
  return options;
}

bool operator==(const CoreFirebaseOptions& a, const CoreFirebaseOptions& b) {
  if (a.api_key_ != b.api_key_ || a.app_id_ != b.app_id_ ||
      a.messaging_sender_id_ != b.messaging_sender_id_ || a.project_id_ != b.project_id_) {
    return false;
  }
  for (CoreFirebaseOptions::OptionalText CoreFirebaseOptions::*field :
       CoreFirebaseOptions::kOptionalFields) {
    if (a.*field != b.*field) return false;
  }
  return true;
}

}  // namespace firebase_core_windows
