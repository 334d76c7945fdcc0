#ifndef PLUGINS_FIREBASE_CORE_CORE_INITIALIZE_RESPONSE_H_
#define PLUGINS_FIREBASE_CORE_CORE_INITIALIZE_RESPONSE_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/flutter/client_wrapper/encodable_value.h"
#include "plugins/firebase_core/core_firebase_options.h"

namespace firebase_core_windows {

// The description of one existing app that the host sends to the Dart side: its name, its
// options, a flag this host never sets (a decoded one is kept), and the per-plugin constants
// (plugin name to that plugin's map). On the wire a list of four values in field order, the
// options as a nested custom value.
//
// Owns its options record exclusively: copying a response copies the record, moving moves it.
// A moved-from response may only be assigned to or destroyed.
class CoreInitializeResponse {
 public:
  CoreInitializeResponse(const std::string& name, const CoreFirebaseOptions& options,
                         const flutter::EncodableMap& plugin_constants);

  CoreInitializeResponse(const CoreInitializeResponse& other);
  CoreInitializeResponse& operator=(const CoreInitializeResponse& other);
  CoreInitializeResponse(CoreInitializeResponse&& other) = default;
  CoreInitializeResponse& operator=(CoreInitializeResponse&& other) = default;

  const std::string& name() const { return name_; }
  const CoreFirebaseOptions& options() const { return *options_; }
  const flutter::EncodableMap& plugin_constants() const { return plugin_constants_; }

  // Null when absent.
  const bool* reserved_flag() const { return reserved_flag_ ? &*reserved_flag_ : nullptr; }
  void set_reserved_flag(bool value) { reserved_flag_ = value; }
  // Null clears.
  void set_reserved_flag(const bool* value);

  // The wire form: name, options (custom value), flag or null, constants (map value).
  flutter::EncodableList ToFieldList() const;

  // Builds a response from its wire form; later positions are ignored. A list of another
  // shape raises std::bad_variant_access (a list shorter than four values included; it is
  // never read past its end), and a custom value at position 1 that holds anything but
  // options raises std::bad_any_cast.
  static CoreInitializeResponse FromFieldList(const flutter::EncodableList& list);

  friend bool operator==(const CoreInitializeResponse& a, const CoreInitializeResponse& b);
  friend bool operator!=(const CoreInitializeResponse& a, const CoreInitializeResponse& b) {
    return !(a == b);
  }

 private:
  friend class PigeonInternalCodecSerializer;

  // FromFieldList over the first `count` values at `fields`. With non-const values the name
  // and the constants are moved out of them instead of copied.
  template <typename Value>
  static CoreInitializeResponse FromFields(Value* fields, size_t count);

  std::string name_;
  std::unique_ptr<CoreFirebaseOptions> options_;
  std::optional<bool> reserved_flag_;
  flutter::EncodableMap plugin_constants_;
};

}  // namespace firebase_core_windows

#endif  // PLUGINS_FIREBASE_CORE_CORE_INITIALIZE_RESPONSE_H_
