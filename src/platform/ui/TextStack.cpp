#include "platform/ui/TextStack.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"

namespace coil {

namespace {

// Half the height of what the child shows, in its parent's units: a label's text, else its rect.
float HalfHeight(const GameObject& g) {
    const float scale = std::fabs(g.transform().localScale().y);
    if (const Label* l = g.GetComponent<Label>()) {
        const std::string text = l->plainText();
        const float lines = 1.0f + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
        return text.empty() ? 0.0f : l->fontSize * lines * scale * 0.5f;
    }
    const UiRect* r = g.GetComponent<UiRect>();
    return r != nullptr ? r->size.y * scale * 0.5f : 0.0f;
}

}  // namespace

void TextStack::Arrange(float scale) {
    if (!arranged_ && scale == 1.0f) return;
    arranged_ = true;
    // Children come and go; what is known keeps its authored place.
    std::vector<Item> known = std::move(items_);
    items_.clear();
    for (Transform* ch : transform()->children()) {
        const UiRect* r = ch->gameObject()->GetComponent<UiRect>();
        if (r == nullptr || (panelHeight > 0.0f && r->size.y >= panelHeight * 0.5f)) continue;
        const auto old =
            std::find_if(known.begin(), known.end(), [ch](const Item& i) { return i.t.get() == ch; });
        Item item = old != known.end() ? *old : Item{ch, ch->localPosition().y, ch->localPosition().y};
        // Moved since by someone else: that is its place now.
        if (ch->localPosition().y != item.placed) item.authored = item.placed = ch->localPosition().y;
        items_.push_back(item);
    }
    // Rows from the top: their authored height, and how far each reaches up and down.
    std::map<float, float, std::greater<>> rows;  // authored y -> half height
    for (const Item& i : items_) {
        const GameObject& g = *i.t->gameObject();
        if (!g.activeSelf()) continue;
        rows[i.authored] = std::max(rows[i.authored], HalfHeight(g));
    }
    std::map<float, float> moved;  // authored y -> placed y
    float bottom = 0.0f;
    bool first = true;
    for (const auto& [y, half] : rows) {
        if (scale == 1.0f) break;  // at the authored size, the authored places
        float at = y;
        if (first) {
            // The top row keeps the top edge it had at the authored size.
            float authoredTop = 0.0f;
            for (const Item& i : items_)
                if (i.authored == y && i.t->gameObject()->activeSelf()) {
                    const GameObject& g = *i.t->gameObject();
                    const Label* l = g.GetComponent<Label>();
                    const float h = l != nullptr ? l->baseSize() * 0.5f : HalfHeight(g);
                    authoredTop = std::max(authoredTop, h);
                }
            at = std::min(y, y + authoredTop - half);
        } else {
            at = std::min(y, bottom - gap - half);
        }
        first = false;
        moved[y] = at;
        bottom = at - half;
    }
    for (Item& i : items_) {
        const auto m = moved.find(i.authored);
        const float want = m != moved.end() ? m->second : i.authored;
        i.placed = want;
        Vec3 p = i.t->localPosition();
        if (p.y != want) {
            p.y = want;
            i.t->SetLocalPosition(p);
        }
    }
}

}  // namespace coil
