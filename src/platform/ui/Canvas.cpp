#include "platform/ui/Canvas.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Label.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/MirrorPlace.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/TextGrow.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextSizeRect.h"
#include "platform/ui/TextStack.h"
#include "platform/ui/UiRect.h"

namespace coil {

Canvas* Canvas::Of(const GameObject& obj) {
    return obj.GetComponentInParent<Canvas>();
}

void Canvas::Start() {
    Layout(engine().screenSize, engine().safeInsets, engine().mirrorUi);
}

void Canvas::Update() {
    Layout(engine().screenSize, engine().safeInsets, engine().mirrorUi);
}

void Canvas::LateUpdate() {
    ScaleTexts(engine().textScale);
}

void Canvas::ScaleTexts(float scale) {
    // At the authored size nothing was ever scaled: nothing to walk.
    if (scale == 1.0f && textScale_ == 1.0f) return;
    textScale_ = scale;
    grows_.clear();
    gameObject()->GetComponentsInChildren(grows_, true);
    for (TextGrow* g : grows_) {
        const UiRect* r = g->gameObject()->GetComponent<UiRect>();
        const Vec3 at = g->transform()->position();
        Vec2 growth(1.0f);
        for (int i = 0; i < 2; ++i) {
            float most = 1.0f + (scale - 1.0f) * std::clamp(g->axes[i], 0.0f, 1.0f);
            if (g->fit[i] > 0.0f) {
                // Each side of the fit box only as far as the safe area's edge on that side.
                const float up = g->fitCenter[i] + g->fit[i] * 0.5f,
                            down = g->fit[i] * 0.5f - g->fitCenter[i];
                if (up > 0.0f) most = std::min(most, (safeMin_[i] + safeSize_[i] - at[i]) / up);
                if (down > 0.0f) most = std::min(most, (at[i] - safeMin_[i]) / down);
            } else if (r != nullptr && r->size[i] > 0.0f) {
                most = std::min(most, safeSize_[i] / r->size[i]);
            }
            growth[i] = std::max(1.0f, most);
        }
        g->Grow(growth, g->transform()->parent() != transform());
    }
    labels_.clear();
    gameObject()->GetComponentsInChildren(labels_, true);
    // A label in an element that grows is drawn taller with it; its font makes up the rest.
    for (Label* l : labels_) {
        float k = scale / TextGrow::Of(*l->gameObject());
        if (k > 1.0f && l->gameObject()->GetComponent<TextFit>() != nullptr) k = Fitted(*l, k);
        l->ScaleText(k);
        GrowFromEdge(*l, k);
    }
    stacks_.clear();
    gameObject()->GetComponentsInChildren(stacks_, true);
    for (TextStack* s : stacks_) s->Arrange(scale);
}

float Canvas::Fitted(const Label& l, float k) {
    const UiRect* r = l.gameObject()->GetComponent<UiRect>();
    if (r == nullptr) return k;
    // Both in pixels on screen: the text at `k` against the rect's width.
    const Vec3 lossy = glm::abs(l.transform()->lossyScale());
    const float width = TextMetrics::Default().Width(l.plainText(), l.baseSize() * k * lossy.y);
    const float room = r->size.x * lossy.x;
    return width > room && width > 0.0f ? std::max(1.0f, k * room / width) : k;
}

void Canvas::GrowFromEdge(Label& l, float k) const {
    const UiRect* r = l.gameObject()->GetComponent<UiRect>();
    Transform* t = l.transform();
    if (r == nullptr || r->anchor.y == 0.5f || t->parent() == transform()) return;
    if (!l.authoredPlace) {
        if (k == 1.0f) return;
        l.authoredPlace = Vec2(t->localPosition());
    }
    const std::string text = l.plainText();
    const float lines = 1.0f + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
    Vec3 p = t->localPosition();
    p.y = l.authoredPlace->y + (r->anchor.y - 0.5f) * l.baseSize() * lines * (1.0f - k);
    if (p != t->localPosition()) t->SetLocalPosition(p);
}

Vec2 Canvas::landscapeResolution() const {
    return {std::max(referenceResolution.x, referenceResolution.y),
            std::min(referenceResolution.x, referenceResolution.y)};
}

namespace {

Vec2 SafeSize(Vec2 screenSize, const ScreenInsets& safe) {
    return glm::max(safe.max(screenSize) - safe.min(), Vec2(1.0f));
}

}  // namespace

Vec2 Canvas::Place(Vec2 authored, Vec2 anchor, Vec2 screenSize, const ScreenInsets& safe) const {
    return safe.min() + authored + anchor * (SafeSize(screenSize, safe) - referenceResolution);
}

Vec2 Canvas::KeepInside(Vec2 centre, Vec2 size) const {
    Vec2 out;
    for (int i = 0; i < 2; ++i) {
        const float lo = safeMin_[i] + size[i] * 0.5f, hi = safeMin_[i] + safeSize_[i] - size[i] * 0.5f;
        out[i] = lo > hi ? safeMin_[i] + safeSize_[i] * 0.5f : std::clamp(centre[i], lo, hi);
    }
    return out;
}

void Canvas::Record() {
    // Authored places are for the reference resolution; remember them once per child. Children
    // added or gone since show in the count.
    const auto& children = transform()->children();
    const auto live =
        std::count_if(placed_.begin(), placed_.end(), [](const Placed& p) { return !!p.child; });
    if (recorded_ && static_cast<size_t>(live) == children.size()) return;
    recorded_ = true;
    std::erase_if(placed_, [](const Placed& p) { return !p.child; });
    for (Transform* ch : children) {
        const bool known = std::any_of(placed_.begin(), placed_.end(),
                                       [ch](const Placed& p) { return p.child.get() == ch; });
        if (known) continue;
        const UiRect* rect = ch->gameObject()->GetComponent<UiRect>();
        placed_.push_back({ch, ch->localPosition(), rect != nullptr ? rect->anchor : Vec2(0.5f),
                           ch->gameObject()->GetComponent<LandscapeRect>(),
                           ch->gameObject()->GetComponent<TextSizeRect>()});
    }
    nested_.clear();
    // Elements placed before keep what they know of their unmirrored place.
    std::vector<Mirrored> before = std::move(mirroredNested_);
    mirroredNested_.clear();
    for (Transform* ch : children)
        for (Transform* grandchild : ch->children()) {
            std::vector<LandscapeRect*> found;
            grandchild->gameObject()->GetComponentsInChildren(found, true);
            nested_.insert(nested_.end(), found.begin(), found.end());
            std::vector<MirrorPlace*> mirrors;
            grandchild->gameObject()->GetComponentsInChildren(mirrors, true);
            for (MirrorPlace* m : mirrors) {
                const auto old = std::find_if(before.begin(), before.end(),
                                              [m](const Mirrored& b) { return b.t.get() == m->transform(); });
                mirroredNested_.push_back(old != before.end() ? *old
                                                              : Mirrored{m->transform(), 0.0f, 0.0f, false});
            }
        }
}

void Canvas::Layout(Vec2 screenSize, const ScreenInsets& safe, bool mirrored) {
    Record();
    safeMin_ = safe.min();
    safeSize_ = SafeSize(screenSize, safe);
    landscape_ = safeSize_.x > safeSize_.y;
    mirrored_ = mirrored;
    // A turn moves nested elements only when the orientation changes, so that game code may
    // move them in between.
    for (const Ref<LandscapeRect>& r : nested_)
        if (LandscapeRect* l = r.get()) l->Turn(landscape_, true);
    for (Mirrored& m : mirroredNested_) {
        Transform* t = m.t.get();
        if (t == nullptr) continue;
        Vec3 p = t->localPosition();
        // Moved since (a turn, game code): that is where it stands unmirrored now.
        if (!m.known || p.x != m.placed) m.unmirrored = p.x;
        m.known = true;
        m.placed = mirrored ? -m.unmirrored : m.unmirrored;
        if (p.x != m.placed) {
            p.x = m.placed;
            t->SetLocalPosition(p);
        }
    }
    const Vec2 sideways = landscapeResolution();
    for (const Placed& p : placed_) {
        Transform* t = p.child.get();
        if (t == nullptr) continue;
        LandscapeRect* l = p.landscape.get();
        Vec3 want = Vec3(Place(Vec2(p.authored), p.anchor, screenSize, safe), p.authored.z);
        Vec2 anchor = p.anchor;
        if (const TextSizeRect* big = p.bigText.get();
            big != nullptr && textScale_ >= big->from && !landscape_) {
            want = Vec3(Place(big->position, big->anchor, screenSize, safe), p.authored.z);
            anchor = big->anchor;
        }
        if (l != nullptr) {
            l->Turn(landscape_, false);
            if (landscape_) {
                want = Vec3(safeMin_ + l->position + l->anchor * (safeSize_ - sideways), p.authored.z);
                anchor = l->anchor;
            }
        }
        // Grown with the text, it keeps its anchored edge where it was; a layer over the whole
        // screen grows about its middle.
        if (const TextGrow* g = t->gameObject()->GetComponent<TextGrow>(); g != nullptr)
            if (const UiRect* r = t->gameObject()->GetComponent<UiRect>(); r != nullptr)
                for (int i = 0; i < 2; ++i)
                    if (r->size[i] < safeSize_[i] && g->grown()[i] != 1.0f)
                        want[i] += (anchor[i] - 0.5f) * r->size[i] * (1.0f - g->grown()[i]);
        if (mirrored) want.x = 2.0f * safeMin_.x + safeSize_.x - want.x;
        if (t->localPosition() != want) t->SetLocalPosition(want);
    }
}

}  // namespace coil
