#pragma once
// A keyboard and pad focus over the controls of the screen on top. The host lists the
// controls each time (they come and go with the screens); the focus remembers which one it is
// on by its id, so a list that is built again keeps it. It shows only once a menu key moved
// or pressed it, and hides again at the first pointer, so touch and mouse look as before.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/host/WindowEvents.h"
#include "platform/render/DrawList.h"

namespace coil {

struct FocusTarget {
    std::string id;     // stable across frames: "settings/Done", "button/Retry"
    Vec2 center{0.0f};  // UI points from the bottom-left
    Vec2 size{0.0f};
    Vec2 pressAt{0.0f};  // where a press taps: a point of the control nothing covers
    bool first = false;  // where the focus starts on its screen (else the first in reading order)
};

class MenuFocus {
  public:
    // Moves the focus for one of the move keys (arrows nearest in that direction, Tab /
    // Shift-Tab in reading order, wrapping). The first key only shows the focus where it is,
    // or on the first control. Returns the control focused afterwards, if any.
    const FocusTarget* Move(MenuKey key, const std::vector<FocusTarget>& targets);
    // The focused control of the list while the focus shows; when its control has gone with
    // its screen, the first of the new list.
    const FocusTarget* Current(const std::vector<FocusTarget>& targets) const;
    void Hide() { shown_ = false; }
    bool shown() const { return shown_; }
    const std::string& id() const { return id_; }

    // The ring around the focused control: a light band inside a dark one, so one of them
    // stands out on any background. A control the size of the screen gets a frame inside its edge.
    static void AddRing(DrawList& list, const FocusTarget& target, Vec2 screen);
    static constexpr Color kRingLight{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color kRingDark{0.0f, 0.0f, 0.0f, 1.0f};

  private:
    static std::vector<const FocusTarget*> InReadingOrder(const std::vector<FocusTarget>& targets);

    std::string id_;
    bool shown_ = false;
};

}  // namespace coil
