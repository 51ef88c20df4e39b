#pragma once
// The names not yet given to a bot in this game: the engine keeps the pool across scene reloads
// (Engine::GameOwned). Once all are out the table is dealt again: later bots may share a name.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Random.h"

namespace coil {

class BotNamePool {
  public:
    // One name drawn from the shared random stream.
    std::string_view Take(Random& random);
    // The full table until the first name is taken.
    std::size_t Remaining() const;

  private:
    std::optional<std::vector<std::string_view>> remaining_;
};

}  // namespace coil
