// Passes run once a frame among the components by execution order; a batch holds exactly the
// started, enabled members of its type.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/ComponentBatch.h"
#include "platform/core/Engine.h"

namespace coil {
// Named, so that a unity build merging this file with others keeps its helpers apart.
namespace scene_pass_test {
namespace {

std::vector<std::string> gLog;

struct Early : ComponentT<Early> {
    static constexpr const char* kTypeName = "Early";
    void Update() override { gLog.push_back("early.Update"); }
    void LateUpdate() override { gLog.push_back("early.Late"); }
};

struct Late : ComponentT<Late> {
    static constexpr const char* kTypeName = "Late";
    void Update() override { gLog.push_back("late.Update"); }
    void LateUpdate() override { gLog.push_back("late.Late"); }
};

// Joins its batch the way the game's batched components do.
struct Member : ComponentT<Member> {
    static constexpr const char* kTypeName = "Member";
    BatchSlot batchSlot;
    int passes = 0;
    void Start() override { ComponentBatch<Member>::Of(engine()).Join(*this); }
    void OnEnable() override {
        if (isStarted()) ComponentBatch<Member>::Of(engine()).Join(*this);
    }
    void OnDisable() override { ComponentBatch<Member>::LeaveAny(engine(), *this); }
    static void AddPasses(Engine& engine, ComponentBatch<Member>& batch) {
        engine.AddScenePass(Engine::Phase::Update, 0, [&batch] {
            for (Member* m : batch.members()) ++m->passes;
        });
    }
};

TEST(ScenePass, RunsOnceAFrameAfterTheComponentsOfItsOrderInItsPhase) {
    gLog.clear();
    Engine engine;
    engine.SetExecutionOrder("Early", -5);
    engine.SetExecutionOrder("Late", 5);
    GameObject* g = engine.CreateGameObject("g");
    g->AddComponent<Late>();
    g->AddComponent<Early>();
    auto log = [](std::string line) { return [line] { gLog.push_back(line); }; };
    // Added out of order: each phase's passes still run by order, ties as added.
    engine.AddScenePass(Engine::Phase::Late, 0, log("late pass 0"));
    engine.AddScenePass(Engine::Phase::Update, 5, log("update pass 5"));
    engine.AddScenePass(Engine::Phase::Update, 0, log("update pass 0a"));
    engine.AddScenePass(Engine::Phase::Update, 0, log("update pass 0b"));
    engine.AddScenePass(Engine::Phase::Update, 9, log("update pass 9"));
    engine.Frame(0.02f);
    const std::vector<std::string> expected = {
        "early.Update",  "update pass 0a", "update pass 0b", "late.Update", "update pass 5",
        "update pass 9", "early.Late",     "late pass 0",    "late.Late",
    };
    EXPECT_EQ(gLog, expected);
}

TEST(ScenePass, OneAddedWhileAPassRunsStartsNextFrameAndTheSceneTakesThemAll) {
    gLog.clear();
    Engine engine;
    engine.RegisterScene("s", [](Engine&) {});
    bool added = false;
    engine.AddScenePass(Engine::Phase::Update, 0, [&] {
        gLog.push_back("first");
        if (added) return;
        added = true;
        engine.AddScenePass(Engine::Phase::Update, -1, [] { gLog.push_back("added"); });
    });
    engine.Frame(0.02f);
    EXPECT_EQ(gLog, std::vector<std::string>{"first"});
    engine.Frame(0.02f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"first", "added", "first"}));
    gLog.clear();
    engine.LoadSceneNow("s");
    engine.Frame(0.02f);
    EXPECT_TRUE(gLog.empty());
}

TEST(ComponentBatch, HoldsTheStartedEnabledMembersThroughDisablingAndDestruction) {
    Engine engine;
    engine.RegisterScene("s", [](Engine&) {});
    std::vector<Member*> members;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 4; ++i) {
        objects.push_back(engine.CreateGameObject("m" + std::to_string(i)));
        members.push_back(objects.back()->AddComponent<Member>());
    }
    auto held = [&] {
        std::vector<Member*> m = ComponentBatch<Member>::Of(engine).members();
        std::sort(m.begin(), m.end());
        return m;
    };
    auto sorted = [](std::vector<Member*> m) {
        std::sort(m.begin(), m.end());
        return m;
    };
    EXPECT_TRUE(held().empty());  // not started yet
    engine.Frame(0.02f);
    EXPECT_EQ(held(), sorted(members));
    EXPECT_EQ(members[0]->passes, 1);

    objects[1]->SetActive(false);  // the last member moves into its place
    engine.Frame(0.02f);
    EXPECT_EQ(held(), sorted({members[0], members[2], members[3]}));
    EXPECT_EQ(members[1]->passes, 1);
    EXPECT_EQ(members[3]->passes, 2);

    objects[1]->SetActive(true);
    engine.Destroy(objects[0]);
    engine.Frame(0.02f);
    EXPECT_EQ(held(), sorted({members[1], members[2], members[3]}));
    EXPECT_EQ(members[1]->passes, 2);
    EXPECT_EQ(members[2]->passes, 3);

    // A copy of a member is a new component, outside the batch until it starts.
    Member copy(*members[2]);
    EXPECT_EQ(copy.batchSlot.index, BatchSlot::kNone);

    engine.LoadSceneNow("s");  // the old scene's members are gone with its batch
    EXPECT_TRUE(held().empty());
}

}  // namespace
}  // namespace scene_pass_test
}  // namespace coil
