#pragma once
// A headless engine with a 45 x 45 grid (cells 1 x 1, x and z in [-22, 23)), empty food and snake
// registries, a fresh name pool, and helpers for snakes, bots and food.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bots/Bot.h"
#include "bots/BotsOptimizer.h"
#include "food/Food.h"
#include "food/FoodManager.h"
#include "grid/GridElement.h"
#include "hud/LeaderBoard.h"
#include "match/Grid.h"
#include "match/Match.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "snake/AnyBodyPart.h"
#include "snake/Snake.h"

namespace glm {
inline void PrintTo(const vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace glm

namespace coil {

class BotWorld : public ::testing::Test {
  protected:
    BotWorld() {
        engine.log = [this](const std::string& line) { logLines.push_back(line); };
        Match::Of(engine).grid.SetUp(Vec3(5.0f));
    }
    ~BotWorld() override { engine.DestroyAllNow(); }

    // A motionless snake facing +z: head at the root, `segments` segments and the tail behind it
    // every 0.5 units, and a name label.
    const Template& SnakeTemplate(const std::string& name = "Snake", int segments = 3) {
        GameObject* root = engine.CreatePrototypeObject(name);
        auto* snake = root->AddComponent<Snake>();
        auto part = [&](const char* partName, Transform* parent, float z) {
            GameObject* g = engine.CreatePrototypeObject(partName, parent);
            g->transform().SetLocalPosition({0.0f, 0.0f, z});
            g->AddComponent<GridElement>();
            g->AddComponent<AnyBodyPart>();
            return g;
        };
        GameObject* head = part("Head", &root->transform(), 0.0f);
        GameObject* body = engine.CreatePrototypeObject("Body", &root->transform());
        for (int k = 0; k < segments; ++k)
            part("Segment", &body->transform(), -0.5f * static_cast<float>(k + 1));
        GameObject* tail = part("Tail", &root->transform(), -0.5f * static_cast<float>(segments + 1));
        engine.CreatePrototypeObject("Name", &root->transform())->AddComponent<Label>();
        snake->head = &head->transform();
        snake->bodyPartsGO = body;
        snake->tail = &tail->transform();
        snake->bodyPartCost = 1;
        snake->overTime = 0.1f;
        snake->scaleMultiplier = 1.0f;
        snake->eatingTweenDuration = 0.1f;
        return engine.AddTemplate(name, root);
    }

    const Template& BotTemplate(float enemySearchRadius = 1.0f) {
        GameObject* root = engine.CreatePrototypeObject("Bot");
        root->AddComponent<Bot>()->enemySearchRadius = enemySearchRadius;
        return engine.AddTemplate("Bot" + std::to_string(botTemplates_++), root);
    }

    // Created and enabled (so listed), not started: no snake yet.
    Bot* NewBot(const Template& botTpl, const Template& snakeTpl, const Vec3& pos, float yawDeg = 0.0f) {
        GameObject* g = engine.Instantiate(botTpl, pos, AngleAxis(yawDeg, {0, 1, 0}));
        Bot* bot = g->GetComponent<Bot>();
        bot->snakeTemplate = &snakeTpl;
        return bot;
    }
    // Started, with its snake's parts filed where they really are (as the first fixed step would).
    Bot* StartedBot(const Template& botTpl, const Template& snakeTpl, const Vec3& pos, float yawDeg = 0.0f) {
        Bot* bot = NewBot(botTpl, snakeTpl, pos, yawDeg);
        engine.RunPendingStarts();
        if (Snake* s = bot->snakeInstance.get()) FileWhereTheyAre(*s);
        return bot;
    }
    void FileWhereTheyAre(Snake& s) {
        for (const Ref<GridElement>& e : s.gridElements)
            Match::Of(engine).grid.Move(*e, e->transform()->position());
    }

    // A lone snake part filed at `pos`, owned by no snake.
    GridElement& EnemyPart(const Vec3& pos) {
        GameObject* g = engine.CreateGameObject("Enemy");
        g->transform().SetPosition(pos);
        g->AddComponent<AnyBodyPart>();  // before the element, whose set-up looks for it
        auto* e = g->AddComponent<GridElement>();
        e->worldPosition = pos;
        Match::Of(engine).grid.Add(*e);
        return *e;
    }

    Food& AddFood(const Vec3& pos, bool isStatic) {
        GameObject* g = engine.CreateGameObject(isStatic ? "StaticFood" : "DynamicFood");
        g->transform().SetPosition(pos);
        g->AddComponent<GridElement>()->food = true;
        auto* f = g->AddComponent<Food>();
        f->Static = isStatic;
        FoodManager::RegisterSpawnedFood(*f);
        return *f;
    }

    Engine engine;
    std::vector<std::string> logLines;

  private:
    int botTemplates_ = 0;
};

}  // namespace coil
