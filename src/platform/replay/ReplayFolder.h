#pragma once
// The replays folder of a data folder, written by one process at a time. Every name is opened,
// renamed and removed relative to one open descriptor of the folder, never through a link, so
// a folder swapped for a link after the check, or a planted link inside it, is never followed.
//
// Runs are named run-N.coilrun, N of at least six digits and of any width beyond; they sort by
// number, not by name. Other files of the folder are left alone.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace coil {

class ReplayFolder {
  public:
    static constexpr const char* kFolderName = "replays";

    ReplayFolder() = default;
    ~ReplayFolder();
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;

    // Opens <dataDir>/replays, creating it (and dataDir) when missing. False with one line in
    // `error` when it is a link, not a folder, or cannot be made or opened.
    bool Open(const std::filesystem::path& dataDir, std::string& error);
    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }

    // Takes the folder's lock, trying without blocking until `wait` has passed. False when
    // another process held it all along. Where there are no locks (the browser) it always succeeds.
    bool Lock(std::chrono::milliseconds wait);
    void Unlock();

    // Run names, oldest (lowest number) first.
    std::vector<std::string> Runs() const;
    // Creates the next run's file holding `first`, taking the next number on a clash; the name
    // never shows an empty or partly written `first`. Returns the open descriptor, at the end of
    // `first` (the caller closes it), and sets `name`, or -1 with `error` set.
    int CreateNextRun(std::string& name, const std::string& first, std::string& error);
    // Reads a regular file of the folder of at most maxBytes; 0 or an errno (ELOOP for a link,
    // EFBIG past maxBytes, EINVAL for a FIFO or device).
    int Read(const std::string& name, std::size_t maxBytes, std::string& bytes) const;
    // Replaces `name` whole through a temporary of this process; empty on success, else why.
    std::string Replace(const std::string& name, const std::string& bytes) const;
    // The same with a copy of the folder's file `from`, read a block at a time.
    std::string ReplaceWithCopy(const std::string& name, const std::string& from) const;
    bool Remove(const std::string& name) const;
    // Removes the temporaries (NAME.tmp-PID-N) left by processes that are no longer running.
    void SweepDeadTemps() const;

    // The number of a run's name ("" for any other name), without leading zeros.
    static std::string RunNumber(const std::string& name);
    // Whether run number a is below b (numbers as RunNumber gives them).
    static bool NumberBefore(const std::string& a, const std::string& b);
    static std::string NextNumber(const std::string& number);
    static std::string RunName(const std::string& number);

  private:
    // Fills a fresh temporary through `fill` (0 or an errno) and renames it over `name`.
    std::string ReplaceWith(const std::string& name, const std::function<int(int fd)>& fill) const;

    int fd_ = -1;
    bool locked_ = false;
    std::filesystem::path path_;
};

}  // namespace coil
