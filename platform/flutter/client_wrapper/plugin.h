#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

namespace flutter {

// Base of every plugin object, so that a registrar can own plugins of any class and destroy
// them when the engine ends.
class Plugin {
 public:
  virtual ~Plugin() = default;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_H_
