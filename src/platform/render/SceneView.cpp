#include "platform/render/SceneView.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/render/Highlight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/ViewFrustum.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/Ring.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextPlate.h"
#include "platform/ui/Triangle.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRect.h"

namespace coil {

namespace {

constexpr Color kStickBase{1, 1, 1, 0.25f};
constexpr Color kStickKnob{1, 1, 1, 0.6f};
constexpr float kGridSpacing = 2.0f;  // world units between the lines of a "grid" shape
constexpr float kSin45 = 0.70710678f;

// Further than this in one step is a jump (relocated food, a respawn), drawn where it lands.
constexpr float kJumpDistance = 1.0f;

// World poses as drawn: between the last two steps' poses by `alpha`, for what the last
// engine frame moved by less than a jump. alpha 1 draws the poses as they are.
struct Drawn {
    float alpha = 1.0f;
    bool Between(const Transform& t) const {
        if (alpha >= 1.0f || !t.MovedInLastFrame()) return false;
        const Vec3 d = t.position() - t.previousPosition();
        return glm::dot(d, d) <= kJumpDistance * kJumpDistance;
    }
    Vec3 Position(const Transform& t) const {
        return Between(t) ? glm::mix(t.previousPosition(), t.position(), alpha) : t.position();
    }
    Quat Rotation(const Transform& t) const {
        return Between(t) ? glm::slerp(t.previousRotation(), t.rotation(), alpha) : t.rotation();
    }
};

Vec2 ScreenPosition(const Transform& t) {
    return {t.position().x, t.position().y};
}

// A flat arrow from three bars: a shaft and two wings meeting at the tip (+z).
void AddArrow(const Transform& t, const MeshRenderer& m, const Drawn& at, DrawList& out) {
    const Vec3 size = m.worldSizeAt(t.lossyScale());
    const float bar = std::min(size.x, size.z) * 0.28f;
    const float wing = size.x * 0.5f / kSin45;  // the wings span the arrow's full width
    const float tip = size.z * 0.5f;
    const glm::quat r = at.Rotation(t);
    const Vec3 p = at.Position(t);
    const auto place = [&](Vec3 worldOffset, float yawDegrees, Vec3 barSize) {
        out.boxes.push_back({p + r * worldOffset, r * glm::angleAxis(glm::radians(yawDegrees), Vec3(0, 1, 0)),
                             barSize, m.color});
    };
    place({0, 0, -bar * 0.5f}, 0.0f, {bar, size.y, size.z - bar});
    for (float side : {-1.0f, 1.0f})
        place({side * wing * 0.5f * kSin45, 0, tip - wing * 0.5f * kSin45}, -side * 45.0f,
              {bar, size.y, wing});
}

Color Brighten(Color c, float amount) {
    return {c.r + (1.0f - c.r) * amount, c.g + (1.0f - c.g) * amount, c.b + (1.0f - c.b) * amount, c.a};
}

// What the walk does with a component, by its exact type.
enum class Kind : uint8_t {
    Other,
    Mesh,
    Particles,
    Label,
    Canvas,
    Highlight,
    UiGroup,
    Image,
    Ring,
    Triangle,
    Joystick
};

Kind Classify(const std::type_info& type) {
    if (type == typeid(MeshRenderer)) return Kind::Mesh;
    if (type == typeid(ParticleBurst)) return Kind::Particles;
    if (type == typeid(Label)) return Kind::Label;
    if (type == typeid(Canvas)) return Kind::Canvas;
    if (type == typeid(Highlight)) return Kind::Highlight;
    if (type == typeid(UiGroup)) return Kind::UiGroup;
    if (type == typeid(Image)) return Kind::Image;
    if (type == typeid(Ring)) return Kind::Ring;
    if (type == typeid(Triangle)) return Kind::Triangle;
    if (type == typeid(Joystick)) return Kind::Joystick;
    return Kind::Other;
}

// Each type's kind, looked up by the address of its type_info. Comparing two type_infos
// compares their names, and a frame looks at thousands of components: by address, each type
// is named once per list. (Two addresses for one type only cost a second slot.)
class Kinds {
  public:
    Kind Of(const std::type_info* type) {
        size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) & (kSlots - 1);
        for (size_t probe = 0; probe < kSlots; ++probe, i = (i + 1) & (kSlots - 1)) {
            if (types_[i] == type) return kinds_[i];
            if (types_[i] == nullptr) {
                types_[i] = type;
                return kinds_[i] = Classify(*type);
            }
        }
        return Classify(*type);
    }

  private:
    static constexpr size_t kSlots = 128;
    const std::type_info* types_[kSlots] = {};
    Kind kinds_[kSlots] = {};
};

// What lies wholly outside the view is left out of the list. Its sphere is grown by this much
// first, so that a view drawn a hair wider than the one culled for loses nothing.
constexpr float kCullMargin = 1.0f;

// A world label's reach from its centre, for culling: no glyph is wider than its line's height.
float LabelReach(const Label& l, float height) {
    return height * (0.5f * static_cast<float>(l.text.size()) + 1.0f);
}

struct World {
    const Drawn& at;
    const ViewFrustum* view;  // null: nothing is culled
    DrawList& out;
    bool Sees(const Vec3& center, float radius) const {
        return view == nullptr || view->Sees(center, radius, kCullMargin);
    }
};

void AddWorld(const Component& c, const Transform& t, Kind kind, const Highlight* highlight, const World& w) {
    const Drawn& at = w.at;
    DrawList& out = w.out;
    switch (kind) {
        case Kind::Mesh: {
            const auto& m = static_cast<const MeshRenderer&>(c);
            switch (m.kind()) {
                case MeshRenderer::Kind::Sphere: {
                    const Vec3 p = at.Position(t);
                    const float radius = m.worldRadiusAt(t.lossyScale());
                    if (highlight == nullptr) {
                        if (w.Sees(p, radius)) out.spheres.push_back({p, radius, m.color});
                        break;
                    }
                    if (w.Sees(p, radius))
                        out.spheres.push_back(
                            {p, radius, Brighten(m.color, std::clamp(highlight->brightness, 0.0f, 1.0f))});
                    const float glow = radius + highlight->glowWidth;
                    if (highlight->glowWidth > 0.0f && out.effects.glow && w.Sees(p, glow))
                        out.glows.push_back({p, glow, highlight->glowColor});
                    break;
                }
                case MeshRenderer::Kind::Box:
                case MeshRenderer::Kind::Grid: {
                    const Vec3 p = at.Position(t);
                    const Vec3 size = m.worldSizeAt(t.lossyScale());
                    if (!w.Sees(p, glm::length(size) * 0.5f)) break;
                    out.boxes.push_back({p, at.Rotation(t), size, m.color,
                                         m.kind() == MeshRenderer::Kind::Grid ? kGridSpacing : 0.0f});
                    break;
                }
                case MeshRenderer::Kind::Arrow:
                    if (w.Sees(at.Position(t), glm::length(m.worldSizeAt(t.lossyScale()))))
                        AddArrow(t, m, at, out);
                    break;
                case MeshRenderer::Kind::Unknown:
                    break;
            }
            break;
        }
        case Kind::Particles:
            if (!out.effects.particles) return;
            for (const Particle& q : static_cast<const ParticleBurst&>(c).particles())
                if (w.Sees(q.position, q.size * 0.5f))
                    out.spheres.push_back({q.position, q.size * 0.5f, q.color});
            break;
        case Kind::Label: {
            const auto& l = static_cast<const Label&>(c);
            if (l.fade < 1.0f && !out.effects.fadedLabels) return;
            const Vec3 p = at.Position(t);
            const float height = l.fontSize * std::fabs(t.lossyScale().y);
            if (!w.Sees(p, LabelReach(l, height))) return;
            out.worldTexts.push_back({p, at.Rotation(t), height, l.plain(), l.displayColor()});
            break;
        }
        default:
            break;
    }
}

Color Faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// A label's plate: a rounded panel behind its text, a little larger than the text.
void AddPlate(const TextPlate* plate, Vec2 center, Vec2 textSize, float alpha, DrawList& out) {
    if (plate == nullptr || textSize.x <= 0.0f) return;
    const Vec2 size = textSize + 2.0f * plate->padding;
    out.AddRect({center, size, Faded(plate->color, alpha), 1.0f, size.y * 0.3f, false});
}

void AddUi(const Component& c, Kind kind, Vec2 screen, float alpha, DrawList& out) {
    const Transform& t = *c.transform();
    if (kind == Kind::Image) {
        const auto& img = static_cast<const Image&>(c);
        const auto* rect = c.gameObject()->GetComponent<UiRect>();
        if (rect == nullptr) return;
        UiRectItem r{rect->center(), rect->scaledSize(), Faded(img.color, alpha)};
        r.fillAmount = img.fillAmount();
        r.circle = img.circle;
        out.AddRect(r);
    } else if (kind == Kind::Ring || kind == Kind::Triangle) {
        const auto* rect = c.gameObject()->GetComponent<UiRect>();
        if (rect == nullptr) return;
        const bool ring = kind == Kind::Ring;
        UiRectItem r{
            rect->center(), rect->scaledSize(),
            Faded(ring ? static_cast<const Ring&>(c).color : static_cast<const Triangle&>(c).color, alpha)};
        if (ring) {
            r.circle = true;
            r.ring = static_cast<const Ring&>(c).thickness * std::fabs(t.lossyScale().x);
        } else {
            r.triangle = true;
        }
        out.AddRect(r);
    } else if (kind == Kind::Label) {
        const auto& l = static_cast<const Label&>(c);
        if (l.hidden) return;
        const float height = l.fontSize * std::fabs(t.lossyScale().y);
        const auto* plate = c.gameObject()->GetComponent<TextPlate>();
        if (const auto* box = c.gameObject()->GetComponent<TextBox>()) {
            TextBox::Block b = box->Lay(l, ScreenPosition(t), height, screen);
            AddPlate(plate, b.center, b.size, alpha, out);
            out.AddText({b.center, height, std::move(b.text), Faded(l.displayColor(), alpha)});
            return;
        }
        const std::string& text = l.plain();
        if (plate != nullptr && !text.empty()) {
            const TextMetrics& m = TextMetrics::Default();
            const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
            AddPlate(plate, ScreenPosition(t), {m.Width(text, height), m.BlockHeight(lines, height)}, alpha,
                     out);
        }
        out.AddText({ScreenPosition(t), height, text, Faded(l.displayColor(), alpha)});
    } else if (kind == Kind::Joystick) {
        const auto& j = static_cast<const Joystick&>(c);
        if (!j.visible()) return;
        UiRectItem base{j.center(), Vec2(2.0f * j.radius), Faded(kStickBase, alpha)};
        base.circle = true;
        out.AddRect(base);
        UiRectItem knob{j.center() + j.knobOffset(), Vec2(j.radius), Faded(kStickKnob, alpha)};
        knob.circle = true;
        out.AddRect(knob);
    }
}

// An object's components' kinds, found in the first pass over them and read in the second.
constexpr size_t kKnownKinds = 16;

void Walk(const GameObject& g, bool underCanvas, const Highlight* highlight, Vec2 screen, const World& w,
          Kinds& kinds, float alpha) {
    if (!g.activeSelf()) return;
    const auto& components = g.components();
    Kind known[kKnownKinds];
    // The types come from the object: a component that draws nothing is never read.
    for (size_t i = 0; i < components.size(); ++i) {
        const Kind kind = kinds.Of(&g.componentType(i));
        if (i < kKnownKinds) known[i] = kind;
        if (kind == Kind::Canvas) underCanvas = true;
        if (kind == Kind::Highlight) highlight = static_cast<const Highlight*>(components[i].get());
        if (kind == Kind::UiGroup) alpha *= static_cast<const UiGroup&>(*components[i]).alpha;
    }
    if (alpha <= 0.0f) return;
    for (size_t i = 0; i < components.size(); ++i) {
        const Kind kind = i < kKnownKinds ? known[i] : kinds.Of(&g.componentType(i));
        if (kind == Kind::Other) continue;
        const Component& component = *components[i];
        if (underCanvas)
            AddUi(component, kind, screen, alpha, w.out);
        else
            AddWorld(component, g.transform(), kind, highlight, w);
    }
    for (const Transform* ch : g.transform().children())
        Walk(*ch->gameObject(), underCanvas, highlight, screen, w, kinds, alpha);
}

// The four corners of a world text on screen, or false when part of it is behind the camera.
bool ScreenCorners(const CameraView& view, Vec2 screen, const WorldTextItem& item, Vec2& lo, Vec2& hi) {
    const float width = TextMetrics::Default().Width(item.text, item.height);
    const Vec3 x = item.rotation * Vec3(width * 0.5f, 0, 0);
    const Vec3 y = item.rotation * Vec3(0, item.height * 0.5f, 0);
    const float tanHalf = std::tan(glm::radians(view.verticalFovDegrees) * 0.5f);
    const float aspect = screen.x / std::max(screen.y, 1.0f);
    const glm::quat toView = glm::inverse(view.rotation);
    lo = Vec2(std::numeric_limits<float>::max());
    hi = -lo;
    for (const Vec3 corner :
         {item.position - x - y, item.position + x - y, item.position - x + y, item.position + x + y}) {
        const Vec3 local = toView * (corner - view.position);
        if (local.z <= view.nearPlane) return false;
        const Vec2 p((local.x / (local.z * tanHalf * aspect) + 1.0f) * 0.5f * screen.x,
                     (local.y / (local.z * tanHalf) + 1.0f) * 0.5f * screen.y);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return true;
}

}  // namespace

void BuildDrawList(Engine& engine, DrawList& out, float alpha, float viewAspect) {
    out.Clear();
    out.camera = CameraView{};
    const Drawn at{std::clamp(alpha, 0.0f, 1.0f)};
    const Camera* cam = Camera::main(engine);
    if (cam != nullptr) {
        const Transform& t = *cam->transform();
        out.camera.position = at.Position(t);
        out.camera.rotation = at.Rotation(t);
        out.camera.verticalFovDegrees = cam->verticalFieldOfView();
        out.camera.nearPlane = cam->nearClip;
        out.camera.farPlane = cam->farClip;
    }
    // Culled only for a real camera and a known picture shape; the default view is a placeholder.
    const Vec2 screen = engine.screenSize;
    const float aspect = viewAspect > 0.0f ? viewAspect : screen.y > 0.0f ? screen.x / screen.y : 0.0f;
    const bool cull = cam != nullptr && aspect > 0.0f && std::isfinite(aspect);
    const ViewFrustum view = cull ? ViewFrustum::Of(out.camera, aspect) : ViewFrustum{};
    const World world{at, cull ? &view : nullptr, out};
    Kinds kinds;
    for (const GameObject* root : engine.roots()) Walk(*root, false, nullptr, screen, world, kinds, 1.0f);
    HideWorldTextsUnderUi(out, screen);
}

void HideWorldTextsUnderUi(DrawList& list, Vec2 screen, size_t firstUi) {
    if (list.worldTexts.empty()) return;
    // Looked through in place, twice a frame: a list of the panels would be allocated each time.
    const auto covers = [](const DrawList::UiItem& item) {
        const UiRectItem& r = item.rect;
        return !item.isText && r.color.a >= kWorldTextCover && !r.circle && !r.triangle && r.ring <= 0.0f &&
               r.fillAmount > 0.0f;
    };
    const auto begin = list.ui.begin() + static_cast<std::ptrdiff_t>(std::min(firstUi, list.ui.size()));
    if (std::none_of(begin, list.ui.end(), covers)) return;
    std::erase_if(list.worldTexts, [&](const WorldTextItem& item) {
        Vec2 lo, hi;
        if (!ScreenCorners(list.camera, screen, item, lo, hi)) return false;
        return std::any_of(begin, list.ui.end(), [&](const DrawList::UiItem& cover) {
            if (!covers(cover)) return false;
            const UiRectItem& r = cover.rect;
            const Vec2 half = glm::abs(r.size) * 0.5f;
            return lo.x < r.position.x + half.x && hi.x > r.position.x - half.x &&
                   lo.y < r.position.y + half.y && hi.y > r.position.y - half.y;
        });
    });
}

}  // namespace coil
