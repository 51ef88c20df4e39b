/*
 * Builds a small scene in code so input tests need no window: the constructor puts the joystick
 * under the canvas and the counter on its own object, and MakeButton adds buttons that report to
 * that counter. InputSystem is static state shared between tests, so it is reset before the scene
 * is built and after it is destroyed.
 */
#pragma once
// A headless engine with a portrait screen, a canvas, a floating joystick and a counter that
// buttons can be bound to: what the window loop's input code drives.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiRect.h"

namespace coil::test {

struct Counter : ComponentT<Counter> {
    static constexpr const char* kTypeName = "Counter";
    int taps = 0;
    int fixedSteps = 0;
    int updates = 0;
    // Other names return false and leave taps alone, so a miswired button shows up as a missing
    // tap.
    bool CallOperation(std::string_view op) override {
        if (op != "Add") return false;
        ++taps;
        return true;
    }
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { ++updates; }
};

class UiFixture : public ::testing::Test {
  protected:
    static constexpr Vec2 kScreen{720, 1280};
    static constexpr Vec2 kRest{500, 220};

    UiFixture() {
        InputSystem::Reset();
        engine.log = [](const std::string&) {};
        engine.screenSize = kScreen;
        canvasObject = engine.CreateGameObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        GameObject* s = engine.CreateGameObject("Joystick", &canvasObject->transform());
        s->transform().SetPosition({360, 220, 0});
        UiRect* zone = s->AddComponent<UiRect>();
        zone->size = {720, 440};
        // Anchored to the bottom centre, (360, 0) on this screen, which puts kRest 140 to the
        // right of it and 220 up.
        zone->anchor = {0.5f, 0.0f};
        stick = s->AddComponent<Joystick>();
        stick->radius = 100;
        stick->floating = true;
        stick->restPosition = kRest;
        counter = engine.CreateGameObject("Counter")->AddComponent<Counter>();
    }
    ~UiFixture() override {
        // Runs while engine and the other members still exist. The raw pointers below belong to
        // the engine and are not deleted here.
        engine.DestroyAllNow();
        InputSystem::Reset();
    }

    // A button on the canvas that runs Counter::Add.
    Button* MakeButton(Vec2 center, Vec2 size) {
        GameObject* g = engine.CreateGameObject("Button", &canvasObject->transform());
        g->transform().SetPosition({center.x, center.y, 0});
        g->AddComponent<UiRect>()->size = size;
        Button* b = g->AddComponent<Button>();
        b->target = counter->gameObject();
        // Both strings must match Counter exactly: its kTypeName and the name CallOperation
        // accepts.
        b->targetType = "Counter";
        b->operation = "Add";
        return b;
    }

    Engine engine;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    Joystick* stick = nullptr;
    Counter* counter = nullptr;
};

}  // namespace coil::test
