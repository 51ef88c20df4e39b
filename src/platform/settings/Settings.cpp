#include "platform/settings/Settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/content/JsonText.h"
#include "platform/settings/AtomicFile.h"

namespace coil {

namespace fs = std::filesystem;

namespace {

static_assert(sizeof(int) == 4, "settings values are stored as 32-bit integers");

constexpr int kVersion = 1;
// Far beyond any real settings file; keeps a stray huge file from being read into memory.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
// How often the writer thread tries a held lock again.
constexpr auto kLockRetry = std::chrono::milliseconds(10);
// At the end, a save waiting for another process's lock gets this long.
constexpr auto kExitWait = std::chrono::milliseconds(2000);

std::string TempPrefix(const fs::path& file) {
    return file.filename().string() + ".tmp-";
}

// A key from the file, for a message: cut short, so the message stays one line.
std::string ShownKey(const std::string& key) {
    constexpr std::size_t kShown = 40;
    std::size_t cut = std::min(key.size(), kShown);
    while (cut > 0 && cut < key.size() && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
    std::string shown;
    shown += '"';
    shown.append(key, 0, cut);
    if (cut < key.size()) shown += "...";
    shown += '"';
    return shown;
}

// Empty on success, else what is wrong with the file. Never quotes a value: the messages of a
// file nested thousands of levels deep must stay short, and making them must not recurse.
std::string Decode(const std::string& bytes, std::map<std::string, int, std::less<>>& values) {
    nlohmann::json doc;
    std::string problem;
    if (!ParseJsonText(bytes, doc, problem)) {
        // The game writes two levels; the library's long syntax messages add nothing here.
        return problem.rfind("not valid JSON", 0) == 0 ? "not valid JSON" : problem;
    }
    if (!doc.is_object()) return "not a JSON object";
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer()) return "no integer \"version\"";
    if (*version != kVersion)
        return "unsupported version (this game reads version " + std::to_string(kVersion) + ")";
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
        if (!fits) return "value of " + ShownKey(key) + " is not a 32-bit integer";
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

// The lock on the data folder, held while the file is read and replaced, so two instances
// never interleave their saves. Where the file system has no locks (the browser's), saves
// simply are not serialised: there only one page writes. One try, never a wait.
class FolderLock {
  public:
    explicit FolderLock(const fs::path& folder) {
#ifndef __EMSCRIPTEN__
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;  // no folder yet: nothing to read, and the save says why it fails
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
            if (errno == EINTR) continue;
            break;
        }
        busy = errno == EWOULDBLOCK;  // else no lock support: go on unlocked
#else
        (void)folder;
#endif
    }
    ~FolderLock() {
        if (fd >= 0) ::close(fd);  // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // True when another process held the lock all along.
    bool busy = false;

  private:
    int fd = -1;
};

}  // namespace

struct Settings::Writer {
    std::mutex mutex;  // values, saveFailed and the log, between the game and the writer thread
    std::condition_variable wake;
    std::thread thread;
    bool pending = false;  // a save waits for the lock
    bool running = false;
    bool stop = false;
    bool told = false;
};

Settings::Settings(fs::path file, Log log) : file(std::move(file)), log(std::move(log)) {
    if (!this->log) this->log = LogToStderr;
    // A file-size limit would otherwise end the game at its first save; ignored, the write
    // fails with EFBIG and the save says progress cannot be saved.
    static std::once_flag ignoreFileSizeSignal;
    std::call_once(ignoreFileSizeSignal, [] { ::signal(SIGXFSZ, SIG_IGN); });
    Load();
}

int Settings::GetInt(const std::string& key, int defaultValue) const {
    std::unique_lock<std::mutex> hold;
    if (writer) hold = std::unique_lock<std::mutex>(writer->mutex);
    const auto found = values.find(key);
    return found == values.end() ? defaultValue : found->second;
}

bool Settings::HasKey(const std::string& key) const {
    std::unique_lock<std::mutex> hold;
    if (writer) hold = std::unique_lock<std::mutex>(writer->mutex);
    return values.count(key) != 0;
}

void Settings::SetInt(const std::string& key, int value) {
    std::unique_lock<std::mutex> hold;
    if (writer) hold = std::unique_lock<std::mutex>(writer->mutex);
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
    if (hold.owns_lock()) hold.unlock();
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
    if (file.empty()) return;  // kept in memory only
    const FolderLock lock(FolderOf(file));
    RemoveStaleTemps();
    std::string bytes;
    const int err = ReadBoundedFile(file, kMaxFileBytes, bytes);
    if (err == ENOENT) return;
    std::string problem = err ? ReadFileProblem(err) : Decode(bytes, values);
    if (problem.empty()) return;
    values.clear();
    MoveDamagedAside(problem);
}

bool Settings::MergeFromFile() {
    std::string bytes;
    const int err = ReadBoundedFile(file, kMaxFileBytes, bytes);
    if (err == ENOENT) return true;
    std::map<std::string, int, std::less<>> stored;
    const std::string problem = err ? ReadFileProblem(err) : Decode(bytes, stored);
    if (!problem.empty()) {
        // Damaged since we loaded it: kept aside like at the start, never overwritten.
        MoveDamagedAside(problem);
        return !saveBlocked;
    }
    for (const auto& [key, value] : stored) {
        const auto ours = values.find(key);
        if (ours == values.end())
            values.emplace(key, value);  // another instance's entry
        else if (keepHighest.count(key) != 0 && value > ours->second)
            ours->second = value;
    }
    return true;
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
        // <prefix><pid> or <prefix><pid>-<n>.
        const char* digits = name.c_str() + prefix.size();
        const char* last = name.c_str() + name.size();
        pid_t pid = 0;
        const auto [stop, parseError] = std::from_chars(digits, last, pid);
        if (parseError != std::errc() || pid <= 0 || pid == ::getpid()) continue;
        if (stop != last) {
            unsigned n = 0;
            if (*stop != '-' || std::from_chars(stop + 1, last, n).ptr != last || stop + 1 == last) continue;
        }
        if (::kill(pid, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

Settings::Settings(Settings&&) noexcept = default;
Settings& Settings::operator=(Settings&&) noexcept = default;

Settings::~Settings() {
    if (!writer) return;
    WaitForPendingSave(kExitWait);
    {
        const std::lock_guard<std::mutex> hold(writer->mutex);
        writer->stop = true;
    }
    writer->wake.notify_all();
    if (writer->thread.joinable()) writer->thread.join();
    if (!writer->pending) return;
    std::string unsaved;
    for (const auto& [key, value] : values)
        unsaved += (unsaved.empty() ? "" : ", ") + key + " " + std::to_string(value);
    log("progress not saved: another process held the lock on " + Quoted(FolderOf(file)) + " for " +
        std::to_string(kExitWait.count() / 1000) + " s at the end (" + unsaved + ")");
}

bool Settings::SaveFailed() const {
    std::unique_lock<std::mutex> hold;
    if (writer) hold = std::unique_lock<std::mutex>(writer->mutex);
    return saveFailed;
}

bool Settings::SavePending() const {
    if (!writer) return false;
    const std::lock_guard<std::mutex> hold(writer->mutex);
    return writer->pending || writer->running;
}

bool Settings::WaitForPendingSave(std::chrono::milliseconds wait) {
    if (!writer) return true;
    std::unique_lock<std::mutex> hold(writer->mutex);
    if (!writer->wake.wait_for(hold, wait, [this] { return !writer->pending && !writer->running; }))
        return false;
    hold.unlock();
    // The writer has ended: nothing is left running, whatever way the process exits.
    if (writer->thread.joinable()) writer->thread.join();
    return true;
}

void Settings::Save() {
    if (file.empty()) return;
    if (writer) {
        const std::lock_guard<std::mutex> hold(writer->mutex);
        if (saveBlocked) return;
        if (writer->running) {
            writer->pending = true;  // the writer thread saves the latest values
            return;
        }
    }
    if (!writer && saveBlocked) return;
    std::error_code ec;
    fs::create_directories(FolderOf(file), ec);  // WriteAtomically reports a failure
    {
        const FolderLock lock(FolderOf(file));
        if (!lock.busy) {
            SaveLocked();
            return;
        }
    }
    if (!writer) writer = std::make_unique<Writer>();
    const std::lock_guard<std::mutex> hold(writer->mutex);
    if (!writer->told)
        log("another process holds the lock on " + Quoted(FolderOf(file)) + "; saving when it is free");
    writer->told = true;
    writer->pending = true;
    if (writer->thread.joinable()) writer->thread.join();  // ended: it saw nothing pending
    writer->running = true;
    writer->thread = std::thread([this] { WriterLoop(); });
}

void Settings::WriterLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(writer->mutex);
            if (writer->stop || !writer->pending) {
                writer->running = false;
                writer->wake.notify_all();
                return;
            }
        }
        const FolderLock lock(FolderOf(file));
        if (lock.busy) {
            std::unique_lock<std::mutex> hold(writer->mutex);
            writer->wake.wait_for(hold, kLockRetry, [this] { return writer->stop; });
            continue;
        }
        {
            const std::lock_guard<std::mutex> hold(writer->mutex);
            writer->pending = false;
        }
        SaveLocked();
    }
}

void Settings::SaveLocked() {
    std::unique_lock<std::mutex> hold;
    if (writer) hold = std::unique_lock<std::mutex>(writer->mutex);
    if (!MergeFromFile()) return;
    nlohmann::json doc = {{"version", kVersion}, {"values", nlohmann::json::object()}};
    for (const auto& [key, value] : values) doc["values"][key] = value;
    const std::string bytes = doc.dump() + "\n";
    const bool wasFailed = saveFailed;
    // The write goes without the values' lock: the game reads on meanwhile.
    if (hold.owns_lock()) hold.unlock();
    const std::string error = WriteAtomically(bytes);
    if (writer) hold.lock();
    if (error.empty()) {
        saveFailed = false;
        return;
    }
    if (!wasFailed) log("progress cannot be saved: " + error + "; playing on without saving");
    saveFailed = true;
}

int Settings::Inject(SaveStep step) const {
    return saveHook ? saveHook(step) : 0;
}

std::string Settings::WriteAtomically(const std::string& bytes) const {
    return WriteFileAtomically(file, bytes, [this](AtomicWriteStep step) {
        return Inject(step == AtomicWriteStep::Write  ? SaveStep::Write
                      : step == AtomicWriteStep::Sync ? SaveStep::Sync
                                                      : SaveStep::Rename);
    });
}

}  // namespace coil
