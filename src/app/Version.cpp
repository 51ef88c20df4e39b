/*
 * Hands out the build's version and commit strings, and joins them into one text, without brackets
 * when the commit is empty.
 */
#include "app/Version.h"

// Written at build time by cmake/Version.cmake.
extern "C" {
extern const char* const coilVersion;
extern const char* const coilCommit;
}

namespace coil {

const char* Version() {
    return coilVersion;
}

const char* Commit() {
    return coilCommit;
}

std::string VersionText() {
    std::string text = coilVersion;
    if (*coilCommit != '\0') text += std::string(" (") + coilCommit + ")";
    return text;
}

}  // namespace coil
