#pragma once
// A program's log file: everything written to the terminal (stdout and stderr, the program's own
// lines and its libraries') is copied into it as well. The file is kept small: one that has grown
// past kMaxBytes is moved aside to "<name>.1" when the next run opens it.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace coil {

class LogFile {
  public:
    static constexpr std::size_t kMaxBytes = 256 * 1024;

    // Opens (creating the folder) and starts copying; `header` is written first. False, with
    // `why`, if the file cannot be opened: the program then runs with the terminal alone.
    bool Start(const std::filesystem::path& file, const std::string& header, std::string& why);
    // Copies what is still on its way and gives the terminal back. Also run by the destructor.
    void Stop();
    ~LogFile();

    const std::filesystem::path& path() const { return path_; }
    // The open file, for writers that cannot wait for the copy (a crash report); -1 if none.
    int fd() const { return fd_; }
    // The terminal's stderr as it was before the copying began; 2 if not started.
    int terminalErr() const { return terminal_[1] >= 0 ? terminal_[1] : 2; }

  private:
    void Pump();

    std::filesystem::path path_;
    int fd_ = -1;
    int terminal_[2] = {-1, -1};  // the original stdout, stderr
    int pipes_[2] = {-1, -1};     // read ends of the pipes now behind stdout, stderr
    int wake_[2] = {-1, -1};      // tells the copier to finish
    std::unique_ptr<std::thread> thread_;
};

}  // namespace coil
