/*
 * Ties a folder on disk to the lifetime of one object, and moves whole files in and out as byte
 * strings. Paths taken from the object are good only while it lives.
 */
#pragma once
// A fresh folder under the system temp folder for one test, removed afterwards.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace coil::testing {

class TestFolder {
  public:
    TestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "coil-settings-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, so it needs a writable buffer, and
        // pattern then holds the real name.
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~TestFolder() {
        // A test may leave its folder read-only; give write access back before removing.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // The iterator enters a folder only when it is incremented, so access is restored
            // before the walk goes inside.
            if (it->is_directory()) ::chmod(it->path().c_str(), 0755);
        }
        ::chmod(path.c_str(), 0755);
        std::filesystem::remove_all(path, ec);
    }
    // A copy would remove the same folder a second time.
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }

    // Names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting lets tests compare exact lists.
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path path;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace coil::testing
