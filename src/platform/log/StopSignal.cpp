/*
 * A handler stores the signal's number in one flag, which Requested and ExitCode read; the browser
 * build installs no handler, so both stay 0.
 */
#include "platform/log/StopSignal.h"

#include <csignal>
#include <initializer_list>

namespace coil::stop {

namespace {

// A volatile sig_atomic_t may be written by a handler while ordinary code reads it.
volatile std::sig_atomic_t requested = 0;

#ifndef __EMSCRIPTEN__
void Note(int signal) {
    requested = signal;
}
#endif

}  // namespace

void Install() {
#ifndef __EMSCRIPTEN__
    struct sigaction action {};
    action.sa_handler = Note;
    action.sa_flags = SA_RESETHAND;  // the second one is not caught
    sigemptyset(&action.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
#endif
}

int Requested() {
    return requested;
}

int ExitCode() {
    return requested != 0 ? 128 + requested : 0;
}

}  // namespace coil::stop
