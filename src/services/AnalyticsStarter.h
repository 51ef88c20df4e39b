#pragma once
// Starts the analytics client once per process: scene reloads do not start it again.
#include "platform/core/GameObject.h"

namespace coil {

class AnalyticsStarter : public ComponentT<AnalyticsStarter> {
  public:
    static constexpr const char* kTypeName = "AnalyticsStarter";

    void Start() override;

    static bool initialized() { return initialized_; }
    // A fresh process, for tests.
    static void ResetForTests() { initialized_ = false; }

  private:
    static inline bool initialized_ = false;
};

}  // namespace coil
