#include "platform/settings/Settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

namespace coil {

namespace fs = std::filesystem;

namespace {

static_assert(sizeof(int) == 4, "settings values are stored as 32-bit integers");

constexpr int kVersion = 1;
// Far beyond any real settings file; keeps a stray huge file from being read into memory.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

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

std::string TempPrefix(const fs::path& file) {
    return file.filename().string() + ".tmp-";
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Returns 0 or the errno of the failing read; ENOENT also when a folder on the way is a file.
int ReadFile(const fs::path& file, std::string& bytes) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOTDIR ? ENOENT : errno;
    struct stat info {};
    int err = 0;
    if (::fstat(fd, &info) != 0)
        err = errno;
    else if (S_ISDIR(info.st_mode))
        err = EISDIR;
    else if (!S_ISREG(info.st_mode))
        err = EINVAL;  // a pipe or device could block or never end
    else if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes)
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
        if (bytes.size() > kMaxFileBytes) {
            ::close(fd);
            return EFBIG;
        }
    }
    ::close(fd);
    return 0;
}

int WriteAll(int fd, const std::string& bytes) {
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

// Empty on success, else what is wrong with the file.
std::string Decode(const std::string& bytes, std::map<std::string, int, std::less<>>& values) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    } catch (const nlohmann::json::exception&) {
        doc = nlohmann::json::value_t::discarded;
    }
    if (doc.is_discarded()) return "not valid JSON";
    if (!doc.is_object()) return "not a JSON object";
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer()) return "no integer \"version\"";
    if (*version != kVersion) return "unsupported version " + version->dump();
    const auto stored = doc.find("values");
    if (stored == doc.end() || !stored->is_object()) return "no \"values\" object";
    for (const auto& [key, value] : stored->items()) {
        bool fits = false;
        if (value.is_number_unsigned()) {
            fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
        } else if (value.is_number_integer()) {
            const auto wide = value.get<std::int64_t>();
            fits = wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max();
        }
        if (!fits) return "value of \"" + key + "\" is not a 32-bit integer: " + value.dump();
        values[key] = static_cast<int>(value.get<std::int64_t>());
    }
    return {};
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

bool PathIsFree(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

Settings::Settings(fs::path file, Log log) : file(std::move(file)), log(std::move(log)) {
    if (!this->log) this->log = LogToStderr;
    Load();
}

int Settings::GetInt(const std::string& key, int defaultValue) const {
    const auto found = values.find(key);
    return found == values.end() ? defaultValue : found->second;
}

bool Settings::HasKey(const std::string& key) const {
    return values.count(key) != 0;
}

void Settings::SetInt(const std::string& key, int value) {
    const auto found = values.find(key);
    if (found != values.end()) {
        if (found->second == value) return;
        found->second = value;
    } else {
        try {
            (void)nlohmann::json(key).dump();
        } catch (const nlohmann::json::exception&) {
            throw std::invalid_argument("settings key is not valid UTF-8");
        }
        values.emplace(key, value);
    }
    Save();
}

void Settings::LogToStderr(const std::string& line) {
    std::fprintf(stderr, "coil: %s\n", line.c_str());
}

fs::path Settings::DefaultDataDir() {
    // Relative values are invalid for XDG and would move with the working folder.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / "coil";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / "coil";
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    return ec ? fs::path(".") : here;
}

void Settings::Load() {
    RemoveStaleTemps();
    std::string bytes;
    const int err = ReadFile(file, bytes);
    if (err == ENOENT) return;
    std::string problem = err ? "cannot read it: " + ErrorText(err) : Decode(bytes, values);
    if (problem.empty()) return;
    values.clear();
    MoveDamagedAside(problem);
}

void Settings::MoveDamagedAside(const std::string& reason) {
    const std::string base = ".damaged-" + TimeStamp();
    std::string why = "no free name";
    for (int n = 0; n < 1000; ++n) {
        const fs::path aside = WithSuffix(file, n == 0 ? base : base + "-" + std::to_string(n));
        if (!PathIsFree(aside)) continue;
        if (::rename(file.c_str(), aside.c_str()) == 0) {
            log("settings file " + Quoted(file) + " is damaged (" + reason + "); kept it as " +
                Quoted(aside) + " and starting from defaults");
            return;
        }
        why = ErrorText(errno);
        break;
    }
    saveBlocked = true;
    saveFailed = true;
    log("settings file " + Quoted(file) + " is damaged (" + reason + ") and could not be moved to " +
        Quoted(WithSuffix(file, base)) + " (" + why +
        "); starting from defaults, progress cannot be saved; playing on without saving");
}

void Settings::RemoveStaleTemps() const {
    // Left by a process killed mid-save; only a dead writer's file is safe to remove.
    const std::string prefix = TempPrefix(file);
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(file), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* digits = name.c_str() + prefix.size();
        const char* last = name.c_str() + name.size();
        pid_t pid = 0;
        const auto [stop, parseError] = std::from_chars(digits, last, pid);
        if (parseError != std::errc() || stop != last || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

void Settings::Save() {
    if (saveBlocked) return;
    nlohmann::json doc = {{"version", kVersion}, {"values", nlohmann::json::object()}};
    for (const auto& [key, value] : values) doc["values"][key] = value;
    const std::string error = WriteAtomically(doc.dump() + "\n");
    if (error.empty()) {
        saveFailed = false;
        return;
    }
    if (!saveFailed) log("progress cannot be saved: " + error + "; playing on without saving");
    saveFailed = true;
}

int Settings::Inject(SaveStep step) const {
    return saveHook ? saveHook(step) : 0;
}

std::string Settings::WriteAtomically(const std::string& bytes) const {
    const fs::path folder = FolderOf(file);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot create folder " + Quoted(folder) + ": " + ec.message();

    // One temp name per process, so two game instances never write into each other's file.
    const fs::path temp = WithSuffix(file, ".tmp-" + std::to_string(::getpid()));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int openError = errno;
        return "cannot create " + Quoted(temp) + ": " + ErrorText(openError);
    }
    const auto fail = [&](const std::string& what, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return what + ": " + ErrorText(err);
    };

    int err = Inject(SaveStep::Write);
    if (!err) err = WriteAll(fd, bytes);
    if (err) return fail("cannot write " + Quoted(temp), err);
    err = Inject(SaveStep::Sync);
    if (!err && ::fsync(fd) != 0) err = errno;
    if (err) return fail("cannot flush " + Quoted(temp), err);
    err = ::close(fd) != 0 ? errno : 0;
    fd = -1;
    if (err) return fail("cannot close " + Quoted(temp), err);
    err = Inject(SaveStep::Rename);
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
