#pragma once
// Replaces a file whole: a fresh temporary beside it, written, flushed and renamed over it,
// then the folder flushed. A crash leaves either the old file or the new one.
#include <filesystem>
#include <functional>
#include <string>

namespace coil {

// Points of a write where a test can inject a failure.
enum class AtomicWriteStep { Write, Sync, Rename };
// Returns 0 to let the step run, or an errno value the step then fails with.
using AtomicWriteHook = std::function<int(AtomicWriteStep)>;

// Empty on success, else one line saying why the file could not be replaced.
std::string WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes,
                                const AtomicWriteHook& hook = {});

// ReadBoundedFile's answer for a FIFO, device or socket at the file's name.
constexpr int kNotRegularFile = -1;
// Reads a regular file of at most maxBytes into bytes, opened without blocking and, unless
// followLink (a path the user typed), without following a link. Returns 0, kNotRegularFile,
// EFBIG past maxBytes, or the errno of the failing read (ENOENT also when a folder on the way
// is a file).
int ReadBoundedFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes,
                    bool followLink = false);
// One phrase for a ReadBoundedFile error ("not a regular file", "cannot read it: ...").
std::string ReadFileProblem(int err);

// Writes all of bytes to fd, again after EINTR: 0, or the errno of the failing write.
int WriteAllTo(int fd, const std::string& bytes);

// Small pieces of the messages and names both files of the settings folder use.
std::string ErrorText(int err);                         // an errno value in words
std::string Quoted(const std::filesystem::path& path);  // 'path', for a message
std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix);
std::filesystem::path FolderOf(const std::filesystem::path& file);  // "." for a bare name

}  // namespace coil
