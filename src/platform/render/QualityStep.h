#pragma once
// Drops drawing effects when frames run long and brings them back when there is room. It only
// chooses what the draw list shows: the game, its step and its replays never see it.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/render/DrawList.h"

namespace coil {

enum class EffectsMode : uint8_t { Auto, Full, Low };

class QualityStep {
  public:
    // Effects in the order they go: the glow pass first, faded labels last.
    static constexpr int kLevels = 4;  // 0: every effect ... 3: none
    static constexpr double kWindowSeconds = 2.0;
    // The CPU share of a 60 Hz frame that leaves the GPU and the browser the rest.
    static constexpr double kDefaultBudgetMs = 10.0;
    // An effect comes back only when the frame with it would stay this far under the budget.
    static constexpr double kRoom = 0.8;

    explicit QualityStep(double budgetMs = kDefaultBudgetMs) : budgetMs_(budgetMs) {}

    void SetMode(EffectsMode mode);
    EffectsMode mode() const { return mode_; }
    // One shown frame: when it ended on the host's clock, and the CPU time it took.
    void AddFrame(double nowSeconds, double frameMs);

    int level() const;
    DrawEffects effects() const { return EffectsAt(level()); }
    static DrawEffects EffectsAt(int level);
    double budgetMs() const { return budgetMs_; }

  private:
    double Median() const;

    double budgetMs_;
    EffectsMode mode_ = EffectsMode::Auto;
    int level_ = 0;                                  // the automatic choice
    std::vector<std::pair<double, double>> frames_;  // (seconds, ms) of the window so far
    double windowStart_ = -1.0;
    // What each level's effect was seen to cost when it went; learnt, not guessed.
    std::array<double, kLevels> cost_{};
    double medianBeforeDrop_ = -1.0;
};

}  // namespace coil
