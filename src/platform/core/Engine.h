#pragma once
// The engine core: owns the objects of the scene, runs the frame, and hands out time,
// randomness, delayed calls, sequences and scene loading. Headless: no window or GPU.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/ScreenInsets.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"

namespace coil {

class PhysicsWorld;
class TweenSystem;
class Settings;
class IHaptics;
class TextTable;
class IAudio;

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- the frame -------------------------------------------------------------------
    // One frame; its input went in before it, from the host's step.
    void Frame(float realDeltaTime);
    // Called around each fixed step (timing, tests and the soak checks hook in here).
    std::function<void()> beforeFixedStep;
    std::function<void()> afterFixedStep;
    // What the game asks of its host (a name the host knows), read and cleared by the host.
    std::string hostRequest;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    PhysicsWorld& physics() { return *physics_; }
    TweenSystem& tweens() { return *tweens_; }

    // --- objects ---------------------------------------------------------------------
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // A copy of the template under `parent`, at the template root's local pose.
    GameObject* Instantiate(const Template& tpl, Transform* parent = nullptr);
    // A copy of the template at a world pose.
    GameObject* Instantiate(const Template& tpl, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    // Copies of several prototype roots (a scene) as one batch: references between them point
    // into the new copies, and set-up runs in execution order across the whole group.
    std::vector<GameObject*> InstantiateGroup(const std::vector<GameObject*>& prototypeRoots);
    // Takes effect at the end of the frame, with the object's children.
    void Destroy(GameObject* obj);
    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const { return liveCount_; }
    // Components made so far (in the scene and in templates): grows whenever any is made.
    uint64_t componentsMade() const { return nextSequence_; }

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : roots_)
            if (T* c = r->GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (GameObject* r : roots_) r->GetComponentsInChildren(out, includeInactive);
    }

    // --- templates -------------------------------------------------------------------
    // Prototype objects belong to templates: never updated, never part of the scene.
    GameObject* CreatePrototypeObject(std::string name, Transform* parent = nullptr);
    Template& AddTemplate(const std::string& name, GameObject* prototypeRoot);
    const Template* FindTemplate(const std::string& name) const;
    // Copies a prototype tree (used by Instantiate, and by content loading to nest templates).
    GameObject* CloneTree(GameObject* source, Transform* parent, bool prototype,
                          std::vector<GameObject*>* created = nullptr);
    std::vector<GameObject*> CloneTrees(const std::vector<GameObject*>& sources, Transform* parent,
                                        bool prototype, std::vector<GameObject*>* created);

    // --- execution order ------------------------------------------------------------
    void SetExecutionOrder(std::string_view typeName, int order);
    int ExecutionOrder(std::string_view typeName) const;

    // --- passes: one call a frame for every object of a kind ----------------------------
    // `run` is called once a frame in the update or the late phase, after the components of
    // execution order `order` and below, before those above it; passes of one order run in the
    // order they were added. Kept as long as the loaded scene's own state (see SceneOwned).
    enum class Phase : uint8_t { Update, Late };
    void AddScenePass(Phase phase, int order, std::function<void()> run);

    // --- delayed calls and sequences ------------------------------------------------
    void Invoke(Component* target, std::string_view operation, float delay);
    void StartSequence(Component* target, std::string_view name);
    size_t pendingInvokeCount() const { return invokes_.size(); }

    // --- scenes ----------------------------------------------------------------------
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    // Requests a load at the end of the frame: destroy everything, build by name.
    // False, with a message, when no scene has that name.
    bool LoadScene(const std::string& name);
    // Loads at once (start-up and tests).
    bool LoadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return activeScene_; }
    // How many scenes have been loaded: tells one scene's lifetime from the next.
    uint64_t sceneLoads() const { return sceneLoads_; }
    // Destroys every scene object now (scene unload, shutdown).
    void DestroyAllNow();

    // --- services --------------------------------------------------------------------
    Settings* settings = nullptr;
    IHaptics* haptics = nullptr;
    const TextTable* texts = nullptr;             // what the player reads; owned by the game data
    IAudio* audio = nullptr;                      // null: silence
    Vec2 screenSize{1080, 1920};                  // display resolution in pixels
    ScreenInsets safeInsets;                      // in the same pixels; UI stays inside them
    bool mirrorUi = false;                        // UI laid out mirrored left to right (left-handed)
    bool reducedMotion = false;                   // no shake or flicker, the camera eased slower
    float textScale = 1.0f;                       // UI text over its authored size (1, 1.25, 1.5)
    std::function<void(const std::string&)> log;  // one line per call
    void Log(const std::string& line) const;

    // --- state owned by the loaded scene, or by the whole game -------------------------
    // One T per scene, made (default-constructed) on first use and dropped once the scene's
    // objects are gone: when the next scene loads, and at the engine's end (DestroyAllNow
    // alone keeps it). Objects of the scene can keep a pointer to it for their lifetime.
    template <class T>
    T& SceneOwned() {
        return Held<T>(sceneOwned_);
    }
    // The scene's T if it has been made, else null.
    template <class T>
    T* FindSceneOwned() const {
        const size_t slot = SceneSlot<T>();
        return slot < sceneOwned_.size() ? static_cast<T*>(sceneOwned_[slot].get()) : nullptr;
    }
    // One T per engine, kept across scene loads (what one game remembers from match to match).
    template <class T>
    T& GameOwned() {
        return Held<T>(gameOwned_);
    }

    // Runs every Start that is due now (also used by tests that drive callbacks by hand).
    void RunPendingStarts();
    void FlushDestroyed();

  private:
    friend class GameObject;
    struct Pending;

    void Awaken(const std::vector<GameObject*>& created);
    void ActivateComponent(Component* c);    // awake (once), enable, queue start
    void DeactivateComponent(Component* c);  // disable
    void OnHierarchyActiveChanged(GameObject* root, bool nowActive);
    void ComponentAttached(Component* c);
    void List(Component* c);
    struct Pass {
        Phase phase;
        int order;
        std::function<void()> run;
    };
    void CallList(std::vector<Component*>& list, uint8_t bit, void (Component::*fn)(),
                  Phase phase = Phase::Update, bool withPasses = false);
    void InsertPass(std::unique_ptr<Pass> pass);
    void RunInvokes();
    void RunSequences();
    void RegisterLive(GameObject* g);
    friend class Transform;
    void ParentChanged(GameObject* g, bool wasRoot);
    void CollectSubtree(GameObject* g, std::vector<GameObject*>& out);

    // A process-wide number for each type ever held (an index, not state).
    static size_t NextSceneSlot();
    template <class T>
    static size_t SceneSlot() {
        static const size_t slot = NextSceneSlot();
        return slot;
    }
    template <class T>
    static T& Held(std::vector<std::shared_ptr<void>>& store) {
        const size_t slot = SceneSlot<T>();
        if (slot >= store.size()) store.resize(slot + 1);
        std::shared_ptr<void>& held = store[slot];
        if (!held) held = std::make_shared<T>();
        return *static_cast<T*>(held.get());
    }
    void DropSceneOwned();

    Time time_;
    Random random_;
    double accumulator_ = 0;
    double frameTime_ = 0;
    int maxFixedStepsPerFrame_ = 5;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<TweenSystem> tweens_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // every object, live and prototype
    std::unordered_map<GameObject*, size_t> objectIndex_;
    std::vector<GameObject*> roots_;
    size_t liveCount_ = 0;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::map<std::string, int, std::less<>> executionOrders_;
    uint64_t nextSequence_ = 0;

    std::vector<Component*> pendingStarts_;
    std::vector<Component*> fixedList_, updateList_, lateList_;
    std::vector<GameObject*> destroyQueue_;

    struct InvokeEntry {
        ObjectSlots::Handle owner;
        Component* target;
        std::string operation;
        double due;
        uint64_t order;
    };
    std::vector<InvokeEntry> invokes_;
    uint64_t invokeOrder_ = 0;
    struct SequenceEntry {
        ObjectSlots::Handle owner;
        std::function<bool()> step;
    };
    std::vector<SequenceEntry> sequences_;

    std::map<std::string, SceneBuilder> scenes_;
    std::string activeScene_;
    std::string requestedScene_;
    uint64_t sceneLoads_ = 0;
    std::vector<std::shared_ptr<void>> sceneOwned_;
    // By phase and order; boxed, as a pass may add another while it runs.
    std::vector<std::unique_ptr<Pass>> scenePasses_;
    std::vector<std::unique_ptr<Pass>> addedPasses_;
    bool callingPasses_ = false;
    std::vector<std::shared_ptr<void>> gameOwned_;
};

}  // namespace coil
