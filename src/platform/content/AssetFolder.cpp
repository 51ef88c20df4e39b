/*
 * Finds a program's data folder by listing candidate folders, from an override or the executable's
 * location, and probing them for a known file.
 */
#include "platform/content/AssetFolder.h"

#include <system_error>

namespace coil {

namespace fs = std::filesystem;

fs::path ExecutableFolder() {
#ifdef __linux__
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // A failed or relative link falls through to the empty path.
    if (!ec && exe.is_absolute()) return exe.parent_path();
#endif
    return {};
}

std::vector<fs::path> AssetFolderCandidates(const std::string& name, const std::string& override) {
    if (!override.empty()) return {fs::path(override)};
    const fs::path exe = ExecutableFolder();
    if (exe.empty()) return {fs::path("assets")};
    // With the executable in /opt/app/bin, the first candidate is /opt/app/share/<name>.
    return {(exe.parent_path() / "share" / name).lexically_normal(), exe / "assets"};
}

fs::path FindAssetFolder(const std::string& name, const std::string& file, const std::string& override) {
    const std::vector<fs::path> candidates = AssetFolderCandidates(name, override);
    std::error_code ec;
    for (const fs::path& dir : candidates)
        if (fs::is_regular_file(dir / file, ec)) return dir;
    // The candidate list has at least one entry in each case, so front() is valid.
    return candidates.front();
}

}  // namespace coil
