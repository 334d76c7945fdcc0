#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_H_

namespace flutter {

// Base of every plugin object, so that a registrar can own plugins of any class and destroy
// them when the engine ends.
class Plugin {
 public:
  virtual ~Plugin() = default;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_H_
