#include "platform/render/SceneView.h"

#include <cmath>
#include <typeinfo>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleBurst.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/Ring.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Triangle.h"
#include "platform/ui/UiRect.h"

namespace coil {

namespace {

constexpr Color kStickBase{1, 1, 1, 0.25f};
constexpr Color kStickKnob{1, 1, 1, 0.6f};
constexpr float kGridSpacing = 2.0f;  // world units between the lines of a "grid" shape

Vec2 ScreenPosition(const Transform& t) {
    return {t.position().x, t.position().y};
}

// Components are matched by their exact type: a frame walks thousands of them, and a chain
// of dynamic_casts per component cost more than all the rest of building the list.
void AddWorld(const Component& c, DrawList& out) {
    const std::type_info& type = typeid(c);
    const Transform& t = *c.transform();
    if (type == typeid(MeshRenderer)) {
        const auto& m = static_cast<const MeshRenderer&>(c);
        switch (m.kind()) {
            case MeshRenderer::Kind::Sphere:
                out.spheres.push_back({t.position(), m.worldRadius(), m.color});
                break;
            case MeshRenderer::Kind::Box:
                out.boxes.push_back({t.position(), t.rotation(), m.worldSize(), m.color});
                break;
            case MeshRenderer::Kind::Grid:
                out.boxes.push_back({t.position(), t.rotation(), m.worldSize(), m.color, kGridSpacing});
                break;
            case MeshRenderer::Kind::Unknown:
                break;
        }
    } else if (type == typeid(ParticleBurst)) {
        for (const Particle& q : static_cast<const ParticleBurst&>(c).particles())
            out.spheres.push_back({q.position, q.size * 0.5f, q.color});
    } else if (type == typeid(Label)) {
        const auto& l = static_cast<const Label&>(c);
        out.worldTexts.push_back({t.position(), t.rotation(), l.fontSize * std::fabs(t.lossyScale().y),
                                  l.plainText(), l.displayColor()});
    }
}

void AddUi(const Component& c, Vec2 screen, DrawList& out) {
    const std::type_info& type = typeid(c);
    const Transform& t = *c.transform();
    if (type == typeid(Image)) {
        const auto& img = static_cast<const Image&>(c);
        const auto* rect = c.gameObject()->GetComponent<UiRect>();
        if (rect == nullptr) return;
        UiRectItem r{rect->center(), rect->scaledSize(), img.color};
        r.fillAmount = img.fillAmount();
        r.circle = img.circle;
        out.AddRect(r);
    } else if (type == typeid(Ring) || type == typeid(Triangle)) {
        const auto* rect = c.gameObject()->GetComponent<UiRect>();
        if (rect == nullptr) return;
        const bool ring = type == typeid(Ring);
        UiRectItem r{rect->center(), rect->scaledSize(),
                     ring ? static_cast<const Ring&>(c).color : static_cast<const Triangle&>(c).color};
        if (ring) {
            r.circle = true;
            r.ring = static_cast<const Ring&>(c).thickness * std::fabs(t.lossyScale().x);
        } else {
            r.triangle = true;
        }
        out.AddRect(r);
    } else if (type == typeid(Label)) {
        const auto& l = static_cast<const Label&>(c);
        if (l.hidden) return;
        const float height = l.fontSize * std::fabs(t.lossyScale().y);
        if (const auto* box = c.gameObject()->GetComponent<TextBox>()) {
            TextBox::Block b = box->Lay(l, ScreenPosition(t), height, screen);
            out.AddText({b.center, height, std::move(b.text), l.displayColor()});
            return;
        }
        out.AddText({ScreenPosition(t), height, l.plainText(), l.displayColor()});
    } else if (type == typeid(Joystick)) {
        const auto& j = static_cast<const Joystick&>(c);
        if (!j.visible()) return;
        UiRectItem base{j.center(), Vec2(2.0f * j.radius), kStickBase};
        base.circle = true;
        out.AddRect(base);
        UiRectItem knob{j.center() + j.knobOffset(), Vec2(j.radius), kStickKnob};
        knob.circle = true;
        out.AddRect(knob);
    }
}

bool HasCanvas(const GameObject& g) {
    for (const auto& c : g.components()) {
        const Component& component = *c;  // clang warns on typeid of a call's result
        if (typeid(component) == typeid(Canvas)) return true;
    }
    return false;
}

void Walk(const GameObject& g, bool underCanvas, Vec2 screen, DrawList& out) {
    if (!g.activeSelf()) return;
    if (!underCanvas && HasCanvas(g)) underCanvas = true;
    for (const auto& c : g.components()) {
        if (underCanvas)
            AddUi(*c, screen, out);
        else
            AddWorld(*c, out);
    }
    for (const Transform* ch : g.transform().children()) Walk(*ch->gameObject(), underCanvas, screen, out);
}

}  // namespace

void BuildDrawList(Engine& engine, DrawList& out) {
    out.Clear();
    out.camera = CameraView{};
    if (const Camera* cam = Camera::main(engine)) {
        const Transform& t = *cam->transform();
        out.camera.position = t.position();
        out.camera.rotation = t.rotation();
        out.camera.verticalFovDegrees = cam->fieldOfView;
        out.camera.nearPlane = cam->nearClip;
        out.camera.farPlane = cam->farClip;
    }
    for (const GameObject* root : engine.roots()) Walk(*root, false, engine.screenSize, out);
}

}  // namespace coil
