/*
 * Keeps numbered run files in one folder and creates, reads, replaces and sweeps them relative to
 * the folder descriptor fd_ rather than by full path. Open sets that descriptor and has to succeed
 * first, since the methods that create, read, replace and remove hand it on unchecked. New content
 * is written under a temporary name that carries the writer's pid and then linked or renamed into
 * place; SweepDeadTemps later uses that pid to find leftovers. Run numbers stay decimal strings
 * throughout, so they cannot overflow. No method takes the lock itself: a caller that needs
 * several steps to be exclusive brackets them with Lock and Unlock.
 */
#include "platform/replay/ReplayFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <thread>

#include "platform/settings/AtomicFile.h"

namespace coil {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRunPrefix = "run-";
constexpr const char* kRunSuffix = ".coilrun";
// Only a minimum for names being made: RunNumber accepts fewer digits, and longer numbers are
// written in full.
constexpr std::size_t kMinDigits = 6;

bool IsDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every name of the folder, read through a descriptor of its own.
std::vector<std::string> Names(int folderFd) {
    std::vector<std::string> names;
    // closedir closes the descriptor it was given, so handing it fd_ would end the folder's own
    // handle. Opening "." anew also starts the listing at the first entry on every call and leaves
    // a lock held through fd_ alone.
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// NAME.tmp-PID-N: the pid of a temporary's writer, or 0 for any other name.
pid_t TempOwner(const std::string& name) {
    // The last ".tmp-" counts, because the name in front may contain one itself. "run.tmp-4321-0"
    // gives 4321; a name that starts with ".tmp-" has nothing in front and gives 0.
    const auto at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return 0;
    const char* first = name.c_str() + at + 5;
    const char* last = name.c_str() + name.size();
    pid_t pid = 0;
    const auto [stop, err] = std::from_chars(first, last, pid);
    // Zero and negative pids are refused because kill would take them as process groups. A pid too
    // large for pid_t fails through err.
    if (err != std::errc() || pid <= 0 || stop == last || *stop != '-') return 0;
    unsigned n = 0;
    // The counter must reach the end of the name: "x.tmp-12-3" belongs to 12, while "x.tmp-12-"
    // and "x.tmp-12-3b" belong to nobody and are never swept.
    if (stop + 1 == last || std::from_chars(stop + 1, last, n).ptr != last) return 0;
    return pid;
}

}  // namespace

ReplayFolder::~ReplayFolder() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock too
}

bool ReplayFolder::Open(const fs::path& dataDir, std::string& error) {
    path_ = dataDir / kFolderName;
    std::error_code ec;
    // The result is not looked at: if the folder could not be made, the open below fails and
    // reports why.
    fs::create_directories(dataDir, ec);
    const int dataFd = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dataFd < 0) {
        error = "cannot open the data folder " + Quoted(dataDir) + ": " + ErrorText(errno);
        return false;
    }
    // An existing entry is fine here, whatever it is; the openat below accepts it only if it is a
    // real folder.
    if (::mkdirat(dataFd, kFolderName, 0755) != 0 && errno != EEXIST) {
        error = "cannot create " + Quoted(path_) + ": " + ErrorText(errno);
        ::close(dataFd);
        return false;
    }
    fd_ = ::openat(dataFd, kFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved at once, because close and lstat may overwrite errno before the message is built.
    const int err = errno;
    ::close(dataFd);
    if (fd_ >= 0) return true;
    struct stat info {};
    // Asked separately because opening a link with both O_DIRECTORY and O_NOFOLLOW can fail with
    // ENOTDIR, which would otherwise be reported as "not a folder".
    const bool isLink = ::lstat(path_.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    if (isLink || err == ELOOP)
        error = Quoted(path_) + " is a symbolic link, not the data folder's own replays folder";
    else if (err == ENOTDIR)
        error = Quoted(path_) + " is not a folder";
    else
        error = "cannot open " + Quoted(path_) + ": " + ErrorText(err);
    return false;
}

// Polls a non-blocking lock every 5 ms so that the wait can be bounded; a wait of zero still makes
// one attempt. False means that another holder kept it past the deadline, or that the folder is
// not open.
bool ReplayFolder::Lock(std::chrono::milliseconds wait) {
#ifndef __EMSCRIPTEN__
    if (fd_ < 0) return false;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) break;  // no lock support: go on unlocked
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
#else
    (void)wait;
#endif
    // Also set where no lock could be had (Emscripten, or a file system without flock), so true
    // means "go ahead", not proof of exclusion.
    locked_ = true;
    return true;
}

void ReplayFolder::Unlock() {
#ifndef __EMSCRIPTEN__
    if (locked_ && fd_ >= 0) ::flock(fd_, LOCK_UN);
#endif
    locked_ = false;
}

// Gives the number without leading zeros, or an empty string for a name that is not a run:
// "run-000042.coilrun" gives "42" and "run-000.coilrun" gives "0". NumberBefore depends on this
// form.
std::string ReplayFolder::RunNumber(const std::string& name) {
    const std::string prefix = kRunPrefix, suffix = kRunSuffix;
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!IsDigits(digits)) return {};
    const auto nonZero = digits.find_first_not_of('0');
    return nonZero == std::string::npos ? "0" : digits.substr(nonZero);
}

// Without leading zeros a shorter number is the smaller one, and equal lengths compare digit by
// digit: "9" comes before "10", which a plain string comparison would reverse.
bool ReplayFolder::NumberBefore(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Adds one by hand from the last digit, turning each 9 into 0 and carrying on: "199" becomes
// "200". If every digit was 9 the loop runs out and a leading 1 is added, so "999" becomes "1000".
// Empty counts as "0".
std::string ReplayFolder::NextNumber(const std::string& number) {
    std::string n = number.empty() ? "0" : number;
    for (auto it = n.rbegin(); it != n.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return n;
        }
        *it = '0';
    }
    return "1" + n;
}

std::string ReplayFolder::RunName(const std::string& number) {
    const std::string padded =
        number.size() < kMinDigits ? std::string(kMinDigits - number.size(), '0') + number : number;
    return kRunPrefix + padded + kRunSuffix;
}

std::vector<std::string> ReplayFolder::Runs() const {
    std::vector<std::pair<std::string, std::string>> runs;
    if (fd_ >= 0)
        for (const std::string& name : Names(fd_))
            if (std::string n = RunNumber(name); !n.empty()) runs.emplace_back(std::move(n), name);
    // Two names can share a number, such as "run-7.coilrun" and "run-000007.coilrun"; the name
    // then decides, which keeps the order the same from call to call. The highest number ends up
    // last, where CreateNextRun looks for it.
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? NumberBefore(a.first, b.first) : a.second < b.second;
    });
    std::vector<std::string> names;
    names.reserve(runs.size());
    for (auto& r : runs) names.push_back(std::move(r.second));
    return names;
}

// On success returns a descriptor open for writing, placed after the bytes of first, which the
// caller must close; name holds the run's file name. On failure returns -1 with error set.
int ReplayFolder::CreateNextRun(std::string& name, const std::string& first, std::string& error) {
    // The bytes go in under a temporary name first: a run killed before they are written leaves
    // a temporary (swept by the next start), never an empty run.
    const std::string stem = std::string("run.tmp-") + std::to_string(::getpid()) + "-";
    std::string temp;
    int fd = -1;
    for (unsigned n = 0; n < 100 && fd < 0; ++n) {
        temp = stem + std::to_string(n);
        fd = ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name already taken is worth another counter; any other error would repeat.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot create " + Quoted(path_ / temp) + ": " + ErrorText(errno);
        return -1;
    }
    if (const int err = WriteAllTo(fd, first)) {
        ::close(fd);
        ::unlinkat(fd_, temp.c_str(), 0);
        error = "cannot write " + Quoted(path_ / temp) + ": " + ErrorText(err);
        return -1;
    }
    const std::vector<std::string> runs = Runs();
    // Counts on from the highest number, so gaps are not refilled: with runs 1 and 7 the next is
    // 8.
    std::string number = NextNumber(runs.empty() ? "0" : RunNumber(runs.back()));
    for (int attempt = 0; attempt < 1000; ++attempt, number = NextNumber(number)) {
        name = RunName(number);
        // A link never replaces: a number another process took is skipped.
        if (::linkat(fd_, temp.c_str(), fd_, name.c_str(), 0) == 0) {
            ::unlinkat(fd_, temp.c_str(), 0);
            // The descriptor belongs to the file, not to the name it was opened under, so it stays
            // good after the temporary name is gone.
            return fd;
        }
        if (errno == EEXIST) continue;
        if (errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP || errno == EMLINK)
            break;  // no hard links
        error = "cannot create " + Quoted(path_ / name) + ": " + ErrorText(errno);
        ::close(fd);
        ::unlinkat(fd_, temp.c_str(), 0);
        return -1;
    }
    ::close(fd);
    ::unlinkat(fd_, temp.c_str(), 0);
    // A folder without hard links (or no free number): the run is made under its own name.
    number = NextNumber(runs.empty() ? "0" : RunNumber(runs.back()));
    for (int attempt = 0; attempt < 1000; ++attempt, number = NextNumber(number)) {
        name = RunName(number);
        fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (const int err = WriteAllTo(fd, first)) {
                ::close(fd);
                ::unlinkat(fd_, name.c_str(), 0);
                error = "cannot write " + Quoted(path_ / name) + ": " + ErrorText(err);
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST) {
            error = "cannot create " + Quoted(path_ / name) + ": " + ErrorText(errno);
            return -1;
        }
    }
    error = "cannot create a run in " + Quoted(path_) + ": no free number";
    return -1;
}

// Returns 0 or an error code, and appends to bytes without clearing it. After a failure bytes may
// hold part of the file.
int ReplayFolder::Read(const std::string& name, std::size_t maxBytes, std::string& bytes) const {
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer; the type is then
    // checked on the open descriptor, so it is the very file that gets read.
    const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat info {};
    int err = 0;
    if (::fstat(fd, &info) != 0)
        err = errno;
    else if (!S_ISREG(info.st_mode))
        err = kNotRegularFile;
    else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        err = EFBIG;
    char buffer[16384];
    while (err == 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno != EINTR) err = errno;
            continue;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        // Checked again while reading, because the file may grow after fstat reported its size.
        if (bytes.size() > maxBytes) err = EFBIG;
    }
    ::close(fd);
    return err;
}

std::string ReplayFolder::Replace(const std::string& name, const std::string& bytes) const {
    return ReplaceWith(name, [&bytes](int fd) { return WriteAllTo(fd, bytes); });
}

std::string ReplayFolder::ReplaceWithCopy(const std::string& name, const std::string& from) const {
    const int in = ::openat(fd_, from.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return "cannot read " + Quoted(path_ / from) + ": " + ErrorText(errno);
    std::string error = ReplaceWith(name, [in](int out) {
        std::string block(1 << 16, '\0');
        for (;;) {
            const ssize_t got = ::read(in, block.data(), block.size());
            if (got == 0) return 0;
            if (got < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (const int err = WriteAllTo(out, block.substr(0, static_cast<std::size_t>(got)))) return err;
        }
    });
    ::close(in);
    return error;
}

// The old file stays under its name until the rename, so a failure in any step before that leaves
// it untouched. fill gets the temporary's descriptor, returns 0 or an error code, and must not
// close it.
std::string ReplayFolder::ReplaceWith(const std::string& name, const std::function<int(int fd)>& fill) const {
    const std::string stem = name + ".tmp-" + std::to_string(::getpid()) + "-";
    std::string temp;
    int fd = -1;
    for (unsigned n = 0; n < 100 && fd < 0; ++n) {
        temp = stem + std::to_string(n);
        fd = ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return "cannot create " + Quoted(path_ / temp) + ": " + ErrorText(errno);
    int err = fill(fd);
    // The data has to reach the disk before the rename does; otherwise a power loss could leave
    // the name on a file without its contents.
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::renameat(fd_, temp.c_str(), fd_, name.c_str()) != 0) err = errno;
    if (err) {
        ::unlinkat(fd_, temp.c_str(), 0);
        return "cannot write " + Quoted(path_ / name) + ": " + ErrorText(err);
    }
    ::fsync(fd_);  // the rename lives in the folder
    return {};
}

bool ReplayFolder::Remove(const std::string& name) const {
    return ::unlinkat(fd_, name.c_str(), 0) == 0;
}

void ReplayFolder::SweepDeadTemps() const {
    if (fd_ < 0) return;
    for (const std::string& name : Names(fd_)) {
        const pid_t pid = TempOwner(name);
        // This process's own temporaries may still be in use, so they are left alone.
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 sends nothing and only tests whether the pid exists. Just ESRCH counts as dead:
        // EPERM means a live process of another user. A pid since reused by another process keeps
        // its temporary until a later sweep.
        if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(fd_, name.c_str(), 0);
    }
}

}  // namespace coil
