#ifndef RUNNER_PLUGIN_REGISTRANT_H_
#define RUNNER_PLUGIN_REGISTRANT_H_

// Errors: none; results of registration are not examined.

#include "platform/flutter/client_wrapper/plugin_registry.h"

// Registers every native plugin of the application with `registry` (the engine), in a fixed
// order, each under its registrar name. Main thread; called once per engine, before its view
// shows. Results of registration are not examined.
void RegisterAllPlugins(flutter::PluginRegistry* registry);

#endif  // RUNNER_PLUGIN_REGISTRANT_H_
