#pragma once
// A component lists its editor fields once, in Fields(FieldVisitor&). The same list serves
// loading from game data (every field required, ranges checked) and re-pointing the
// references of a fresh copy of a template into that copy.
#include <cstdint>
#include <limits>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Easing.h"

namespace coil {

class GameObject;
class Transform;
class Component;
class Template;

template <class T>
struct Range {
    T min = std::numeric_limits<T>::lowest();
    T max = std::numeric_limits<T>::max();
};

// A reference to a named template (a snake, a body segment, a food item, ...).
using TemplateRef = const Template*;

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;

    virtual void Field(const char* name, int& v, Range<int> r = {}) = 0;
    virtual void Field(const char* name, float& v, Range<float> r = {}) = 0;
    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, Vec3& v) = 0;
    virtual void Field(const char* name, Vec2& v) = 0;
    virtual void Field(const char* name, Color& v) = 0;
    virtual void Field(const char* name, Ease& v) = 0;
    virtual void Field(const char* name, TemplateRef& v) = 0;
    virtual void Field(const char* name, std::vector<TemplateRef>& v) = 0;

    // References to objects of the same template or scene.
    virtual void Field(const char* name, Ref<GameObject>& v) = 0;
    virtual void Field(const char* name, Ref<Transform>& v) = 0;
    virtual void Field(const char* name, std::vector<Ref<GameObject>>& v) = 0;
    template <class T>
    void Field(const char* name, Ref<T>& v) {
        Component* c = v.get();
        ComponentField(name, c, typeid(T), [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
        v = Ref<T>(static_cast<T*>(c));
    }

    // Named data assets (e.g. the snake types list), looked up by type.
    template <class T>
    void Asset(const char* name, const T*& v) {
        const void* p = v;
        AssetField(name, p, typeid(T));
        v = static_cast<const T*>(p);
    }

  protected:
    virtual void ComponentField(const char* name, Component*& v, std::type_index type,
                                bool (*isType)(Component*)) = 0;
    virtual void AssetField(const char* name, const void*& v, std::type_index type) = 0;
};

}  // namespace coil
