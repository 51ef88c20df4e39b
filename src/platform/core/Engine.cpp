/*
 * Runs the world of game objects: it makes and copies them, calls their components in execution
 * order during Frame, and takes them down again. Copies are completed and their references
 * remapped before a callback runs on them. A component passes from ActivateComponent to
 * pendingStarts_, and after Start into three sorted call lists. Destroy and LoadScene only record
 * a request, which Frame carries out near its end, when no list is being walked. objects_ owns the
 * objects, and objectIndex_ has to change along with it.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>
#include <utility>

#include "platform/physics/PhysicsWorld.h"
#include "platform/tween/Tweens.h"

namespace coil {

namespace {

// Points the references of fresh copies at the copies of their targets.
class RemapVisitor final : public FieldVisitor {
  public:
    // Holds the caller's maps by reference, so a visitor must not outlive the copying it serves.
    RemapVisitor(const std::unordered_map<const GameObject*, GameObject*>& objects,
                 const std::unordered_map<const Component*, Component*>& components)
        : objects_(objects), components_(components) {}

    // Plain values and template references do not point into the copied tree, so they stay as
    // Clone left them.
    void Field(const char*, int&, Range<int>) override {}
    void Field(const char*, float&, Range<float>) override {}
    void Field(const char*, bool&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, Vec3&) override {}
    void Field(const char*, Vec2&) override {}
    void Field(const char*, Color&) override {}
    void Field(const char*, Ease&) override {}
    void Field(const char*, TemplateRef&) override {}
    void Field(const char*, std::vector<TemplateRef>&) override {}
    void Field(const char*, Ref<GameObject>& v) override { v = Map(v.stored()); }
    // Transforms have no map of their own: the way leads through the owning object to that
    // object's copy and its transform.
    void Field(const char*, Ref<Transform>& v) override {
        if (v.stored() == nullptr) return;
        GameObject* g = Map(v.stored()->gameObject());
        v = g != nullptr ? &g->transform() : nullptr;
    }
    void Field(const char*, std::vector<Ref<GameObject>>& v) override {
        for (auto& r : v) r = Map(r.stored());
    }

  protected:
    void ComponentField(const char*, Component*& v, std::type_index, bool (*)(Component*)) override {
        if (v == nullptr) return;
        auto it = components_.find(v);
        // A component outside the copied tree is not in the map, and the reference to it is kept.
        if (it != components_.end()) v = it->second;
    }
    void AssetField(const char*, const void*&, std::type_index) override {}

  private:
    GameObject* Map(GameObject* g) const {
        if (g == nullptr) return nullptr;
        auto it = objects_.find(g);
        return it != objects_.end() ? it->second : g;  // outside the copied tree: keep
    }
    const std::unordered_map<const GameObject*, GameObject*>& objects_;
    const std::unordered_map<const Component*, Component*>& components_;
};

}  // namespace

Engine::Engine() : physics_(std::make_unique<PhysicsWorld>()), tweens_(std::make_unique<TweenSystem>()) {
    log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

// Live objects go first, so that their OnDisable and OnDestroy still find scene state, tweens and
// physics in place. Prototypes go last.
Engine::~Engine() {
    DestroyAllNow();
    DropSceneOwned();
    gameOwned_.clear();
    invokes_.clear();
    sequences_.clear();
    tweens_.reset();
    physics_.reset();
    objects_.clear();  // prototypes: no callbacks, they never lived
}

void Engine::Log(const std::string& line) const {
    if (log) log(line);
}

// ---------------------------------------------------------------------------------- frame

void Engine::Frame(float realDeltaTime) {
    // One frame: pending starts, as many fixed steps as the time allows, updates, delayed calls,
    // sequences, tweens, late updates, and then destruction and a scene change.
    Transform::BeginPoseFrame();
    RunPendingStarts();

    // A NaN or infinite delta counts as 0 and a negative one is raised to 0; the upper limit keeps
    // a long stall from becoming one huge step.
    const float clamped =
        std::clamp(std::isfinite(realDeltaTime) ? realDeltaTime : 0.0f, 0.0f, time_.maximumDeltaTime);
    // With a time scale of 0 no time is added for fixed steps, yet Update still runs with a
    // deltaTime of 0.
    const float scaled = clamped * std::max(0.0f, time_.timeScale);
    time_.unscaledDeltaTime = clamped;
    accumulator_ += scaled;
    const double fixed = time_.fixedDeltaTime;
    int steps = 0;
    // With a fixed step of 0.02 and 0.05 accumulated, two steps run and 0.01 waits for the next
    // frame. The 1e-9 lets a sum that rounding left just short still count as a step.
    while (fixed > 0 && accumulator_ + 1e-9 >= fixed && steps < maxFixedStepsPerFrame_) {
        accumulator_ -= fixed;
        ++steps;
        time_.fixedTime = static_cast<float>(static_cast<double>(time_.fixedTime) + fixed);
        // Within a step, time and deltaTime show the fixed clock, so code reading them in
        // FixedUpdate needs no special case. The frame's values are put back after the loop.
        time_.time = time_.fixedTime;
        time_.deltaTime = time_.fixedDeltaTime;
        time_.inFixedStep = true;
        if (beforeFixedStep) beforeFixedStep();
        // Repeated in each step, so that an object made by the previous step or by the hook gets
        // its Start before its first FixedUpdate.
        RunPendingStarts();
        // Comes before the physics step, which therefore works on what the components set in this
        // same step.
        CallList(fixedList_, Component::kFixedBit, &Component::FixedUpdate);
        physics_->Step();
        ++time_.fixedStepCount;
        if (afterFixedStep) afterFixedStep();
        time_.inFixedStep = false;
    }
    if (steps == maxFixedStepsPerFrame_ && accumulator_ > fixed) accumulator_ = 0;  // no unbounded catch-up

    // Summed in double, because small deltas added to a large float would lose their digits;
    // time_.time is a rounded copy.
    frameTime_ += scaled;
    time_.time = static_cast<float>(frameTime_);
    time_.deltaTime = scaled;
    ++time_.frameCount;

    RunPendingStarts();
    CallList(updateList_, Component::kUpdateBit, &Component::Update, Phase::Update, true);
    // Delayed calls, sequences and tweens run between the two lists, so LateUpdate sees what they
    // did in this frame.
    RunInvokes();
    RunSequences();
    tweens_->Advance(scaled);
    CallList(lateList_, Component::kLateBit, &Component::LateUpdate, Phase::Late, true);
    // No list is being walked any more, so components can now be removed and freed.
    FlushDestroyed();
    if (!requestedScene_.empty()) {
        // The request is taken out and cleared before loading, so a builder that calls LoadScene
        // leaves a new request for the next frame instead of having it wiped.
        const std::string name = std::move(requestedScene_);
        requestedScene_.clear();
        LoadSceneNow(name);
    }
    Transform::EndPoseFrame();
}

// Calls one callback on the enabled components of a list, in order, and weaves the scene passes of
// the phase in between.
void Engine::CallList(std::vector<Component*>& list, uint8_t bit, void (Component::*fn)(), Phase phase,
                      bool withPasses) {
    bool dropped = false;
    // The phase's passes, each due once the components of its order have run.
    size_t pass = 0;
    // Moves one cursor forward through the passes, which are sorted by phase and then order. A
    // pass of order 0 runs after the components of order 0 and before the first of a higher order.
    // The order is a long long so that the closing call can exceed even the largest int.
    auto passesBefore = [&](long long order) {
        if (!withPasses) return;
        for (; pass < scenePasses_.size(); ++pass) {
            const Pass& p = *scenePasses_[pass];
            if (p.phase < phase) continue;
            if (p.phase > phase || p.order >= order) break;
            p.run();
        }
    };
    // While this is set, AddScenePass puts new passes aside, since inserting one would shift those
    // under the cursor.
    callingPasses_ = withPasses;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        passesBefore(c->executionOrder_);
        // A disabled component keeps its place in the list and is passed over, so enabling it
        // again needs no insertion.
        if (!c->enabledState_) continue;
        (c->*fn)();
        // The base class callback sets this bit, which marks the type as not overriding it. An
        // override must therefore not call the base version, or its component leaves the list
        // after that call.
        if (c->skipped_ & bit) dropped = true;
    }
    passesBefore(std::numeric_limits<long long>::max());
    callingPasses_ = false;
    for (std::unique_ptr<Pass>& added : addedPasses_) InsertPass(std::move(added));
    addedPasses_.clear();
    // Removal waits until the walk is over, as erasing earlier would shift the indices.
    if (dropped) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](Component* c) {
                                      if (!(c->skipped_ & bit)) return false;
                                      c->listed_ &= static_cast<uint8_t>(~bit);
                                      return true;
                                  }),
                   list.end());
    }
}

// Runs Start on the queued components by execution order, then creation order. A Start may
// activate others, which join the emptied queue, so the outer loop goes on until nothing is left.
void Engine::RunPendingStarts() {
    while (!pendingStarts_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStarts_);
        std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
            if (a->executionOrder_ != b->executionOrder_) return a->executionOrder_ < b->executionOrder_;
            return a->sequence_ < b->sequence_;
        });
        for (Component* c : batch) {
            c->startQueued_ = false;
            if (c->started_) continue;
            if (!c->enabledState_) continue;  // inactive now: queued again when enabled
            // Set before the call, so that a component which disables and enables itself in Start
            // is not queued a second time.
            c->started_ = true;
            c->Start();
            List(c);
        }
    }
}

// Inserts at the sorted position, so CallList never has to sort.
void Engine::List(Component* c) {
    auto insert = [c](std::vector<Component*>& list) {
        auto it = std::upper_bound(list.begin(), list.end(), c, [](const Component* a, const Component* b) {
            if (a->executionOrder_ != b->executionOrder_) return a->executionOrder_ < b->executionOrder_;
            return a->sequence_ < b->sequence_;
        });
        list.insert(it, c);
    };
    // A fresh component has no bit set and enters all three lists; the first walk of each shows
    // whether it overrides that callback.
    const uint8_t skip = c->skipped_;
    if (!(skip & Component::kFixedBit)) insert(fixedList_), c->listed_ |= Component::kFixedBit;
    if (!(skip & Component::kUpdateBit)) insert(updateList_), c->listed_ |= Component::kUpdateBit;
    if (!(skip & Component::kLateBit)) insert(lateList_), c->listed_ |= Component::kLateBit;
}

// -------------------------------------------------------------------------------- objects

void Engine::ComponentAttached(Component* c) {
    // The sequence number breaks ties between components of equal execution order.
    c->sequence_ = ++nextSequence_;
    c->executionOrder_ = ExecutionOrder(c->TypeName());
    GameObject* g = c->gameObject();
    // Objects that are not live, prototypes among them, get no callbacks.
    if (g->live_ && g->activeInHierarchy()) ActivateComponent(c);
}

// Takes a component through Awake, once in its life, and OnEnable, then queues its Start. Start
// itself is left to RunPendingStarts.
void Engine::ActivateComponent(Component* c) {
    GameObject* g = c->gameObject();
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    // Asked after Awake, which may have switched its own object off. State 2 means that the object
    // is already being torn down.
    if (!g->activeInHierarchy() || g->destroyRequested_ == 2) return;
    if (!c->enabledState_) {
        c->enabledState_ = true;
        c->OnEnable();
    }
    // OnEnable may have disabled the component again, hence the last condition.
    if (!c->started_ && !c->startQueued_ && c->enabledState_) {
        c->startQueued_ = true;
        pendingStarts_.push_back(c);
    }
}

void Engine::DeactivateComponent(Component* c) {
    // Pairs each OnDisable with an earlier OnEnable. The flag is cleared before the callback, so a
    // nested call does nothing.
    if (!c->enabledState_) return;
    c->enabledState_ = false;
    c->OnDisable();
}

void Engine::OnHierarchyActiveChanged(GameObject* root, bool nowActive) {
    // The subtree is gathered before a callback runs, as callbacks may change the hierarchy.
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* g : subtree) {
        if (!g->live_) continue;
        for (const auto& c : g->components_) {
            if (nowActive) {
                // A descendant that is switched off itself, or lies below one that is, stays
                // inactive although the root came on.
                if (g->activeInHierarchy()) ActivateComponent(c.get());
            } else {
                DeactivateComponent(c.get());
            }
        }
    }
}

// Depth first, with a parent ahead of its children.
void Engine::CollectSubtree(GameObject* g, std::vector<GameObject*>& out) {
    out.push_back(g);
    for (Transform* ch : g->transform().children()) CollectSubtree(ch->gameObject(), out);
}

void Engine::ParentChanged(GameObject* g, bool wasRoot) {
    // Objects still being built are left out: RegisterLive enters them in roots_ later, and doing
    // it here too would list them twice.
    if (!g->live_) return;
    const bool isRoot = g->transform().parent() == nullptr;
    if (wasRoot && !isRoot) roots_.erase(std::remove(roots_.begin(), roots_.end(), g), roots_.end());
    if (!wasRoot && isRoot) roots_.push_back(g);
}

// Call it once the parent is set, because the parent decides whether the object is a root.
void Engine::RegisterLive(GameObject* g) {
    g->live_ = true;
    ++liveCount_;
    if (g->transform().parent() == nullptr) roots_.push_back(g);
}

GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(this, std::move(name), false);
    GameObject* g = obj.get();
    // Read before the push, so the size is the index the object is about to get.
    objectIndex_[g] = objects_.size();
    objects_.push_back(std::move(obj));
    if (parent != nullptr) g->transform().SetParent(parent, false);
    RegisterLive(g);
    return g;
}

// Without RegisterLive the object is not live: it stays out of roots_, its components are not
// woken, and Destroy ignores it.
GameObject* Engine::CreatePrototypeObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(this, std::move(name), true);
    GameObject* g = obj.get();
    objectIndex_[g] = objects_.size();
    objects_.push_back(std::move(obj));
    if (parent != nullptr) g->transform().SetParent(parent, false);
    return g;
}

GameObject* Engine::CloneTree(GameObject* source, Transform* parent, bool prototype,
                              std::vector<GameObject*>* created) {
    return CloneTrees({source}, parent, prototype, created).front();
}

// Copies the roots in one go, so that references from one tree to another lead to the copies, and
// wakes them together.
std::vector<GameObject*> Engine::InstantiateGroup(const std::vector<GameObject*>& prototypeRoots) {
    if (prototypeRoots.empty()) return {};
    std::vector<GameObject*> created;
    std::vector<GameObject*> roots = CloneTrees(prototypeRoots, nullptr, false, &created);
    for (GameObject* g : created) RegisterLive(g);
    Awaken(created);
    return roots;
}

// Works in two rounds, copying first and remapping afterwards, because a field may refer to an
// object that is copied later. Nothing is registered or woken here; that is left to the caller.
std::vector<GameObject*> Engine::CloneTrees(const std::vector<GameObject*>& sources, Transform* parent,
                                            bool prototype, std::vector<GameObject*>* created) {
    std::unordered_map<const GameObject*, GameObject*> objectMap;
    std::unordered_map<const Component*, Component*> componentMap;
    std::vector<GameObject*> made;

    struct Cloner {
        Engine& e;
        bool prototype;
        std::unordered_map<const GameObject*, GameObject*>& om;
        std::unordered_map<const Component*, Component*>& cm;
        std::vector<GameObject*>& made;
        GameObject* Copy(GameObject* src, Transform* parent) {
            auto obj = std::make_unique<GameObject>(&e, src->name, prototype);
            GameObject* g = obj.get();
            e.objectIndex_[g] = e.objects_.size();
            e.objects_.push_back(std::move(obj));
            // Written directly to the member, so copying an inactive object sets off no callbacks.
            g->activeSelf_ = src->activeSelf_;
            Transform& t = g->transform();
            if (parent != nullptr) t.SetParent(parent, false);
            // The local pose is set after the parent, so the copy has the source's values whatever
            // SetParent did to them.
            t.SetLocalPosition(src->transform().localPosition());
            t.SetLocalRotation(src->transform().localRotation());
            t.SetLocalScale(src->transform().localScale());
            om[src] = g;
            made.push_back(g);
            for (const auto& c : src->components_) {
                std::unique_ptr<Component> copy = c->Clone();
                Component* raw = copy.get();
                // Set by hand instead of through ComponentAttached, which could wake the component
                // before its references are remapped.
                raw->owner_ = g;
                g->Keep(std::move(copy));
                cm[c.get()] = raw;
            }
            for (Transform* ch : src->transform().children()) Copy(ch->gameObject(), &t);
            return g;
        }
    } cloner{*this, prototype, objectMap, componentMap, made};

    std::vector<GameObject*> roots;
    for (GameObject* source : sources) roots.push_back(cloner.Copy(source, parent));
    RemapVisitor remap(objectMap, componentMap);
    for (GameObject* g : made)
        for (const auto& c : g->components_) c->Fields(remap);
    if (created != nullptr) *created = made;
    return roots;
}

GameObject* Engine::Instantiate(const Template& tpl, Transform* parent) {
    std::vector<GameObject*> created;
    GameObject* root = CloneTree(tpl.root(), parent, false, &created);
    for (GameObject* g : created) RegisterLive(g);
    Awaken(created);
    return root;
}

GameObject* Engine::Instantiate(const Template& tpl, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    std::vector<GameObject*> created;
    GameObject* root = CloneTree(tpl.root(), parent, false, &created);
    // The pose is in place before Awaken, so Awake and OnEnable already see the final position.
    root->transform().SetPositionAndRotation(position, rotation);
    for (GameObject* g : created) RegisterLive(g);
    Awaken(created);
    return root;
}

// Numbers the components in copying order and wakes them by execution order. They are collected
// first, so an Awake that adds components does not disturb the loop.
void Engine::Awaken(const std::vector<GameObject*>& created) {
    std::vector<Component*> all;
    for (GameObject* g : created)
        for (const auto& c : g->components_) {
            c->sequence_ = ++nextSequence_;
            c->executionOrder_ = ExecutionOrder(c->TypeName());
            all.push_back(c.get());
        }
    // The list is already in creation order and the sort is stable, so comparing the execution
    // order is enough.
    std::stable_sort(all.begin(), all.end(), [](const Component* a, const Component* b) {
        return a->executionOrder_ < b->executionOrder_;
    });
    // Checked for each component in turn, since an earlier Awake may have switched off or
    // destroyed a later object.
    for (Component* c : all)
        if (c->gameObject()->activeInHierarchy() && c->gameObject()->destroyRequested_ == 0)
            ActivateComponent(c);
}

// Marks the object with 1, for queued, and leaves it working until the flush. Null, prototypes,
// objects that are not live and repeated requests are ignored.
void Engine::Destroy(GameObject* obj) {
    if (obj == nullptr || obj->prototype_ || obj->destroyRequested_ != 0 || !obj->live_) return;
    obj->destroyRequested_ = 1;
    destroyQueue_.push_back(obj);
}

// Takes the queued objects down with their subtrees. OnDisable and OnDestroy may queue more, so it
// repeats until the queue stays empty.
void Engine::FlushDestroyed() {
    while (!destroyQueue_.empty()) {
        std::vector<GameObject*> queued;
        queued.swap(destroyQueue_);
        std::vector<GameObject*> batch;
        for (GameObject* g : queued) {
            // State 2 marks an object already in a batch. If a parent and then its child were
            // queued, the parent's subtree has brought the child in, and it is skipped here.
            if (g->destroyRequested_ == 2) continue;
            std::vector<GameObject*> sub;
            CollectSubtree(g, sub);
            for (GameObject* s : sub) {
                if (s->destroyRequested_ == 2) continue;
                s->destroyRequested_ = 2;
                batch.push_back(s);
            }
        }
        // The whole batch gets OnDisable before the first OnDestroy, and nothing is freed yet, so
        // callbacks can still reach other objects of the batch.
        for (GameObject* g : batch)
            for (const auto& c : g->components_) DeactivateComponent(c.get());
        for (GameObject* g : batch)
            for (const auto& c : g->components_)
                if (c->awoken_) c->OnDestroy();

        std::unordered_set<const Component*> dead;
        for (GameObject* g : batch)
            for (const auto& c : g->components_) dead.insert(c.get());
        // The lists hold raw pointers, so the dead components must be out of them before the
        // objects are freed.
        auto prune = [&](std::vector<Component*>& list) {
            list.erase(
                std::remove_if(list.begin(), list.end(), [&](Component* c) { return dead.count(c) > 0; }),
                list.end());
        };
        prune(fixedList_);
        prune(updateList_);
        prune(lateList_);
        prune(pendingStarts_);

        std::unordered_set<const GameObject*> inBatch(batch.begin(), batch.end());
        for (GameObject* g : batch) {
            Transform* p = g->transform().parent();
            // Only the tops of the dead subtrees are detached, so that a surviving parent keeps no
            // child that is about to be freed.
            if (p != nullptr && inBatch.count(p->gameObject()) == 0) g->transform().SetParent(nullptr, false);
        }
        roots_.erase(
            std::remove_if(roots_.begin(), roots_.end(), [&](GameObject* g) { return inBatch.count(g) > 0; }),
            roots_.end());
        // The handles of the whole batch are released before the first object is freed, so no
        // destructor finds a handle to a dead one still valid.
        for (GameObject* g : batch) {
            ObjectSlots::Release(g->handle_);  // refs read as none from here on
            g->live_ = false;
            --liveCount_;
        }
        for (GameObject* g : batch) {
            auto it = objectIndex_.find(g);
            const size_t idx = it->second;
            objectIndex_.erase(it);
            // The last object fills the gap and its index is corrected, so nothing else moves.
            // Removing index 2 of 5 puts the object from index 4 there; if the last one itself
            // goes, the pop is enough.
            if (idx != objects_.size() - 1) {
                objects_[idx] = std::move(objects_.back());
                objectIndex_[objects_[idx].get()] = idx;
            }
            objects_.pop_back();
        }
    }
    // Calls and sequences of objects that are gone are dropped.
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return !ObjectSlots::Alive(e.owner); }),
                   invokes_.end());
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const SequenceEntry& e) { return !ObjectSlots::Alive(e.owner); }),
                     sequences_.end());
}

// Prototypes are not in roots_ and so survive, which keeps templates usable from one scene to the
// next.
void Engine::DestroyAllNow() {
    const std::vector<GameObject*> roots = roots_;
    for (GameObject* r : roots) Destroy(r);
    FlushDestroyed();
}

// Gives a new number on each call; the counter is atomic, so two threads cannot get the same one.
size_t Engine::NextSceneSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Engine::AddScenePass(Phase phase, int order, std::function<void()> run) {
    // One added while the list is being walked joins it once the walk is over.
    if (callingPasses_) {
        addedPasses_.push_back(std::make_unique<Pass>(Pass{phase, order, std::move(run)}));
        return;
    }
    InsertPass(std::make_unique<Pass>(Pass{phase, order, std::move(run)}));
}

void Engine::InsertPass(std::unique_ptr<Pass> pass) {
    const std::pair<Phase, int> key{pass->phase, pass->order};
    // Goes behind passes of the same phase and order, so equal ones run in the order they were
    // added.
    auto at = std::upper_bound(scenePasses_.begin(), scenePasses_.end(), key,
                               [](const std::pair<Phase, int>& key, const std::unique_ptr<Pass>& p) {
                                   return key < std::make_pair(p->phase, p->order);
                               });
    scenePasses_.insert(at, std::move(pass));
}

void Engine::DropSceneOwned() {
    // The passes run over the scene's state: they go first, and again after any a destructor
    // added.
    scenePasses_.clear();
    // Last made, first dropped; a destructor that asks for scene state gets a fresh one, which
    // the loop then drops as well.
    while (!sceneOwned_.empty()) {
        // Taken out of the vector before it is destroyed, so a destructor that adds scene state
        // does not change the vector in the middle of a removal.
        std::shared_ptr<void> last = std::move(sceneOwned_.back());
        sceneOwned_.pop_back();
        last.reset();
    }
    scenePasses_.clear();
    addedPasses_.clear();
}

// ------------------------------------------------------------------------------ templates

Template& Engine::AddTemplate(const std::string& name, GameObject* prototypeRoot) {
    auto t = std::make_unique<Template>(name, prototypeRoot);
    Template& ref = *t;
    // A second template of the same name replaces and frees the first, so pointers to the old one
    // end here.
    templates_[name] = std::move(t);
    return ref;
}

const Template* Engine::FindTemplate(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

// Read when a component is attached or woken, so it has to be set before that; existing components
// keep their order.
void Engine::SetExecutionOrder(std::string_view typeName, int order) {
    executionOrders_[std::string(typeName)] = order;
}

int Engine::ExecutionOrder(std::string_view typeName) const {
    auto it = executionOrders_.find(typeName);
    return it == executionOrders_.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- delayed calls, sequences

void Engine::Invoke(Component* target, std::string_view operation, float delay) {
    if (target == nullptr) return;
    // Stores the owner's handle beside the raw pointer, so RunInvokes can tell whether the target
    // still exists before touching it. A negative delay counts as 0.
    invokes_.push_back({target->gameObject()->handle(), target, std::string(operation),
                        static_cast<double>(time_.time) + std::max(0.0f, delay), ++invokeOrder_});
}

void Engine::RunInvokes() {
    if (invokes_.empty()) return;
    const double now = time_.time;
    std::vector<InvokeEntry> due;
    // The due calls are moved out before one of them runs, so an operation may call Invoke freely;
    // its new call waits for a later frame, even with a delay of 0.
    auto split = std::stable_partition(invokes_.begin(), invokes_.end(),
                                       [now](const InvokeEntry& e) { return e.due > now + 1e-6; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(invokes_.end()));
    invokes_.erase(split, invokes_.end());
    // By due time, and calls due together in the order they were made.
    std::sort(due.begin(), due.end(), [](const InvokeEntry& a, const InvokeEntry& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (const InvokeEntry& e : due) {
        if (!ObjectSlots::Alive(e.owner)) continue;  // the object is gone: dropped
        if (!e.target->CallOperation(e.operation))
            Log("delayed call: " + std::string(e.target->TypeName()) + " has no operation \"" + e.operation +
                "\"");
    }
}

void Engine::StartSequence(Component* target, std::string_view name) {
    if (target == nullptr) return;
    std::function<bool()> step = target->MakeSequence(name);
    if (!step) {
        Log("sequence: " + std::string(target->TypeName()) + " has no sequence \"" + std::string(name) +
            "\"");
        return;
    }
    // The first step runs at once; later steps once per frame.
    if (step()) sequences_.push_back({target->gameObject()->handle(), std::move(step)});
}

void Engine::RunSequences() {
    // Sequences started during the loop lie beyond n. They have already had their first step and
    // go on in the next frame.
    const size_t n = sequences_.size();
    std::vector<size_t> finished;
    for (size_t i = 0; i < n; ++i) {
        if (!ObjectSlots::Alive(sequences_[i].owner)) {
            finished.push_back(i);
            continue;
        }
        // Starting another sequence may move the vector's storage, and with it the function being
        // run, so a copy is called.
        auto step = sequences_[i].step;  // the step may start another sequence
        if (!step()) finished.push_back(i);
    }
    // Erases from the back, so the smaller indices still to come stay right.
    for (auto it = finished.rbegin(); it != finished.rend(); ++it)
        sequences_.erase(sequences_.begin() + static_cast<std::ptrdiff_t>(*it));
}

// --------------------------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    scenes_[name] = std::move(builder);
}

// Checks the name at once but only notes the request, which Frame carries out at its end. A later
// request in the same frame replaces an earlier one.
bool Engine::LoadScene(const std::string& name) {
    if (scenes_.count(name) == 0) {
        Log("scene \"" + name + "\" does not exist");
        return false;
    }
    requestedScene_ = name;
    return true;
}

bool Engine::LoadSceneNow(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        Log("scene \"" + name + "\" does not exist");
        return false;
    }
    // The old objects go first, while the scene state their callbacks may use still exists, and
    // then that state. The count and the name are updated before the builder runs, so it already
    // sees the new scene as active.
    DestroyAllNow();
    DropSceneOwned();
    ++sceneLoads_;
    activeScene_ = name;
    it->second(*this);
    return true;
}

}  // namespace coil
