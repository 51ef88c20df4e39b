#pragma once
// The end screen's "Watch": asks the host to play the run that just ended again. Only the
// host has the run's record and can start a fresh scene for it, so the button leaves a request.
#include "platform/core/GameObject.h"

namespace coil {

class WatchButton : public ComponentT<WatchButton> {
  public:
    static constexpr const char* kTypeName = "WatchButton";
    static constexpr const char* kRequest = "watch";  // Engine::hostRequest

    bool CallOperation(std::string_view name) override;
    void Activate();
};

}  // namespace coil
