#pragma once
// The game's version, and the commit it was built from when built from a checkout.
#include <string>

namespace coil {

const char* Version();
const char* Commit();  // empty outside a checkout
// "0.1.0" or "0.1.0 (abc123def456)": for screens and the log's first line.
std::string VersionText();

}  // namespace coil
