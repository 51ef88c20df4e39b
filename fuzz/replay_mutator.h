// A libFuzzer mutator for replay files: a byte edit almost always breaks a checksum, so the
// decoder's body would be reached only by luck. Most of the time this mutates one checked
// section (a whole file's payload, or a streamed file's start or one of its chunks) through
// libFuzzer's own mutations and then writes that section's length and FNV-1a back, so what
// the decoder checks past the checksum is what gets fuzzed. Now and then it leaves the bytes
// as mutated, cuts a streamed file inside a chunk, or drops a section, for the framing checks.
// Include it in exactly one translation unit of a target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/replay/Replay.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace coil_replay_fuzz {

// A checked section: its u32 length at `at`, then its u64 checksum, then `length` bytes.
struct Section {
    std::size_t at;
    std::size_t length;
};

inline std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutU64(std::string& s, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The sections as the framing gives them, as far as it holds together; `streamed` tells which
// kind of file it is.
inline std::vector<Section> Sections(const std::uint8_t* data, std::size_t size, bool& streamed) {
    std::vector<Section> out;
    streamed = size >= 8 && std::memcmp(data, "COILRUNC", 8) == 0;
    const bool whole = size >= 8 && std::memcmp(data, "COILRUN\n", 8) == 0;
    if (!streamed && !whole) return out;
    std::size_t at = 12;  // magic, version
    while (at + 12 <= size) {
        const std::size_t length = U32(data + at);
        if (length > size - at - 12) break;
        out.push_back({at, length});
        at += 12 + length;
        if (!streamed) break;
    }
    return out;
}

inline std::size_t Mutate(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    const int pick = std::uniform_int_distribution<int>(0, 15)(random);
    bool streamed = false;
    const std::vector<Section> sections = Sections(data, size, streamed);
    if (pick == 0 || sections.empty()) return LLVMFuzzerMutate(data, size, maxSize);
    std::string file(reinterpret_cast<const char*>(data), size);
    const Section s = sections[std::uniform_int_distribution<std::size_t>(0, sections.size() - 1)(random)];
    if (pick == 1 && streamed) {
        // Cut inside a section: what a killed writer leaves.
        file.resize(s.at + std::uniform_int_distribution<std::size_t>(0, 11 + s.length)(random));
    } else if (pick == 2 && streamed && sections.size() > 1) {
        file.erase(s.at, 12 + s.length);  // a chunk dropped: the counts no longer follow on
    } else {
        const std::size_t room = maxSize > size ? maxSize - size + s.length : s.length;
        std::string body = file.substr(s.at + 12, s.length);
        body.resize(std::max<std::size_t>(room, 1));
        const std::size_t length =
            LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(body.data()), s.length, body.size());
        body.resize(length);
        std::string header(12, '\0');
        PutU32(header, 0, static_cast<std::uint32_t>(length));
        PutU64(header, 4, coil::Fnv1a(body.data(), body.size()));
        file = file.substr(0, s.at) + header + body + file.substr(s.at + 12 + s.length);
    }
    if (file.size() > maxSize) file.resize(maxSize);
    std::memcpy(data, file.data(), file.size());
    return file.size();
}

}  // namespace coil_replay_fuzz

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return coil_replay_fuzz::Mutate(data, size, maxSize, seed);
}
