#pragma once
// On a crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL): a symbolised stack written to the log
// file and the terminal, a hook for the front end to tell the player, then the process ends by
// the same signal, so its exit status says what happened.
#include <string>

namespace coil {

namespace crash {

// `logFd` takes the report beside `terminalFd` (either may be -1); `logPath` is named in it.
void Install(int logFd, int terminalFd, const std::string& logPath);
// Called once the report is written, with the log's path: e.g. a message box in the window.
// Runs inside the signal handler, so it should do little.
void SetNotifier(void (*notify)(const char* logPath));
// The testing aid's crash: a write through a null pointer.
[[noreturn]] void CrashForTesting();

}  // namespace crash

}  // namespace coil
