#pragma once
// Where a program's data files are, found from the executable rather than from where it was built.
#include <filesystem>
#include <string>
#include <vector>

namespace coil {

// The folder of the running executable; empty where the system does not say.
std::filesystem::path ExecutableFolder();

// The folders to look in, best first: `override` if set (then alone), else the installed
// layout (<exe>/../share/<name>) and the build tree's copy (<exe>/assets).
std::vector<std::filesystem::path> AssetFolderCandidates(const std::string& name,
                                                         const std::string& override = {});

// The first candidate holding `file`; when none does, the first candidate (for the message).
std::filesystem::path FindAssetFolder(const std::string& name, const std::string& file,
                                      const std::string& override = {});

}  // namespace coil
