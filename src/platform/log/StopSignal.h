#pragma once
// SIGINT, SIGTERM and SIGHUP (Ctrl-C, a polite kill, a closed terminal) ask the program to end:
// the signal is noted, and the loops that run the program look and finish as they normally do.
// A second signal of the same kind ends the process at once.
namespace coil::stop {

void Install();
// The signal that asked, or 0.
int Requested();
// The exit code a shell expects after that signal: 128 + its number (130, 143, 129).
int ExitCode();

}  // namespace coil::stop
