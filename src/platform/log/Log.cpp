/*
 * Puts pipes behind stdout and stderr and runs a thread that copies what arrives to both the real
 * terminal and the log file. Start opens the file, creates the pipes and the thread, and only then
 * redirects descriptors 1 and 2. Stop undoes this in reverse: it restores the descriptors, wakes
 * the thread, joins it and closes everything. In the browser build Start just reports that there
 * is no log file.
 */
#include "platform/log/Log.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <system_error>

namespace coil {

namespace fs = std::filesystem;

#ifdef __EMSCRIPTEN__

// The browser's console is the page's log.
bool LogFile::Start(const fs::path&, const std::string&, std::string& why) {
    why = "no log file in the browser";
    return false;
}
void LogFile::Stop() {
    (void)pipes_;
    (void)wake_;
}
LogFile::~LogFile() = default;
void LogFile::Pump() {}

#else

namespace {

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Takes a reference so the caller's variable becomes -1, which makes closing the same set twice
// harmless.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

bool LogFile::Start(const fs::path& file, const std::string& header, std::string& why) {
    // Starting again first ends the copy that is running, so its descriptors are not lost.
    if (fd_ >= 0) Stop();
    // A file size limit makes writes fail rather than end the program.
    ::signal(SIGXFSZ, SIG_IGN);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // For a missing file file_size returns the largest value and sets ec, so the size alone would
    // look too big. A file of exactly kMaxBytes stays; a larger one replaces an earlier ".1".
    if (fs::file_size(file, ec) > kMaxBytes && !ec) {
        fs::path old = file;
        old += ".1";
        fs::rename(file, old, ec);
    }
    // Like the folder's other files, never through a link planted in its place.
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        why = "cannot open the log " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    path_ = file;
    WriteAll(fd_, header.data(), header.size());

    int out[2] = {-1, -1}, err[2] = {-1, -1};
    // From here on a failure still returns true, with `why` filled in: the file is open, only the
    // copying is missing. Pipes that were not created are still -1 and are skipped when closing.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        why = std::string("cannot copy the terminal into the log: ") + std::strerror(errno);
        for (int* fd : {&out[0], &out[1], &err[0], &err[1], &wake_[0], &wake_[1]}) CloseFd(*fd);
        return true;  // the file still takes crash reports
    }
    pipes_[0] = out[0];
    pipes_[1] = err[0];
    // Text buffered so far goes straight to the terminal; flushed later, it would end up in the
    // pipe.
    std::fflush(stdout);
    std::fflush(stderr);
    // The lowest number allowed is 3, so the saved terminal never lands on a standard descriptor.
    terminal_[0] = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    terminal_[1] = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    try {
        // The reader starts before the redirection: if the thread cannot be created, descriptors 1
        // and 2 are still untouched.
        thread_ = std::make_unique<std::thread>([this] { Pump(); });
    } catch (const std::system_error& e) {
        why = std::string("cannot copy the terminal into the log: ") + e.what();
        for (int* fd :
             {&out[1], &err[1], &pipes_[0], &pipes_[1], &wake_[0], &wake_[1], &terminal_[0], &terminal_[1]})
            CloseFd(*fd);
        return true;  // the file still takes crash reports
    }
    // Asked before dup2, after which descriptor 1 is a pipe. The spare write ends are closed
    // below, so in this process only descriptors 1 and 2 keep the pipes open for writing.
    const bool stdoutTerminal = ::isatty(1) != 0;
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[1]);
    ::close(err[1]);
    // A terminal shows lines as they come, as it did before stdout became a pipe.
    if (stdoutTerminal) std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return true;
}

void LogFile::Pump() {
    char buffer[4096];
    bool open[2] = {true, true};
    bool finishing = false;
    while (open[0] || open[1]) {
        pollfd p[3] = {{pipes_[0], POLLIN, 0}, {pipes_[1], POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // poll ignores a negative descriptor, so a pipe that has ended no longer wakes the loop.
        if (!open[0]) p[0].fd = -1;
        if (!open[1]) p[1].fd = -1;
        // Once told to finish, only what is already there is copied: a child may still hold a pipe.
        const int ready = ::poll(p, finishing ? 2 : 3, finishing ? 0 : -1);
        if (ready < 0 && errno == EINTR) continue;
        // While finishing, 0 means both pipes are empty and the copy is complete.
        if (ready <= 0) break;
        if (p[2].revents != 0) finishing = true;
        for (int i = 0; i < 2; ++i) {
            // Reading only after poll reported something keeps read from blocking. A closed pipe
            // is reported too, and its read returns 0.
            if (p[i].revents == 0) continue;
            const ssize_t n = ::read(pipes_[i], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                open[i] = false;
                continue;
            }
            WriteAll(terminal_[i], buffer, static_cast<size_t>(n));
            WriteAll(fd_, buffer, static_cast<size_t>(n));
        }
    }
}

void LogFile::Stop() {
    if (thread_) {
        // The order matters: the flush pushes buffered text into the pipes while they are still in
        // place, the terminal comes back, and the wake byte then lets Pump drain what is left. The
        // descriptors are closed only after the join, because Pump uses them until it returns.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(terminal_[0], 1);
        ::dup2(terminal_[1], 2);
        const char wake = 1;
        WriteAll(wake_[1], &wake, 1);
        thread_->join();
        thread_.reset();
    }
    for (int* fd : {&pipes_[0], &pipes_[1], &wake_[0], &wake_[1], &terminal_[0], &terminal_[1], &fd_})
        CloseFd(*fd);
}

LogFile::~LogFile() {
    Stop();
}

#endif

}  // namespace coil
