#pragma once
#include "app/Options.h"

namespace coil {

// Opens the window and plays; also the screenshot and frame-benchmark tools. Returns the
// process exit code.
int RunWindow(const Options& options);

}  // namespace coil
