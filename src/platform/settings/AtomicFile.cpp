#include "platform/settings/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace coil {

namespace fs = std::filesystem;

namespace {

int Inject(const AtomicWriteHook& hook, AtomicWriteStep step) {
    return hook ? hook(step) : 0;
}

}  // namespace

int WriteAllTo(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

std::string ErrorText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::string Quoted(const fs::path& path) {
    // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "'" + std::string.
    std::string s;
    s.reserve(path.native().size() + 2);
    s += '\'';
    s += path.native();
    s += '\'';
    return s;
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Returns 0, kNotRegularFile or the errno of the failing read; ENOENT also when a folder on the way
// is a file. Opened without blocking and without following a link: a FIFO named like the file
// must not hang the start, and what is read is the file itself.
int ReadBoundedFile(const fs::path& file, std::size_t maxBytes, std::string& bytes, bool followLink) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW) | O_CLOEXEC);
    if (fd < 0) return errno == ENOTDIR ? ENOENT : errno;
    struct stat info {};
    int err = 0;
    if (::fstat(fd, &info) != 0)
        err = errno;
    else if (S_ISDIR(info.st_mode))
        err = EISDIR;
    else if (!S_ISREG(info.st_mode))
        err = kNotRegularFile;  // a pipe or device could block or never end
    else if (static_cast<std::uintmax_t>(info.st_size) > static_cast<std::uintmax_t>(maxBytes))
        err = EFBIG;
    if (err) {
        ::close(fd);
        return err;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return err;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > maxBytes) {
            ::close(fd);
            return EFBIG;
        }
    }
    ::close(fd);
    return 0;
}

std::string ReadFileProblem(int err) {
    if (err == kNotRegularFile) return "not a regular file";
    if (err == ELOOP) return "a symbolic link, not the file itself";
    return "cannot read it: " + ErrorText(err);
}

std::string WriteFileAtomically(const fs::path& file, const std::string& bytes, const AtomicWriteHook& hook) {
    const fs::path folder = FolderOf(file);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot create folder " + Quoted(folder) + ": " + ec.message();

    // A fresh name created exclusively and never through a link: whatever already stands at a
    // name (a planted link, a leftover) is left alone and the next name is tried.
    const std::string stem = ".tmp-" + std::to_string(::getpid()) + "-";
    fs::path temp;
    int fd = -1;
    int openError = 0;
    for (unsigned n = 0; n < 100 && fd < 0; ++n) {
        temp = WithSuffix(file, stem + std::to_string(n));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        openError = fd < 0 ? errno : 0;
        if (fd < 0 && openError != EEXIST) break;
    }
    if (fd < 0) return "cannot create " + Quoted(temp) + ": " + ErrorText(openError);
    const auto fail = [&](const std::string& what, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return what + ": " + ErrorText(err);
    };

    int err = Inject(hook, AtomicWriteStep::Write);
    if (!err) err = WriteAllTo(fd, bytes);
    if (err) return fail("cannot write " + Quoted(temp), err);
    err = Inject(hook, AtomicWriteStep::Sync);
    if (!err && ::fsync(fd) != 0) err = errno;
    if (err) return fail("cannot flush " + Quoted(temp), err);
    err = ::close(fd) != 0 ? errno : 0;
    fd = -1;
    if (err) return fail("cannot close " + Quoted(temp), err);
    err = Inject(hook, AtomicWriteStep::Rename);
    if (!err && ::rename(temp.c_str(), file.c_str()) != 0) err = errno;
    if (err) return fail("cannot replace " + Quoted(file), err);

    // The rename itself lives in the folder; without this a power cut may undo it.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        const int openError = errno;
        return "cannot open folder " + Quoted(folder) + ": " + ErrorText(openError);
    }
    err = ::fsync(dirFd) != 0 ? errno : 0;
    ::close(dirFd);
    // EINVAL: the file system cannot sync folders, which is all it can offer.
    if (err && err != EINVAL) return "cannot flush folder " + Quoted(folder) + ": " + ErrorText(err);
    return {};
}

}  // namespace coil
