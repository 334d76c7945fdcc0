/*
 * Runs a stored function object as one unit of deferred work.
 */
#include "firebase/support/callback.h"

namespace firebase {

Callback::~Callback() = default;

void CallbackStdFunction::Run() { function_(); }

}  // namespace firebase
