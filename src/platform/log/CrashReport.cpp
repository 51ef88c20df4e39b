/*
 * On a fatal signal, writes a stack trace to a log descriptor and a terminal descriptor, calls an
 * optional hook and lets the signal end the process. Install stores the targets in file-level
 * variables and registers Handle, which reads them when a signal arrives. In the browser build
 * Install and SetNotifier do nothing, and the test crash is a plain abort.
 */
#include "platform/log/CrashReport.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef __EMSCRIPTEN__
#include <unistd.h>

#include <backward.hpp>
#endif

namespace coil::crash {

#ifdef __EMSCRIPTEN__

void Install(int, int, const std::string&) {}
void SetNotifier(void (*)(const char*)) {}
void CrashForTesting() {
    std::abort();
}

#else

namespace {

int logFd = -1;
int terminalFd = 2;
char logPath[4096] = "";
void (*notifier)(const char*) = nullptr;
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// The handler has a stack of its own, so a stack overflow can be reported too.
alignas(16) char altStack[256 * 1024];

// Loops because write may take only part of the text; on an error the rest is dropped, as there is
// nowhere to report it.
void Print(int fd, const char* text) {
    if (fd < 0) return;
    size_t size = std::strlen(text);
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

void PrintStack(int fd, const backward::StackTrace& stack) {
    if (fd < 0) return;
    // fclose closes the descriptor under its stream, so the stream gets a duplicate and the
    // caller's descriptor stays open.
    const int copy = ::dup(fd);
    if (copy < 0) return;
    if (FILE* out = ::fdopen(copy, "w")) {
        backward::Printer printer;
        printer.color_mode = backward::ColorMode::never;
        printer.address = true;
        printer.snippet = false;
        printer.print(stack, out);
        std::fclose(out);
    } else {
        ::close(copy);
    }
}

void Handle(int signal, siginfo_t* info, void* context) {
    char line[256];
    std::snprintf(line, sizeof line, "coil: crashed: %s (signal %d)\n", strsignal(signal), signal);
    Print(logFd, line);
    Print(terminalFd, line);

    backward::StackTrace stack;
    void* at = nullptr;
#if defined(__x86_64__)
    // Where the interrupted instruction is known, the trace starts there, which leaves the
    // handler's own frames out of the report.
    if (context != nullptr)
        at = reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#endif
    (void)info;
    if (at != nullptr)
        stack.load_from(at, 64, context, info != nullptr ? info->si_addr : nullptr);
    else
        stack.load_here(64, context, info != nullptr ? info->si_addr : nullptr);
    PrintStack(logFd, stack);
    PrintStack(terminalFd, stack);
    if (logPath[0] != '\0') {
        // The path is cut at 200 characters: with 29 before it and the newline, at most 230 go
        // into the 256-byte line, so the newline is never lost.
        std::snprintf(line, sizeof line, "coil: the crash report is in %.200s\n", logPath);
        Print(terminalFd, line);
    }
    // Called last, so the report is already written if the hook hangs or fails.
    if (notifier != nullptr) notifier(logPath);
    // SA_RESETHAND put the default action back: the signal ends the process as it would have.
    ::raise(signal);
}

}  // namespace

void Install(int log, int terminal, const std::string& path) {
    // The targets are set before any handler is registered, so a crash straight after sigaction
    // already finds them.
    logFd = log;
    terminalFd = terminal;
    std::snprintf(logPath, sizeof logPath, "%s", path.c_str());
    stack_t alt{};
    alt.ss_sp = altStack;
    alt.ss_size = sizeof altStack;
    ::sigaltstack(&alt, nullptr);
    struct sigaction action {};
    action.sa_sigaction = Handle;
    // SA_NODEFER leaves the signal unblocked inside the handler, so the raise at its end takes
    // effect at once.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals) ::sigaction(s, &action, nullptr);
}

void SetNotifier(void (*notify)(const char*)) {
    notifier = notify;
}

void CrashForTesting() {
    // An unmapped address that is not null: the sanitizers' null check would end the process first.
    volatile std::uintptr_t nowhere = 8;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
    std::abort();  // not reached
}

#endif

}  // namespace coil::crash
