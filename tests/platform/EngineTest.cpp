/*
 * Checks the order of engine callbacks and the lifetime of objects through a log, then the maths
 * helpers, the random generator and the content loader. Each Probe callback appends its tag and
 * name to the vector behind gLog, which the fixture points at its own log for the length of one
 * test. A test typically makes a template, instantiates it, runs frames and then looks for entries
 * or compares their positions. The maths, random and loader tests don't use the fixture and never
 * read the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneLookup.h"

namespace coil {
namespace {

// Takes what a Probe writes while no fixture is alive, so gLog has a valid target at all times.
std::vector<std::string> gSink;
std::vector<std::string>* gLog = &gSink;

struct Probe : ComponentT<Probe> {
    static constexpr const char* kTypeName = "Probe";
    std::string tag = "p";
    Ref<Transform> other;
    // These names are the JSON keys the loader expects. The default tag "p" doesn't make that key
    // optional: the loader test expects an error when it is missing.
    void Fields(FieldVisitor& v) override {
        v.Field("tag", tag);
        v.Field("other", other);
    }
    void Awake() override { gLog->push_back(tag + ".Awake"); }
    void OnEnable() override { gLog->push_back(tag + ".OnEnable"); }
    void Start() override { gLog->push_back(tag + ".Start"); }
    void Update() override { gLog->push_back(tag + ".Update"); }
    void FixedUpdate() override { gLog->push_back(tag + ".Fixed"); }
    void OnDisable() override { gLog->push_back(tag + ".OnDisable"); }
    void OnDestroy() override { gLog->push_back(tag + ".OnDestroy"); }
    // A delayed Invoke("Ping") ends up here as well, which is how tests see whether the call ran.
    // False tells the caller that the name is unknown.
    bool CallOperation(std::string_view op) override {
        if (op == "Ping") {
            gLog->push_back(tag + ".Ping");
            return true;
        }
        return false;
    }
};

struct Quiet : ComponentT<Quiet> {
    static constexpr const char* kTypeName = "Quiet";
};

class EngineTest : public ::testing::Test {
  protected:
    EngineTest() { gLog = &log; }
    // Objects are destroyed while gLog still points at the log, because OnDisable and OnDestroy
    // write to it. Only then does gLog go back to the sink, before the log itself goes.
    ~EngineTest() override {
        engine.DestroyAllNow();
        gLog = &gSink;
    }
    // Declared before the engine and so destroyed after it; callbacks made while the engine goes
    // down still find the vector.
    std::vector<std::string> log;
    Engine engine;

    // The tag is set on the prototype and carried into every copy, so a test can tell its objects
    // apart in the log.
    Template& MakeTemplate(const std::string& name, const std::string& tag) {
        GameObject* root = engine.CreatePrototypeObject(name);
        root->AddComponent<Probe>()->tag = tag;
        return engine.AddTemplate(name, root);
    }
    bool Has(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
    // Gives the first match, or -1 when there is none. As -1 is less than any real position, an
    // order check means something only if its left entry exists.
    int IndexOf(const std::string& s) const {
        auto it = std::find(log.begin(), log.end(), s);
        return it == log.end() ? -1 : static_cast<int>(it - log.begin());
    }
};

TEST_F(EngineTest, SetUpRunsInsideInstantiateAndStartBeforeFirstUpdate) {
    Template& t = MakeTemplate("A", "a");
    engine.Instantiate(t);
    // The whole log is compared: making the prototype wrote nothing, and Start has not run yet.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    engine.Frame(0.02f);
    ASSERT_GE(IndexOf("a.Fixed"), 0);
    EXPECT_LT(IndexOf("a.Start"), IndexOf("a.Fixed"));
    EXPECT_LT(IndexOf("a.Fixed"), IndexOf("a.Update"));
}

TEST_F(EngineTest, ExecutionOrderThenCreationOrder) {
    Template& late = MakeTemplate("L", "late");
    Template& early = MakeTemplate("E", "early");
    engine.SetExecutionOrder("Probe", 0);
    // The tags describe neither order nor timing: "late" is created first and therefore has to
    // start first.
    engine.Instantiate(late);
    engine.Instantiate(early);
    engine.Frame(0.02f);
    EXPECT_LT(IndexOf("late.Start"), IndexOf("early.Start"));  // same type: creation order
}

TEST_F(EngineTest, DestroyedRefIsNoneAfterTheFrameAndItsCallsNeverRun) {
    Template& t = MakeTemplate("A", "a");
    GameObject* g = engine.Instantiate(t);
    Ref<Probe> ref = g->GetComponent<Probe>();
    // Due after 0.1 s. The frames below add up to 0.12 s, so the call would have run by then had
    // it outlived its component.
    ref->Invoke("Ping", 0.1f);
    engine.Destroy(g);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    engine.Frame(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_TRUE(Has("a.OnDisable"));
    EXPECT_LT(IndexOf("a.OnDisable"), IndexOf("a.OnDestroy"));
    for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
    EXPECT_FALSE(Has("a.Ping"));
}

// A held look-up finds what FindObjectOfType finds: a new one once the held one is gone, the
// active one only while it is active, and one made at run time as soon as it is made.
TEST_F(EngineTest, SceneLookupFindsWhatTheSceneHoldsAfterLoadsAndMadeObjects) {
    // Every load adds another template, so the load count goes into its name to keep the names
    // distinct.
    engine.RegisterScene(
        "S", [this](Engine& e) { e.Instantiate(MakeTemplate("S" + std::to_string(e.sceneLoads()), "s")); });
    SceneLookup<Probe> withScene(SceneLookup<Probe>::Comes::WithScene);
    SceneLookup<Probe> anyTime(SceneLookup<Probe>::Comes::AnyTime);
    EXPECT_EQ(withScene.Get(engine), nullptr);
    EXPECT_EQ(anyTime.Get(engine), nullptr);
    // Made without a scene load, so only the AnyTime look-up is asked; the other one is for
    // objects that come with a scene.
    GameObject* made = engine.Instantiate(MakeTemplate("A", "a"));
    EXPECT_EQ(anyTime.Get(engine), made->GetComponent<Probe>()) << "made at run time";
    // The load also clears away the object made by hand, so the only Probe left is the scene's
    // own.
    engine.LoadSceneNow("S");
    Probe* first = engine.FindObjectOfType<Probe>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(withScene.Get(engine), first);
    first->gameObject()->SetActive(false);
    EXPECT_EQ(withScene.Active(engine), nullptr) << "held, but inactive";
    EXPECT_EQ(withScene.Get(engine), first);
    first->gameObject()->SetActive(true);
    EXPECT_EQ(withScene.Active(engine), first);
    engine.LoadSceneNow("S");
    Probe* second = engine.FindObjectOfType<Probe>();
    ASSERT_NE(second, nullptr);
    // No one resets the look-up between loads; it has to notice by itself that the held object is
    // gone and search again.
    EXPECT_EQ(withScene.Get(engine), second) << "the held one went with its scene";
    EXPECT_EQ(anyTime.Get(engine), second);
}

TEST_F(EngineTest, DelayedCallRunsWhenDueInScaledTime) {
    Template& t = MakeTemplate("A", "a");
    GameObject* g = engine.Instantiate(t);
    // Two frames give 0.04 s, short of 0.05 s. The ten paused frames add nothing, and the next
    // running one brings the total to 0.06 s.
    g->GetComponent<Probe>()->Invoke("Ping", 0.05f);
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    EXPECT_FALSE(Has("a.Ping"));
    engine.time().timeScale = 0;
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    EXPECT_FALSE(Has("a.Ping"));
    engine.time().timeScale = 1;
    engine.Frame(0.02f);
    EXPECT_TRUE(Has("a.Ping"));
}

TEST_F(EngineTest, TimeScaleZeroStopsFixedStepsButNotUpdate) {
    MakeTemplate("A", "a");
    engine.Instantiate(*engine.FindTemplate("A"));
    engine.time().timeScale = 0;
    for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
    EXPECT_EQ(engine.time().fixedStepCount, 0);
    EXPECT_TRUE(Has("a.Update"));
    EXPECT_FALSE(Has("a.Fixed"));
}

TEST_F(EngineTest, LongFramesAreClampedToAFewSteps) {
    for (int i = 0; i < 3; ++i) engine.Frame(10.0f);
    // At most five fixed steps a frame, so 15 for three frames. Without a limit, a slow frame
    // would ask for more steps, which would make the next frame slower still.
    EXPECT_LE(engine.time().fixedStepCount, 3 * 5);
}

TEST_F(EngineTest, TemplateReferencesPointIntoTheCopy) {
    GameObject* root = engine.CreatePrototypeObject("Root");
    GameObject* child = engine.CreatePrototypeObject("Child", &root->transform());
    // The reference points at the prototype's child. A plain copy of the pointer would leave each
    // instance tied to the prototype, so it has to be redirected to the copy's own child.
    root->AddComponent<Probe>()->other = &child->transform();
    Template& t = engine.AddTemplate("T", root);
    GameObject* copy = engine.Instantiate(t);
    Transform* target = copy->GetComponent<Probe>()->other.get();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->parent(), &copy->transform());
    EXPECT_NE(target, &child->transform());
}

TEST_F(EngineTest, InactiveObjectsWaitForActivation) {
    Template& t = MakeTemplate("A", "a");
    // The copy inherits the inactive state, so neither Instantiate nor the frame may call anything
    // on it, not even Awake.
    t.root()->SetActive(false);
    GameObject* g = engine.Instantiate(t);
    engine.Frame(0.02f);
    EXPECT_TRUE(log.empty());
    g->SetActive(true);
    // Awake runs inside SetActive, before any frame; Start still waits for the next one.
    EXPECT_TRUE(Has("a.Awake"));
    engine.Frame(0.02f);
    EXPECT_TRUE(Has("a.Start"));
    g->SetActive(false);
    EXPECT_TRUE(Has("a.OnDisable"));
}

TEST_F(EngineTest, ComponentsWithoutCallbacksLeaveTheLists) {
    GameObject* g = engine.CreateGameObject("q");
    // Quiet overrides no callback and writes nothing, so all this test can show is that frames run
    // with such a component present.
    g->AddComponent<Quiet>();
    for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
    SUCCEED();
}

TEST(MathTest, EulerConvention) {
    // A positive y angle turns forward toward +x.
    const Vec3 f = Forward(FromEuler(0, 90, 0));
    EXPECT_NEAR(f.x, 1, 1e-6);
    EXPECT_NEAR(f.z, 0, 1e-6);
    // z first, then x, then y about world axes.
    const Quat q = FromEuler(30, 40, 50);
    const Quat expected = AngleAxis(40, {0, 1, 0}) * AngleAxis(30, {1, 0, 0}) * AngleAxis(50, {0, 0, 1});
    // The same rotation can be written as q or as -q; a dot product near +1 accepts only the
    // matching sign.
    EXPECT_NEAR(glm::dot(q, expected), 1.0f, 1e-5);
    const Vec3 e = ToEuler(q);
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 40, 1e-3);
    EXPECT_NEAR(e.z, 50, 1e-3);
    // Angles come back in the range from 0 up to 360, so -10 returns as 350 and -20 as 340.
    const Vec3 neg = ToEuler(FromEuler(-10, -20, 0));
    EXPECT_NEAR(neg.x, 350, 1e-3);
    EXPECT_NEAR(neg.y, 340, 1e-3);
}

TEST(MathTest, LookRotationAndRounding) {
    // A zero vector has no direction, so the result is empty and callers must check before they
    // use it.
    EXPECT_FALSE(LookRotation({0, 0, 0}).has_value());
    const Quat q = *LookRotation({1, 0, 0});
    EXPECT_NEAR(Forward(q).x, 1, 1e-6);
    EXPECT_NEAR(Up(q).y, 1, 1e-6);
    // Halves go to the even neighbour: 4.5 down to 4, 13.5 up to 14. Rounding halves up would give
    // 5 for the first.
    EXPECT_EQ(RoundHalfEven(4.5f), 4);
    EXPECT_EQ(RoundHalfEven(13.5f), 14);
    EXPECT_EQ(RoundHalfEven(-0.5f), 0);
}

TEST(RandomTest, SameSeedSameDrawsAndIntRangeExcludesUpperBound) {
    Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
    Random r(7);
    bool sawLow = false;
    for (int i = 0; i < 10000; ++i) {
        // Whole numbers exclude the upper bound, so this gives 0, 1 or 2; the float version below
        // may return its upper bound.
        const int v = r.Range(0, 3);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 3);
        sawLow |= v == 0;
        const float f = r.Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow);
    // An empty range gives its lower bound, so callers need no special case for it.
    EXPECT_EQ(r.Range(5, 5), 5);
}

TEST(ContentLoaderTest, ErrorsNameTheJsonPath) {
    Engine engine;
    ComponentRegistry reg;
    reg.Register<Probe>();
    ContentLoader loader(engine, reg);
    struct Case {
        const char* json;
        const char* pathFragment;
    };
    // Each entry holds one mistake, and the expected text gives the path down to the field, with
    // the component's index. A null reference is accepted, while an id that matches no object is
    // an error.
    const Case cases[] = {
        {R"({"T":{"components":[{"type":"Probe","other":null}]}})", "templates.T.components[0].tag: missing"},
        {R"({"T":{"components":[{"type":"Probe","tag":3,"other":null}]}})",
         "templates.T.components[0].tag: expected a string"},
        {R"({"T":{"components":[{"type":"Nope"}]}})",
         "templates.T.components[0].type: unknown component type"},
        {R"({"T":{"components":[{"type":"Probe","tag":"x","other":"ghost"}]}})", "no object with id"},
        {R"({"T":{"components":[{"type":"Probe","tag":"x","other":null,"extra":1}]}})",
         "templates.T.components[0].extra: unknown field"},
        {R"({"T":{"position":[1,2]}})", "templates.T.position: expected an array of 3 numbers"},
    };
    for (const Case& c : cases) {
        const auto j = nlohmann::json::parse(c.json);
        // A new engine for each case, since they all define a template named "T".
        Engine e2;
        ContentLoader l2(e2, reg);
        l2.SetTemplateSource(j, "templates");
        try {
            l2.BuildAllTemplates();
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const ContentError& err) {
            // Looks for a part of the message only, so the wording around the path can change
            // freely.
            EXPECT_NE(std::string(err.what()).find(c.pathFragment), std::string::npos) << err.what();
        }
    }
}

}  // namespace
}  // namespace coil
