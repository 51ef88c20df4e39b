/*
 * Base class for tests that create placed objects, run whole frames on their own engine and search
 * what it logged.
 */
#pragma once
// A headless engine whose log lines are kept for the test to read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace coil {

class EngineFixture : public ::testing::Test {
  protected:
    EngineFixture() {
        engine.log = [this](const std::string& line) { logLines.push_back(line); };
    }
    // Objects are destroyed here, in the body, while logLines still exists. It is declared after
    // the engine and so dies first, yet teardown may still log through the callback.
    ~EngineFixture() override { engine.DestroyAllNow(); }

    GameObject* Make(const std::string& name, Transform* parent = nullptr, Vec3 position = Vec3(0.0f)) {
        GameObject* g = engine.CreateGameObject(name, parent);
        g->transform().SetPosition(position);
        return g;
    }
    void Frames(int n, float dt = 0.0625f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    Engine engine;
    std::vector<std::string> logLines;
};

}  // namespace coil
