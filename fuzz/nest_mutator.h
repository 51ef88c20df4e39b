// A libFuzzer mutator for JSON targets that reaches depth and length in one step, which byte
// edits alone never do: most of the time it defers to libFuzzer's own mutations, but now and
// then it takes a bracket pair inside another (up to three levels up) and repeats the outer
// one's text around it many times (so {"children":[{...}]} becomes a chain thousands deep that still parses),
// or repeats a short slice in place (long strings, huge arrays). Include it in exactly one translation unit
// of a target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace coil_fuzz {

struct BracketPair {
    std::size_t open, close;
    int parent;  // index of the enclosing pair, -1 at the top
};

// Matched [] and {} pairs outside strings; a stray or mismatched bracket is skipped.
inline std::vector<BracketPair> FindPairs(const std::uint8_t* data, std::size_t size) {
    std::vector<BracketPair> pairs;
    std::vector<int> open;  // indices into pairs, close still unknown
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t c = data[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            pairs.push_back({i, 0, open.empty() ? -1 : open.back()});
            open.push_back(static_cast<int>(pairs.size() - 1));
        } else if (c == ']' || c == '}') {
            if (open.empty()) continue;
            BracketPair& top = pairs[static_cast<std::size_t>(open.back())];
            if ((c == ']') != (data[top.open] == '[')) continue;
            top.close = i;
            open.pop_back();
        }
    }
    // Pairs left open are no use: drop them from the candidates by marking them.
    for (const int index : open) pairs[static_cast<std::size_t>(index)].close = 0;
    return pairs;
}

// How many extra copies: log-uniform up to what fits, so shallow and very deep both come up.
inline std::size_t Copies(std::minstd_rand& random, std::size_t unit, std::size_t room) {
    if (unit == 0 || room < unit) return 0;
    const std::size_t most = room / unit;
    const int bits = static_cast<int>(std::uniform_int_distribution<int>(0, 20)(random));
    const std::size_t wanted = std::size_t{1} << bits;
    return std::min(most, wanted + std::uniform_int_distribution<std::size_t>(0, wanted)(random));
}

inline std::size_t Nest(std::uint8_t* data, std::size_t size, std::size_t maxSize, std::minstd_rand& random) {
    const std::vector<BracketPair> pairs = FindPairs(data, size);
    // (inner, outer) with outer one to three levels up: a child object sits in its parent's list.
    std::vector<std::pair<std::size_t, std::size_t>> nested;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].close == 0) continue;
        int up = pairs[i].parent;
        for (int level = 0; level < 3 && up >= 0; ++level, up = pairs[static_cast<std::size_t>(up)].parent)
            if (pairs[static_cast<std::size_t>(up)].close != 0)
                nested.emplace_back(i, static_cast<std::size_t>(up));
    }
    if (nested.empty()) return 0;
    // The most self-similar candidates first (the inner value starts as the outer one does, like a
    // child object and its parent), then those with the least text around the inner one: that is
    // the shape recursive readers choke on, and a short wrapper nests deepest.
    const auto score = [&](const std::pair<std::size_t, std::size_t>& candidate) {
        const BracketPair& in = pairs[candidate.first];
        const BracketPair& out = pairs[candidate.second];
        std::size_t same = 0;
        while (same < 16 && in.open + same < size && data[out.open + same] == data[in.open + same]) ++same;
        const std::size_t unit = (in.open - out.open) + (out.close - in.close);
        return static_cast<double>(same) * 1e9 - static_cast<double>(unit);
    };
    // Half the time one of the eight best, else any: the best shapes come up often, the rest still do.
    std::pair<std::size_t, std::size_t> chosen =
        nested[std::uniform_int_distribution<std::size_t>(0, nested.size() - 1)(random)];
    if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
        std::vector<std::pair<double, std::size_t>> ranked;
        ranked.reserve(nested.size());
        for (std::size_t i = 0; i < nested.size(); ++i) ranked.emplace_back(-score(nested[i]), i);
        const std::size_t top = std::min<std::size_t>(8, ranked.size());
        std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(top), ranked.end());
        chosen = nested[ranked[std::uniform_int_distribution<std::size_t>(0, top - 1)(random)].second];
    }
    const BracketPair& inner = pairs[chosen.first];
    const BracketPair& outer = pairs[chosen.second];
    // data = head | prefix | inner | suffix | tail, with prefix and suffix the outer pair's own text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string prefix = text.substr(outer.open, inner.open - outer.open);
    const std::string suffix = text.substr(inner.close + 1, outer.close - inner.close);
    const std::size_t copies = Copies(random, prefix.size() + suffix.size(), maxSize - size);
    if (copies == 0) return 0;
    std::string out = text.substr(0, outer.open);
    out.reserve(size + copies * (prefix.size() + suffix.size()));
    for (std::size_t k = 0; k <= copies; ++k) out += prefix;
    out += text.substr(inner.open, inner.close + 1 - inner.open);
    for (std::size_t k = 0; k <= copies; ++k) out += suffix;
    out += text.substr(outer.close + 1);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

inline std::size_t Repeat(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                          std::minstd_rand& random) {
    if (size == 0) return 0;
    const std::size_t begin = std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
    const std::size_t length =
        std::uniform_int_distribution<std::size_t>(1, std::min<std::size_t>(16, size - begin))(random);
    const std::size_t copies = Copies(random, length, maxSize - size);
    if (copies == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string out = text.substr(0, begin + length);
    for (std::size_t k = 0; k < copies; ++k) out.append(text, begin, length);
    out += text.substr(begin + length);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

}  // namespace coil_fuzz

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    std::minstd_rand random(seed);
    const int pick = std::uniform_int_distribution<int>(0, 15)(random);
    std::size_t grown = 0;
    if (pick < 4)
        grown = coil_fuzz::Nest(data, size, maxSize, random);
    else if (pick < 5)
        grown = coil_fuzz::Repeat(data, size, maxSize, random);
    return grown != 0 ? grown : LLVMFuzzerMutate(data, size, maxSize);
}
