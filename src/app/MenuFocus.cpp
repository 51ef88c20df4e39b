#include "app/MenuFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace coil {

namespace {

// Reading order: rows from the top, then left to right; centres within this many points
// count as one row.
constexpr float kRowSlack = 24.0f;

bool ReadsBefore(const FocusTarget& a, const FocusTarget& b) {
    if (std::fabs(a.center.y - b.center.y) > kRowSlack) return a.center.y > b.center.y;
    return a.center.x < b.center.x;
}

Vec2 DirectionOf(MenuKey key) {
    switch (key) {
        case MenuKey::Up:
            return {0, 1};
        case MenuKey::Down:
            return {0, -1};
        case MenuKey::Left:
            return {-1, 0};
        case MenuKey::Right:
            return {1, 0};
        default:
            return {0, 0};
    }
}

}  // namespace

std::vector<const FocusTarget*> MenuFocus::InReadingOrder(const std::vector<FocusTarget>& targets) {
    std::vector<const FocusTarget*> order;
    for (const FocusTarget& t : targets) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(),
                     [](const FocusTarget* a, const FocusTarget* b) { return ReadsBefore(*a, *b); });
    return order;
}

const FocusTarget* MenuFocus::Current(const std::vector<FocusTarget>& targets) const {
    if (!shown_ || targets.empty()) return nullptr;
    for (const FocusTarget& t : targets)
        if (t.id == id_) return &t;
    // Its control went with the screen it was on: the focus starts over on the new one.
    for (const FocusTarget& t : targets)
        if (t.first) return &t;
    return InReadingOrder(targets).front();
}

const FocusTarget* MenuFocus::Move(MenuKey key, const std::vector<FocusTarget>& targets) {
    if (targets.empty()) return nullptr;
    const std::vector<const FocusTarget*> order = InReadingOrder(targets);
    if (!shown_) {
        // The first key only shows where the focus is.
        shown_ = true;
        const FocusTarget* at = Current(targets);
        id_ = at->id;
        return at;
    }
    const FocusTarget* at = Current(targets);

    if (key == MenuKey::Next || key == MenuKey::Previous) {
        const auto it = std::find(order.begin(), order.end(), at);
        const auto n = static_cast<std::ptrdiff_t>(order.size());
        const std::ptrdiff_t i = (it - order.begin() + (key == MenuKey::Next ? 1 : n - 1)) % n;
        at = order[static_cast<size_t>(i)];
    } else {
        const Vec2 dir = DirectionOf(key);
        if (dir == Vec2(0.0f)) return at;
        // The nearest control ahead, a sideways step counting double so a row stays a row.
        float best = std::numeric_limits<float>::max();
        const FocusTarget* next = nullptr;
        for (const FocusTarget* t : order) {
            const Vec2 d = t->center - at->center;
            const float ahead = glm::dot(d, dir);
            if (t == at || ahead <= 1.0f) continue;
            const float aside = std::fabs(glm::dot(d, Vec2(dir.y, -dir.x)));
            const float score = ahead + 2.0f * aside;
            if (score < best) {
                best = score;
                next = t;
            }
        }
        if (next != nullptr) at = next;  // at the edge it stays
    }
    id_ = at->id;
    return at;
}

void MenuFocus::AddRing(DrawList& list, const FocusTarget& t, Vec2 screen) {
    constexpr float kBand = 4.0f;
    Vec2 size = t.size + Vec2(6 * kBand);
    Vec2 center = t.center;
    if (t.size.x >= screen.x * 0.9f && t.size.y >= screen.y * 0.9f) {
        // A tap-anywhere control: frame the screen just inside its edge.
        center = screen * 0.5f;
        size = screen - Vec2(kBand);
    }
    const auto frame = [&](Vec2 outer, float width, const Color& color) {
        const Vec2 half = outer * 0.5f;
        list.AddRect({center + Vec2(0, half.y - width * 0.5f), {outer.x, width}, color, 1.0f, 0.0f, false});
        list.AddRect({center - Vec2(0, half.y - width * 0.5f), {outer.x, width}, color, 1.0f, 0.0f, false});
        list.AddRect({center + Vec2(half.x - width * 0.5f, 0), {width, outer.y}, color, 1.0f, 0.0f, false});
        list.AddRect({center - Vec2(half.x - width * 0.5f, 0), {width, outer.y}, color, 1.0f, 0.0f, false});
    };
    frame(size, 3 * kBand, kRingDark);
    frame(size - Vec2(2 * kBand), kBand, kRingLight);
}

}  // namespace coil
