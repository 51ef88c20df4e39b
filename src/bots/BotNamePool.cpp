/*
 * Deals names at random without repeats by removing each one drawn from a working copy of the
 * table.
 */
#include "bots/BotNamePool.h"

#include "bots/BotNames.h"

namespace coil {

std::string_view BotNamePool::Take(Random& random) {
    if (!remaining_ || remaining_->empty()) remaining_.emplace(kBotNames.begin(), kBotNames.end());
    std::vector<std::string_view>& pool = *remaining_;
    const int k = random.Range(0, static_cast<int>(pool.size()));
    const std::string_view name = pool[static_cast<size_t>(k)];
    // Erasing in place keeps the others in order, which later draws index into.
    pool.erase(pool.begin() + k);
    return name;
}

std::size_t BotNamePool::Remaining() const {
    return remaining_ ? remaining_->size() : kBotNameCount;
}

}  // namespace coil
