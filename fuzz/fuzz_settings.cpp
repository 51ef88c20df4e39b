// libFuzzer target: any bytes as the settings file. Loading never crashes; a file it cannot
// read is moved aside byte for byte with one message and play starts from defaults; a file it
// reads is left as it was; and whatever happened, the next save reads back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "nest_mutator.h"
#include "platform/settings/Settings.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
    static const fs::path folder = [] {
        const char* shm = "/dev/shm";
        std::string tmpl = (fs::is_directory(shm) ? std::string(shm) : fs::temp_directory_path().string()) +
                           "/coil-fuzz-settings-XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        return fs::path(tmpl);
    }();
    return folder;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = Folder() / "settings.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<std::string> lines;
    {
        coil::Settings settings(file, [&](const std::string& line) { lines.push_back(line); });
        if (lines.size() > 1) __builtin_trap();
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(Folder()))
            if (entry.path() != file) aside.push_back(entry.path());
        if (lines.empty()) {
            // Read as it stands: nothing moved, nothing rewritten.
            if (!aside.empty() || Read(file) != bytes) __builtin_trap();
        } else {
            // Damaged: kept aside unchanged, nothing left in its place, defaults in memory.
            if (aside.size() != 1 || fs::exists(file) || Read(aside[0]) != bytes) __builtin_trap();
            if (settings.HasKey("reachedScore") || settings.GetInt("reachedScore", -5) != -5)
                __builtin_trap();
        }
        settings.SetInt("fuzz", 7);
        if (settings.SaveFailed()) __builtin_trap();
    }
    lines.clear();
    coil::Settings again(file, [&](const std::string& line) { lines.push_back(line); });
    if (!lines.empty() || again.GetInt("fuzz") != 7) __builtin_trap();

    for (const auto& entry : fs::directory_iterator(Folder())) fs::remove(entry.path());
    return 0;
}
