#ifndef PLUGINS_FIREBASE_CORE_CORE_FIREBASE_OPTIONS_H_
#define PLUGINS_FIREBASE_CORE_CORE_FIREBASE_OPTIONS_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/flutter/client_wrapper/encodable_value.h"

namespace firebase_core_windows {

// The options of one Firebase app as they travel between the Dart side and the host: four
// required texts (possibly empty) and ten optional ones (absent, or a text that may be
// empty). On the wire a list of fourteen values, positions in field order; the fields named
// extra_option_N are carried unchanged and never interpreted. Plain value.
class CoreFirebaseOptions {
 public:
  CoreFirebaseOptions(const std::string& api_key, const std::string& app_id,
                      const std::string& messaging_sender_id, const std::string& project_id);

  const std::string& api_key() const { return api_key_; }
  const std::string& app_id() const { return app_id_; }
  const std::string& messaging_sender_id() const { return messaging_sender_id_; }
  const std::string& project_id() const { return project_id_; }

  // Optional fields: null when absent. Each setter takes a text, or a pointer (null clears).
  const std::string* extra_option_4() const { return Get(extra_option_4_); }
  void set_extra_option_4(std::string_view value) { extra_option_4_ = std::string(value); }
  void set_extra_option_4(const std::string* value) { Set(extra_option_4_, value); }

  const std::string* database_url() const { return Get(database_url_); }
  void set_database_url(std::string_view value) { database_url_ = std::string(value); }
  void set_database_url(const std::string* value) { Set(database_url_, value); }

  const std::string* storage_bucket() const { return Get(storage_bucket_); }
  void set_storage_bucket(std::string_view value) { storage_bucket_ = std::string(value); }
  void set_storage_bucket(const std::string* value) { Set(storage_bucket_, value); }

  const std::string* extra_option_7() const { return Get(extra_option_7_); }
  void set_extra_option_7(std::string_view value) { extra_option_7_ = std::string(value); }
  void set_extra_option_7(const std::string* value) { Set(extra_option_7_, value); }

  const std::string* tracking_id() const { return Get(tracking_id_); }
  void set_tracking_id(std::string_view value) { tracking_id_ = std::string(value); }
  void set_tracking_id(const std::string* value) { Set(tracking_id_, value); }

  const std::string* extra_option_9() const { return Get(extra_option_9_); }
  void set_extra_option_9(std::string_view value) { extra_option_9_ = std::string(value); }
  void set_extra_option_9(const std::string* value) { Set(extra_option_9_, value); }

  const std::string* extra_option_10() const { return Get(extra_option_10_); }
  void set_extra_option_10(std::string_view value) { extra_option_10_ = std::string(value); }
  void set_extra_option_10(const std::string* value) { Set(extra_option_10_, value); }

  const std::string* extra_option_11() const { return Get(extra_option_11_); }
  void set_extra_option_11(std::string_view value) { extra_option_11_ = std::string(value); }
  void set_extra_option_11(const std::string* value) { Set(extra_option_11_, value); }

  const std::string* extra_option_12() const { return Get(extra_option_12_); }
  void set_extra_option_12(std::string_view value) { extra_option_12_ = std::string(value); }
  void set_extra_option_12(const std::string* value) { Set(extra_option_12_, value); }

  const std::string* extra_option_13() const { return Get(extra_option_13_); }
  void set_extra_option_13(std::string_view value) { extra_option_13_ = std::string(value); }
  void set_extra_option_13(const std::string* value) { Set(extra_option_13_, value); }

  // The wire form, the one description of it that both of its codecs follow (the list value
  // here, the plugin's codec field by field): the required fields, then the optional ones, in
  // this order.
  using OptionalText = std::optional<std::string>;
  static constexpr size_t kRequiredFieldCount = 4;
  static constexpr size_t kOptionalFieldCount = 10;
  static constexpr size_t kFieldCount = kRequiredFieldCount + kOptionalFieldCount;
  static std::string CoreFirebaseOptions::*const kRequiredFields[kRequiredFieldCount];
  static OptionalText CoreFirebaseOptions::*const kOptionalFields[kOptionalFieldCount];

  // The text at wire position `index` (below kFieldCount); null for an absent optional field.
  const std::string* FieldText(size_t index) const {
    return index < kRequiredFieldCount ? &(this->*kRequiredFields[index])
                                       : Get(this->*kOptionalFields[index - kRequiredFieldCount]);
  }

  // The wire form as a list value: fourteen values in field order, null for an absent
  // optional field.
  flutter::EncodableList ToFieldList() const;

  // Builds options from their wire form. Positions 0 to 3 must be texts, positions 4 to 13
  // null or texts, later positions are ignored. A list of another shape raises
  // std::bad_variant_access; a list shorter than fourteen values counts as such a shape and
  // is never read past its end.
  static CoreFirebaseOptions FromFieldList(const flutter::EncodableList& list);

  friend bool operator==(const CoreFirebaseOptions& a, const CoreFirebaseOptions& b);
  friend bool operator!=(const CoreFirebaseOptions& a, const CoreFirebaseOptions& b) {
    return !(a == b);
  }

 private:
  static const std::string* Get(const OptionalText& field) { return field ? &*field : nullptr; }
  static void Set(OptionalText& field, const std::string* value) {
    if (value == nullptr) {
      field.reset();
    } else {
      field = *value;
    }
  }

  std::string api_key_;
  std::string app_id_;
  std::string messaging_sender_id_;
  std::string project_id_;
  OptionalText extra_option_4_;
  OptionalText database_url_;
  OptionalText storage_bucket_;
  OptionalText extra_option_7_;
  OptionalText tracking_id_;
  OptionalText extra_option_9_;
  OptionalText extra_option_10_;
  OptionalText extra_option_11_;
  OptionalText extra_option_12_;
  OptionalText extra_option_13_;
};

}  // namespace firebase_core_windows

#endif  // PLUGINS_FIREBASE_CORE_CORE_FIREBASE_OPTIONS_H_
