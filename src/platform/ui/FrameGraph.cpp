/*
 * Keeps the latest frame times in a ring and draws them as bars, oldest on the left, under a line
 * at the budget. Add fills the vector first and then overwrites its oldest entry, while AddTo only
 * reads, starting from that entry.
 */
#include "platform/ui/FrameGraph.h"

#include <algorithm>

namespace coil {

namespace {

const Color kGraphBack{0.0f, 0.0f, 0.0f, 0.55f};
const Color kWithin{0.35f, 0.85f, 0.45f, 0.9f};
const Color kOver{0.95f, 0.30f, 0.25f, 0.95f};
const Color kBudget{1.0f, 1.0f, 1.0f, 0.8f};

}  // namespace

void FrameGraph::Add(double frameMs) {
    const auto ms = static_cast<float>(std::max(0.0, frameMs));
    if (ms_.size() < static_cast<size_t>(kFrames)) {
        ms_.push_back(ms);
        return;
    }
    // Once full, `next_` is the oldest entry, so overwriting it and stepping on keeps the order in
    // time.
    ms_[next_] = ms;
    next_ = (next_ + 1) % ms_.size();
}

void FrameGraph::AddTo(DrawList& list, Vec2 screen, double budgetMs) const {
    // A fifth of the short side high, on the left below the pause button, clear of the
    // leaderboard on the right.
    const float height = std::max(40.0f, 0.2f * std::min(screen.x, screen.y));
    const float bar = height * 2.0f / static_cast<float>(kFrames);
    const float width = bar * static_cast<float>(kFrames);
    const Vec2 corner(0.04f * screen.x, screen.y - 2.0f * height);  // bottom left
    list.AddRect({corner + Vec2(width, height) * 0.5f, Vec2(width, height), kGraphBack});
    const auto top = static_cast<float>(2.0 * budgetMs);
    const size_t n = ms_.size();
    for (size_t i = 0; i < n; ++i) {
        // While the vector is still filling, `next_` is 0 and this is plain order.
        const float ms = ms_[(next_ + i) % n];
        const float h = height * std::min(ms / top, 1.0f);
        if (h <= 0.0f) continue;
        list.AddRect({corner + Vec2((static_cast<float>(i) + 0.5f) * bar, 0.5f * h), Vec2(bar, h),
                      ms > budgetMs ? kOver : kWithin});
    }
    // At half height, since the top stands for twice the budget; added after the bars.
    list.AddRect(
        {corner + Vec2(0.5f * width, 0.5f * height), Vec2(width, std::max(1.0f, height / 60.0f)), kBudget});
}

}  // namespace coil
