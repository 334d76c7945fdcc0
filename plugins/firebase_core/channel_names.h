#ifndef PLUGINS_FIREBASE_CORE_CHANNEL_NAMES_H_
#define PLUGINS_FIREBASE_CORE_CHANNEL_NAMES_H_

// Errors: none; constants only.

namespace firebase_core_windows {

// The six channels of the Core plugin, as the Dart side names them. They are part of the wire
// contract with the Dart code: changing one silently disconnects that operation.
namespace channels {

inline constexpr char kInitializeApp[] =
    "dev.flutter.pigeon.firebase_core_platform_interface.FirebaseCoreHostApi.initializeApp";
inline constexpr char kInitializeCore[] =
    "dev.flutter.pigeon.firebase_core_platform_interface.FirebaseCoreHostApi.initializeCore";
inline constexpr char kOptionsFromResource[] =
    "dev.flutter.pigeon.firebase_core_platform_interface.FirebaseCoreHostApi."
    "optionsFromResource";
inline constexpr char kSetAutomaticDataCollectionEnabled[] =
    "dev.flutter.pigeon.firebase_core_platform_interface.FirebaseAppHostApi."
    "setAutomaticDataCollectionEnabled";
inline constexpr char kSetAutomaticResourceManagementEnabled[] =
    "dev.flutter.pigeon.firebase_core_platform_interface.FirebaseAppHostApi."
    "setAutomaticResourceManagementEnabled";
inline constexpr char kDelete[] =
    "dev.flutter.pigeon.firebase_core_platform_interface.FirebaseAppHostApi.delete";

// Every channel, in the order above.
inline constexpr const char* kAll[] = {
    kInitializeApp,
    kInitializeCore,
    kOptionsFromResource,
    kSetAutomaticDataCollectionEnabled,
    kSetAutomaticResourceManagementEnabled,
    kDelete,
};

}  // namespace channels
}  // namespace firebase_core_windows

#endif  // PLUGINS_FIREBASE_CORE_CHANNEL_NAMES_H_
