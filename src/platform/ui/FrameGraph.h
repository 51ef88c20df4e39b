#pragma once
// A small graph of the last frames' CPU times with the budget drawn across it, in the top
// left corner: for a player reporting a slow phone, and for us.
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/DrawList.h"

namespace coil {

class FrameGraph {
  public:
    static constexpr int kFrames = 240;  // four seconds at 60 Hz

    void Add(double frameMs);
    // Appends the graph to `list`'s UI on a screen of `screen` UI pixels; bars reach the top at
    // twice `budgetMs`, and those over the budget are red.
    void AddTo(DrawList& list, Vec2 screen, double budgetMs) const;
    int Count() const { return static_cast<int>(ms_.size()); }

  private:
    std::vector<float> ms_;  // oldest first once full, from `next_`
    size_t next_ = 0;
};

}  // namespace coil
