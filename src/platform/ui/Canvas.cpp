#include "platform/ui/Canvas.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiRect.h"

namespace coil {

Canvas* Canvas::Of(const GameObject& obj) { return obj.GetComponentInParent<Canvas>(); }

void Canvas::Start() { Layout(engine().screenSize); }

void Canvas::Update() { Layout(engine().screenSize); }

void Canvas::Layout(Vec2 screenSize) {
    if (!recorded_) {
        // Authored places are for the reference resolution; remember them once.
        recorded_ = true;
        for (Transform* ch : transform()->children()) {
            const UiRect* rect = ch->gameObject()->GetComponent<UiRect>();
            placed_.push_back({ch, ch->localPosition(), rect != nullptr ? rect->anchor : Vec2(0.5f)});
        }
    }
    const Vec2 extra = screenSize - referenceResolution;
    for (const Placed& p : placed_) {
        Transform* t = p.child.get();
        if (t == nullptr) continue;
        const Vec3 want = p.authored + Vec3(p.anchor * extra, 0.0f);
        if (t->localPosition() != want) t->SetLocalPosition(want);
    }
}

}  // namespace coil
