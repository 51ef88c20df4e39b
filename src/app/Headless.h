#pragma once
#include "app/Options.h"

namespace coil {

// Runs the game scene without a window for the given game time and prints a summary.
// Returns the process exit code.
int RunHeadless(const Options& options);

}  // namespace coil
