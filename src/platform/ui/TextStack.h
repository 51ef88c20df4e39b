#pragma once
// Keeps the rows of a column apart when its texts grow (a column of facts over a panel): rows
// are the children at one height (side by side ones move together), from the top down. The top
// row keeps its top edge; where a row would run into the one above, it and those below move
// down just as far as needed, never up. Children at least half the column's `panel` height (the
// panel behind them) are no rows. Each row is as tall as its tallest text (or rect, for what
// shows no text). Back at the authored size, every row stands where it was authored.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace coil {

class TextStack : public ComponentT<TextStack> {
  public:
    static constexpr const char* kTypeName = "TextStack";

    float panelHeight = 0.0f;  // children this tall or taller stand behind the rows
    float gap = 2.0f;          // kept between rows that had to move

    void Fields(FieldVisitor& v) override {
        v.Field("panelHeight", panelHeight, {0.0f, 100000.0f});
        v.Field("gap", gap, {0.0f, 1000.0f});
    }

    // Places the rows for the labels' current sizes; `scale` is the text size (1: as authored).
    void Arrange(float scale);

  private:
    struct Item {
        Ref<Transform> t;
        float authored = 0.0f;  // its local y as placed by anyone but the stack
        float placed = 0.0f;    // the local y the stack gave it last
    };
    std::vector<Item> items_;
    bool arranged_ = false;
};

}  // namespace coil
