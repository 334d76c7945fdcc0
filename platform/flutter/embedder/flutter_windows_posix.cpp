// The parts of the exported C interface that differ on systems without Win32 windows.

#include "platform/flutter/embedder/engine_testing.h"

// No monitors here: nothing reports a DPI.
void TarvelEngineOverrideMonitorDpi(unsigned) {}
