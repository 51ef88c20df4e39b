#pragma once
// The end screen's retry: reloads the game scene, which starts a new run from the beginning.
#include "platform/core/GameObject.h"

namespace coil {

class RetryButton : public ComponentT<RetryButton> {
  public:
    static constexpr const char* kTypeName = "RetryButton";
    static constexpr const char* kSceneName = "GameScene";

    bool CallOperation(std::string_view name) override;
    void Activate();
};

}  // namespace coil
