#pragma once
// Persistent integers by key, kept in one small JSON file in the player's data folder.
// Every change is saved at once by an atomic replace, so a crash or a dead battery leaves
// either the old file or the new one, never half of one. A save that fails never stops
// play: the values stay in memory and the player is told once.
//
// Several game instances may share one data folder: a save takes a lock on the folder,
// re-reads the file and merges into it, so one instance never undoes another's progress.
// A save never waits for that lock in the caller's step: while another process holds it, the
// values are kept and a writer thread saves them once it is free; at the end, the save waits a
// bounded time and then says in one line what could not be saved.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace coil {

class Settings {
  public:
    using Log = std::function<void(const std::string&)>;

    // Points of a save where a test can inject a failure.
    enum class SaveStep { Write, Sync, Rename };
    // Returns 0 to let the step run, or an errno value the step then fails with.
    using SaveHook = std::function<int(SaveStep)>;

    // An empty path keeps the values in memory only: nothing is read or written.
    explicit Settings(std::filesystem::path file, Log log = LogToStderr);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    // Not to be moved while a save waits for the lock (the writer thread points at it).
    Settings(Settings&&) noexcept;
    Settings& operator=(Settings&&) noexcept;
    ~Settings();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    bool HasKey(const std::string& key) const;
    // Throws std::invalid_argument for a key that is not valid UTF-8: it could never be saved.
    void SetInt(const std::string& key, int value);
    // When a save meets another writer's value for `key`, the higher one stays, in the file
    // and here: a best score or a finished step is never lowered by a second instance.
    void KeepHighest(const std::string& key) { keepHighest.insert(key); }

    // False while a save only waits for another process's lock: it is not lost.
    bool SaveFailed() const;
    // Whether a save waits for another process's lock.
    bool SavePending() const;
    // Waits up to `wait` for a pending save; true when nothing is left unsaved.
    bool WaitForPendingSave(std::chrono::milliseconds wait);
    const std::filesystem::path& File() const { return file; }

    // $XDG_DATA_HOME/coil, else $HOME/.local/share/coil, else the current folder.
    static std::filesystem::path DefaultDataDir();
    static void LogToStderr(const std::string& line);

    void SetWriteHookForTests(SaveHook hook) { saveHook = std::move(hook); }

  private:
    void Load();
    void Save();
    // Merges and writes with the folder's lock held.
    void SaveLocked();
    void WriterLoop();
    // Empty on success, else why the file could not be replaced.
    std::string WriteAtomically(const std::string& bytes) const;
    // Folds the file's current values into ours; false when the file had to be moved aside.
    bool MergeFromFile();
    int Inject(SaveStep step) const;
    void MoveDamagedAside(const std::string& reason);
    void RemoveStaleTemps() const;

    std::filesystem::path file;
    Log log;
    std::map<std::string, int, std::less<>> values;
    std::set<std::string, std::less<>> keepHighest;
    SaveHook saveHook;
    struct Writer;
    std::unique_ptr<Writer> writer;
    bool saveFailed = false;
    // Set when a damaged file could not be moved aside: saving would destroy it.
    bool saveBlocked = false;
};

}  // namespace coil
