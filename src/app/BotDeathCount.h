#pragma once
// Counts the bots' deaths in whatever match is loaded: each scene load brings a new match and
// its own event, which is followed from the first fixed step it plays.
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"

namespace coil {

class BotDeathCount {
  public:
    explicit BotDeathCount(Engine& engine) : engine_(engine) { Follow(); }
    ~BotDeathCount();
    BotDeathCount(const BotDeathCount&) = delete;
    BotDeathCount& operator=(const BotDeathCount&) = delete;

    // Before every fixed step: picks up the match of a newly loaded scene.
    void Follow();
    long count() const { return count_; }

  private:
    Engine& engine_;
    uint64_t scene_ = 0;
    bool following_ = false;
    Event<>::Token token_ = 0;
    long count_ = 0;
};

}  // namespace coil
