/*
 * Turns JSON nodes into prototype objects in two passes that share a Scope. BuildNode first
 * creates the hierarchy, attaches components and records ids; ResolveFields then fills the
 * component fields, so a reference may name an object that comes later in the data. Templates are
 * built on first use, from a "use" key or from a template field, which makes the two passes
 * recursive; building_ tracks the open chain and built_ keeps the results. Problems in the data
 * are thrown as ContentError with the JSON path of the value, and counts and depths are checked
 * before the objects they concern are created.
 */
#include "platform/content/ContentLoader.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace coil {

using nlohmann::json;

namespace {

std::string Kind(const json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    // Must come before is_number(), which is true for integers as well.
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "an array";
    return "an object";
}

[[noreturn]] void Expected(const std::string& path, const std::string& what, const json& got) {
    throw ContentError(path, "expected " + what + ", found " + Kind(got));
}

std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// A name from the data, quoted for a message; a long one is cut so the message stays one line.
std::string Quote(const std::string& name) {
    constexpr std::size_t kShown = 64;
    // If the cut would fall on a UTF-8 continuation byte, it moves back to the start of that
    // character. A two-byte character in bytes 63 and 64 gives a cut at 63, so it is dropped whole
    // rather than split.
    std::size_t cut = std::min(name.size(), kShown);
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    std::string quoted;
    quoted += '"';
    quoted.append(name, 0, cut);
    if (cut < name.size()) quoted += "...";
    quoted += '"';
    return quoted;
}

template <class T>
Range<T> Intersect(Range<T> a, Range<T> b) {
    // [0, 10] and [5, 20] give [5, 10]. Ranges that do not overlap give min > max, which makes the
    // readers refuse any value.
    return {std::max(a.min, b.min), std::min(a.max, b.max)};
}

}  // namespace

// ------------------------------------------------------------------------------ limits

Range<int> ComponentRegistry::Narrow(const std::string& type, const char* field, Range<int> r) const {
    // Without a registered limit the component's own range stands, and a limit can shrink that
    // range but not widen it. Integer and float limits are kept in separate maps, so a limit must
    // be registered with the type of the field it is meant for.
    auto it = intLimits_.find({type, field});
    return it == intLimits_.end() ? r : Intersect(r, it->second);
}

Range<float> ComponentRegistry::Narrow(const std::string& type, const char* field, Range<float> r) const {
    auto it = floatLimits_.find({type, field});
    return it == floatLimits_.end() ? r : Intersect(r, it->second);
}

// ------------------------------------------------------------------------------ value readers

const json& ContentLoader::Require(const json& obj, const char* key, const std::string& path) {
    if (!obj.is_object()) Expected(path, "an object", obj);
    auto it = obj.find(key);
    // Only an absent key is an error here. A key holding null is returned as it is, and the reader
    // that receives it decides whether null is allowed.
    if (it == obj.end()) throw ContentError(Join(path, key), "missing");
    return *it;
}

float ContentLoader::ReadFloat(const json& j, const std::string& path, Range<float> r) {
    if (!j.is_number()) Expected(path, "a number", j);
    // Applied on top of the caller's range, so even a field with no range of its own is held to
    // kMaxMagnitude.
    r = Intersect(r, Range<float>{-kMaxMagnitude, kMaxMagnitude});
    const double d = j.get<double>();
    // The test is done in double, before narrowing: 1000000.01 is refused here, while as a float
    // it would round to 1000000 and pass. NaN needs the isfinite test because it would slip
    // through both comparisons.
    if (!std::isfinite(d) || d < static_cast<double>(r.min) || d > static_cast<double>(r.max)) {
        // The value itself is not quoted: the range says what would do.
        std::ostringstream os;
        os << "a number out of range [" << r.min << ", " << r.max << "]";
        throw ContentError(path, os.str());
    }
    return static_cast<float>(d);
}

int ContentLoader::ReadInt(const json& j, const std::string& path, Range<int> r) {
    // A number written as 3.0 is stored as floating point by the JSON library and is refused, even
    // though its value is whole.
    if (!j.is_number_integer()) Expected(path, "an integer", j);
    // Unsigned values are capped at 2^62 before the cast. Without that, 18446744073709551615 would
    // become -1 and could pass a range that allows negatives; capped, it is still far above any
    // int and fails the check below.
    const long long v =
        j.is_number_unsigned()
            ? static_cast<long long>(std::min<unsigned long long>(j.get<unsigned long long>(), 1ULL << 62))
            : j.get<long long>();
    if (v < r.min || v > r.max) {
        std::ostringstream os;
        os << "an integer out of range [" << r.min << ", " << r.max << "]";
        throw ContentError(path, os.str());
    }
    return static_cast<int>(v);
}

bool ContentLoader::ReadBool(const json& j, const std::string& path) {
    if (!j.is_boolean()) Expected(path, "true or false", j);
    return j.get<bool>();
}

std::string ContentLoader::ReadString(const json& j, const std::string& path) {
    if (!j.is_string()) Expected(path, "a string", j);
    return j.get<std::string>();
}

Vec3 ContentLoader::ReadVec3(const json& j, const std::string& path) {
    if (!j.is_array() || j.size() != 3) Expected(path, "an array of 3 numbers", j);
    // Each element gets its own path, so an error names for example position[1] and not just the
    // array.
    return {ReadFloat(j[0], path + "[0]"), ReadFloat(j[1], path + "[1]"), ReadFloat(j[2], path + "[2]")};
}

// ------------------------------------------------------------------------------ scopes

struct ContentLoader::Scope {
    // A component that is attached but whose fields are not filled yet. data points into the
    // caller's JSON, which must stay alive and unchanged until ResolveFields has run.
    struct Pending {
        Component* component;
        const json* data;
        std::string path;
        std::string type;
    };
    explicit Scope(int maxObjects) : maxObjects(maxObjects) {}
    // Ids of this template or scene alone. Ids used inside a copied template were entered in that
    // template's own scope and cannot be named from here.
    std::map<std::string, GameObject*> ids;
    std::vector<Pending> pending;
    int maxObjects;
    int objects = 0;
    // Deepest level reached so far, with a root at level 1: a root with a child and a grandchild
    // has height 3.
    int height = 0;
};

namespace {

// Reads every field of one component from its JSON object.
class JsonFieldReader final : public FieldVisitor {
  public:
    using TemplateLookup = std::function<const Template&(const std::string&, const std::string&)>;
    using AssetLookup = std::function<const void*(const std::string&, std::type_index, const std::string&)>;

    // The object, the registry and the id map are held by reference and must outlive the reader.
    // The type is kept to look up the registry's limits for each numeric field.
    JsonFieldReader(const json& obj, std::string path, std::string type, const ComponentRegistry& registry,
                    const std::map<std::string, GameObject*>& ids, TemplateLookup templates,
                    AssetLookup assets)
        : obj_(obj),
          path_(std::move(path)),
          type_(std::move(type)),
          registry_(registry),
          ids_(ids),
          templates_(std::move(templates)),
          assets_(std::move(assets)) {}

    void Field(const char* n, int& v, Range<int> r) override {
        v = ContentLoader::ReadInt(Get(n), P(n), registry_.Narrow(type_, n, r));
    }
    void Field(const char* n, float& v, Range<float> r) override {
        v = ContentLoader::ReadFloat(Get(n), P(n), registry_.Narrow(type_, n, r));
    }
    void Field(const char* n, bool& v) override { v = ContentLoader::ReadBool(Get(n), P(n)); }
    void Field(const char* n, std::string& v) override { v = ContentLoader::ReadString(Get(n), P(n)); }
    void Field(const char* n, Vec3& v) override { v = ContentLoader::ReadVec3(Get(n), P(n)); }
    void Field(const char* n, Vec2& v) override {
        const json& j = Get(n);
        if (!j.is_array() || j.size() != 2) Expected(P(n), "an array of 2 numbers", j);
        v = {ContentLoader::ReadFloat(j[0], P(n) + "[0]"), ContentLoader::ReadFloat(j[1], P(n) + "[1]")};
    }
    void Field(const char* n, Color& v) override {
        const json& j = Get(n);
        if (!j.is_array() || (j.size() != 3 && j.size() != 4))
            Expected(P(n), "an array of 3 or 4 numbers in [0, 1]", j);
        // Alpha starts at 1, so a color given as three numbers is opaque.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i)
            c[i] = ContentLoader::ReadFloat(j[i], P(n) + "[" + std::to_string(i) + "]", {0.0f, 1.0f});
        v = {c[0], c[1], c[2], c[3]};
    }
    void Field(const char* n, Ease& v) override {
        const json& j = Get(n);
        const std::string s = ContentLoader::ReadString(j, P(n));
        auto e = EaseFromName(s);
        if (!e) throw ContentError(P(n), "unknown easing curve " + Quote(s));
        v = *e;
    }
    void Field(const char* n, TemplateRef& v) override { v = ReadTemplate(Get(n), P(n)); }
    void Field(const char* n, std::vector<TemplateRef>& v) override {
        const json& j = Get(n);
        if (!j.is_array()) Expected(P(n), "an array of template names", j);
        // The list in the data replaces whatever the component's constructor put there; nothing is
        // appended to defaults.
        v.clear();
        for (size_t i = 0; i < j.size(); ++i)
            v.push_back(ReadTemplate(j[i], P(n) + "[" + std::to_string(i) + "]"));
    }
    void Field(const char* n, Ref<GameObject>& v) override { v = ReadObject(Get(n), P(n)); }
    void Field(const char* n, Ref<Transform>& v) override {
        GameObject* g = ReadObject(Get(n), P(n));
        // Transforms have no ids of their own: the data names the object, and its transform is
        // taken. A null in the data clears the reference.
        v = g != nullptr ? &g->transform() : nullptr;
    }
    void Field(const char* n, std::vector<Ref<GameObject>>& v) override {
        const json& j = Get(n);
        if (!j.is_array()) Expected(P(n), "an array of object ids", j);
        v.clear();
        for (size_t i = 0; i < j.size(); ++i)
            v.push_back(ReadObject(j[i], P(n) + "[" + std::to_string(i) + "]"));
    }

    // Must run after the component's Fields(), since seen_ is filled as fields are asked for; run
    // earlier, it would reject valid keys. "type" is exempt because BuildNode reads it and no
    // field asks for it.
    void CheckNoUnknownKeys() const {
        for (auto it = obj_.begin(); it != obj_.end(); ++it)
            if (it.key() != "type" && seen_.count(it.key()) == 0)
                throw ContentError(Join(path_, it.key()), "unknown field");
    }

  protected:
    void ComponentField(const char* n, Component*& v, std::type_index, bool (*isType)(Component*)) override {
        GameObject* g = ReadObject(Get(n), P(n));
        v = nullptr;
        if (g == nullptr) return;
        // The first match in the object's component order wins, so a second component of the same
        // type cannot be named from data. Components later in the file are found too, because they
        // are all attached before any fields are read.
        for (const auto& c : g->components())
            if (isType(c.get())) {
                v = c.get();
                return;
            }
        // Reading the id again as a string cannot fail here: ReadObject has already checked it and
        // returned an object for it.
        throw ContentError(
            P(n), "object " + Quote(Get(n).get<std::string>()) + " has no component of the expected type");
    }
    void AssetField(const char* n, const void*& v, std::type_index type) override {
        const json& j = Get(n);
        v = j.is_null() ? nullptr : assets_(ContentLoader::ReadString(j, P(n)), type, P(n));
    }

  private:
    const json& Get(const char* n) {
        // Marks the key as known for CheckNoUnknownKeys. Since Require throws on an absent key, an
        // empty reference has to be written as an explicit null.
        seen_.insert(n);
        return ContentLoader::Require(obj_, n, path_);
    }
    std::string P(const char* n) const { return Join(path_, n); }
    GameObject* ReadObject(const json& j, const std::string& path) const {
        if (j.is_null()) return nullptr;
        const std::string id = ContentLoader::ReadString(j, path);
        auto it = ids_.find(id);
        if (it == ids_.end()) throw ContentError(path, "no object with id " + Quote(id));
        return it->second;
    }
    TemplateRef ReadTemplate(const json& j, const std::string& path) const {
        if (j.is_null()) return nullptr;
        // May build the named template right now, in the middle of filling this component's
        // fields.
        return &templates_(ContentLoader::ReadString(j, path), path);
    }

    const json& obj_;
    std::string path_;
    std::string type_;
    const ComponentRegistry& registry_;
    const std::map<std::string, GameObject*>& ids_;
    TemplateLookup templates_;
    AssetLookup assets_;
    std::set<std::string> seen_;
};

}  // namespace

// ------------------------------------------------------------------------------ building

void ContentLoader::SetTemplateSource(const json& templates, std::string path) {
    if (!templates.is_object()) Expected(path, "an object of named templates", templates);
    // Only the address is kept, so the JSON must outlive the building of templates. Templates
    // already in built_ are not rebuilt when the source changes.
    templateSource_ = &templates;
    templatePath_ = std::move(path);
}

void ContentLoader::AddAsset(const std::string& name, std::type_index type, const void* asset) {
    // A repeated name replaces the earlier entry, kind included. The loader stores the bare
    // pointer and does not take ownership of the asset.
    assets_.insert_or_assign(name, AssetEntry{type, asset});
}

const Template& ContentLoader::GetTemplate(const std::string& name, const std::string& usePath) {
    return *BuildTemplate(name, usePath).t;
}

const ContentLoader::Built& ContentLoader::BuildTemplate(const std::string& name,
                                                         const std::string& usePath) {
    if (auto it = built_.find(name); it != built_.end()) return it->second;
    if (templateSource_ == nullptr || !templateSource_->contains(name))
        throw ContentError(usePath, "no template named " + Quote(name));
    // building_ lists the templates now under construction, outermost first. If A uses B and B
    // uses A, it holds A, B when A is asked for again, and the recursion ends here.
    if (std::find(building_.begin(), building_.end(), name) != building_.end())
        throw ContentError(usePath, "template " + Quote(name) + " contains itself");
    // Each link of the chain is a level of recursion here.
    if (static_cast<int>(building_.size()) >= kMaxTemplateChain)
        throw ContentError(usePath, "more than " + std::to_string(kMaxTemplateChain) +
                                        " templates in a chain, each using the next");
    building_.push_back(name);
    const std::string path = Join(templatePath_, name);
    // A fresh scope for each template: its ids cannot clash with those of the scene or template
    // that uses it, and its object count starts from 0.
    Scope scope(kMaxTemplateObjects);
    GameObject* root = BuildNode((*templateSource_)[name], path, nullptr, 1, scope);
    // BuildNode has already checked that the node is an object. A root that copies another
    // template would otherwise keep that template's name.
    if (!(*templateSource_)[name].contains("name")) root->name = name;
    // Runs while the name is still in building_, so a component field that refers back to this
    // template, directly or through another, is reported as a cycle instead of recursing without
    // end.
    ResolveFields(scope);
    building_.pop_back();
    const Template& t = engine_.AddTemplate(name, root);
    // References into a std::map survive later insertions, so the returned one stays valid while
    // further templates are built.
    return built_.emplace(name, Built{&t, scope.objects, scope.height}).first->second;
}

int ContentLoader::ObjectCount(TemplateRef t) const {
    for (const auto& [name, b] : built_)
        if (b.t == t) return b.objects;
    return 0;
}

void ContentLoader::BuildAllTemplates() {
    if (templateSource_ == nullptr) return;
    // Templates already built because an earlier one needed them come straight from built_.
    for (auto it = templateSource_->begin(); it != templateSource_->end(); ++it)
        GetTemplate(it.key(), Join(templatePath_, it.key()));
}

std::vector<GameObject*> ContentLoader::BuildPrototypes(const json& nodes, const std::string& path) {
    if (!nodes.is_array()) Expected(path, "an array of objects", nodes);
    // One scope for all roots: ids are unique across the whole scene, and the object limit covers
    // the roots together.
    Scope scope(kMaxSceneObjects);
    std::vector<GameObject*> roots;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const std::string p = path + "[" + std::to_string(i) + "]";
        const json& n = nodes[i];
        // A node that is not an object counts as repeat 1, so that BuildNode gets it and reports
        // the error. With repeat 0 no object is made and the rest of the node is not read.
        const int repeat =
            n.is_object() && n.contains("repeat") ? ReadInt(n["repeat"], p + ".repeat", {0, kMaxRepeat}) : 1;
        for (int k = 0; k < repeat; ++k) {
            roots.push_back(BuildNode(n, p, nullptr, 1, scope));
            if (repeat > 1 && n.contains("step")) {
                Transform& t = roots.back()->transform();
                // Added to the position the copy already has, whether from the node or from its
                // template. With step [0, 0, -0.45], copy k = 0 stays put and k = 9 is moved by
                // -4.05 in z.
                t.SetLocalPosition(t.localPosition() +
                                   static_cast<float>(k) * ReadVec3(n["step"], p + ".step"));
            }
        }
    }
    // Waits for all roots, so a component in the first can refer to an id in the last.
    ResolveFields(scope);
    return roots;
}

// Compares with the room left instead of adding first, so the sum cannot overflow. With 250 of 256
// used, 6 more fit and 7 throw.
void ContentLoader::CountObjects(Scope& scope, int count, const std::string& path) const {
    // Checked before the objects exist, so a repeat inside a repeat stops at the limit.
    if (count > scope.maxObjects - scope.objects)
        throw ContentError(path, "creates more than " + std::to_string(scope.maxObjects) +
                                     " objects in one " +
                                     (scope.maxObjects == kMaxSceneObjects ? "scene" : "template"));
    scope.objects += count;
}

GameObject* ContentLoader::BuildNode(const json& node, const std::string& path, Transform* parent, int depth,
                                     Scope& scope) {
    // "repeat" and "step" are handled by whoever calls this for the copies, but they have to be
    // listed here or the key check would reject them.
    static const std::set<std::string> kKeys = {"name",     "id",     "active",     "position",
                                                "rotation", "scale",  "components", "children",
                                                "use",      "repeat", "step"};
    if (!node.is_object()) Expected(path, "an object", node);
    for (auto it = node.begin(); it != node.end(); ++it)
        if (kKeys.count(it.key()) == 0) throw ContentError(Join(path, it.key()), "unknown key");

    const auto tooDeep = [&] {
        return ContentError(path, "objects nested more than " + std::to_string(kMaxObjectDepth) +
                                      " levels deep, templates included");
    };
    if (depth > kMaxObjectDepth) throw tooDeep();
    GameObject* g;
    if (node.contains("use")) {
        const std::string useName = ReadString(node["use"], Join(path, "use"));
        const Built& b = BuildTemplate(useName, Join(path, "use"));
        // The template's root takes this node's own level, hence the -1. At depth 30 a template of
        // height 3 ends at level 32 and fits; one of height 4 would reach 33.
        if (depth + b.height - 1 > kMaxObjectDepth) throw tooDeep();
        // A copy is charged for the whole tree it brings in, with the count taken when the
        // template was built.
        CountObjects(scope, b.objects, path);
        scope.height = std::max(scope.height, depth + b.height - 1);
        g = engine_.CloneTree(b.t->root(), parent, true);
    } else {
        CountObjects(scope, 1, path);
        scope.height = std::max(scope.height, depth);
        g = engine_.CreatePrototypeObject("GameObject", parent);
    }
    // From here on, keys the node leaves out keep what the object already has, so a copy retains
    // the name, pose and active state of its template unless told otherwise.
    if (node.contains("name")) g->name = ReadString(node["name"], Join(path, "name"));
    if (node.contains("active")) g->SetActive(ReadBool(node["active"], Join(path, "active")));
    Transform& t = g->transform();
    if (node.contains("position")) t.SetLocalPosition(ReadVec3(node["position"], Join(path, "position")));
    if (node.contains("rotation"))
        t.SetLocalRotation(FromEuler(ReadVec3(node["rotation"], Join(path, "rotation"))));
    if (node.contains("scale")) t.SetLocalScale(ReadVec3(node["scale"], Join(path, "scale")));
    if (node.contains("id")) {
        const std::string id = ReadString(node["id"], Join(path, "id"));
        // Tests for the key and not its value, so even "repeat": 1 rules out an id. Copies would
        // all claim the same one.
        if (node.contains("repeat"))
            throw ContentError(Join(path, "id"), "a repeated object cannot have an id");
        if (!scope.ids.emplace(id, g).second)
            throw ContentError(Join(path, "id"), "id " + Quote(id) + " is used twice");
    }
    if (node.contains("components")) {
        const json& comps = node["components"];
        const std::string cp = Join(path, "components");
        if (!comps.is_array()) Expected(cp, "an array of components", comps);
        for (size_t i = 0; i < comps.size(); ++i) {
            const std::string p = cp + "[" + std::to_string(i) + "]";
            const std::string type = ReadString(Require(comps[i], "type", p), p + ".type");
            // The component keeps its constructed values for now; its fields may refer to objects
            // that do not exist yet.
            std::unique_ptr<Component> c = registry_.Create(type);
            if (!c) throw ContentError(p + ".type", "unknown component type " + Quote(type));
            // Ownership passes to the object. The plain pointer is kept so that ResolveFields can
            // fill this component, and not those cloned from a template, whose fields were read
            // when the template was built.
            Component* raw = g->Attach(std::move(c));
            scope.pending.push_back({raw, &comps[i], p, type});
        }
    }
    if (node.contains("children")) {
        const json& kids = node["children"];
        const std::string kp = Join(path, "children");
        if (!kids.is_array()) Expected(kp, "an array of objects", kids);
        for (size_t i = 0; i < kids.size(); ++i) {
            const std::string p = kp + "[" + std::to_string(i) + "]";
            const json& k = kids[i];
            // Same rules as for scene roots in BuildPrototypes: 0 makes nothing, and "step" counts
            // only when there is more than one copy.
            const int repeat = k.is_object() && k.contains("repeat")
                                   ? ReadInt(k["repeat"], p + ".repeat", {0, kMaxRepeat})
                                   : 1;
            for (int r = 0; r < repeat; ++r) {
                GameObject* child = BuildNode(k, p, &t, depth + 1, scope);
                if (repeat > 1 && k.contains("step")) {
                    Transform& ct = child->transform();
                    // The shift is in local space, so a row of copies follows the parent's
                    // rotation and scale.
                    ct.SetLocalPosition(ct.localPosition() +
                                        static_cast<float>(r) * ReadVec3(k["step"], p + ".step"));
                }
            }
        }
    }
    return g;
}

// Call once the whole tree of the scope exists, since ids are looked up as the fields are read.
// Templates built on the way use scopes of their own, so the pending list is not changed while it
// is walked.
void ContentLoader::ResolveFields(Scope& scope) {
    auto templates = [this](const std::string& name, const std::string& path) -> const Template& {
        return GetTemplate(name, path);
    };
    auto assets = [this](const std::string& name, std::type_index type,
                         const std::string& path) -> const void* {
        auto it = assets_.find(name);
        if (it == assets_.end()) throw ContentError(path, "no asset named " + Quote(name));
        // Assets are stored as const void*, so this comparison is what ties the pointer to the
        // type the field expects. The match is exact: an asset registered under a derived type
        // does not fit a field of its base.
        if (it->second.type != type) throw ContentError(path, "asset " + Quote(name) + " has the wrong kind");
        return it->second.ptr;
    };
    for (const auto& p : scope.pending) {
        JsonFieldReader reader(*p.data, p.path, p.type, registry_, scope.ids, templates, assets);
        // The component drives the reading: its Fields() calls the reader once for each field it
        // declares, and the reader looks up that key. The unknown-key check below depends on this
        // having finished.
        p.component->Fields(reader);
        reader.CheckNoUnknownKeys();
    }
}

}  // namespace coil
