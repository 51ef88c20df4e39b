#pragma once
// Runs a hostile case in a child process, so a crash or a hang fails that case alone.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace coil::test {

struct ChildResult {
    bool timedOut = false;
    int exitCode = -1;   // -1 unless the child exited
    int signal = 0;      // the signal that ended it, if one did
    std::string output;  // stdout and stderr, at most kMaxOutput bytes

    static constexpr std::size_t kMaxOutput = 1 << 16;
    std::string Describe() const {
        if (timedOut) return "timed out";
        if (signal != 0) return "killed by signal " + std::to_string(signal);
        return "exit code " + std::to_string(exitCode);
    }
};

// `body` runs in the child; its return value is the exit code. Output goes back through a pipe.
inline ChildResult RunInChild(const std::function<int()>& body, int timeoutSeconds) {
    ChildResult result;
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    const pid_t child = ::fork();
    if (child < 0) std::abort();
    if (child == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[1]);
        const int code = body();
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        if (result.output.size() < ChildResult::kMaxOutput)
            result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    if (result.timedOut) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status) && !result.timedOut) result.signal = WTERMSIG(status);
    return result;
}

// Runs a program; `prepare` runs in the child just before exec (limits, signal dispositions).
inline ChildResult RunProgram(const std::vector<std::string>& args, int timeoutSeconds,
                              const std::function<void()>& prepare = {}) {
    return RunInChild(
        [&] {
            if (prepare) prepare();
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            return 127;
        },
        timeoutSeconds);
}

}  // namespace coil::test
