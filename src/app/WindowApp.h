#pragma once
#include "app/Options.h"

namespace coil {

// Opens the window and runs the modes in it (Modes.h): play, watching a run, the screenshot
// and frame-benchmark tools. Returns the process exit code.
int RunWindow(const Options& options);

}  // namespace coil
