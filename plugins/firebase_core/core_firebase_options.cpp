/*
 * Converts one app's options to and from a flat list of fourteen values and compares two sets of
 * them. Decoding, encoding (through FieldText) and comparison all walk the same two tables of
 * member pointers, so a field left out of the tables would be neither sent, read nor compared.
 */
#include "plugins/firebase_core/core_firebase_options.h"

#include <variant>

namespace firebase_core_windows {

std::string CoreFirebaseOptions::*const CoreFirebaseOptions::kRequiredFields[kRequiredFieldCount] =
    {
        &CoreFirebaseOptions::api_key_,
        &CoreFirebaseOptions::app_id_,
        &CoreFirebaseOptions::messaging_sender_id_,
        &CoreFirebaseOptions::project_id_,
};

// Entry i travels at wire position 4 + i: database_url_, entry 1, is list value 5, and the last
// entry is value 13. Reordering entries changes the wire form.
CoreFirebaseOptions::OptionalText CoreFirebaseOptions::*const
    CoreFirebaseOptions::kOptionalFields[kOptionalFieldCount] = {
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
  for (size_t i = 0; i < kFieldCount; ++i) {
    const std::string* text = FieldText(i);
    // An absent field still takes a slot, as null, so that later fields keep their positions.
    list.push_back(text != nullptr ? flutter::EncodableValue(*text) : flutter::EncodableValue());
  }
  return list;
}

CoreFirebaseOptions CoreFirebaseOptions::FromFieldList(const flutter::EncodableList& list) {
  // Has to come before the loops, because list[i] does no bounds check.
  if (list.size() < kFieldCount) throw std::bad_variant_access();
  CoreFirebaseOptions options{std::string(), std::string(), std::string(), std::string()};
  for (size_t i = 0; i < kRequiredFieldCount; ++i) {
    // std::get throws on null as well as on another type, so half-filled options never reach the
    // caller.
    options.*kRequiredFields[i] = std::get<std::string>(list[i]);
  }
  for (size_t i = 0; i < kOptionalFieldCount; ++i) {
    const flutter::EncodableValue& value = list[kRequiredFieldCount + i];
    if (!value.IsNull()) options.*kOptionalFields[i] = std::get<std::string>(value);
  }
  return options;
}

bool operator==(const CoreFirebaseOptions& a, const CoreFirebaseOptions& b) {
  for (std::string CoreFirebaseOptions::*field : CoreFirebaseOptions::kRequiredFields) {
    if (a.*field != b.*field) return false;
  }
  for (CoreFirebaseOptions::OptionalText CoreFirebaseOptions::*field :
       CoreFirebaseOptions::kOptionalFields) {
    // Comparing optionals keeps an absent field different from a present empty text.
    if (a.*field != b.*field) return false;
  }
  return true;
}

}  // namespace firebase_core_windows
