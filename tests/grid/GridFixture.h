#pragma once
// A headless engine whose match has a 9 x 9 grid, and helpers to make grid elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grid/GridElement.h"
#include "match/Grid.h"
#include "match/Match.h"
#include "platform/core/Engine.h"

namespace coil {

class GridFixture : public ::testing::Test {
  protected:
    GridFixture() {
        engine.log = [this](const std::string& line) { logLines.push_back(line); };
        grid().SetUp(Vec3(1.0f));  // 9 x 9 cells, x and z in [-4, 5)
    }
    ~GridFixture() override { engine.DestroyAllNow(); }

    CellGrid& grid() { return Match::Of(engine).grid; }
    // What the grid's set-up says, into logLines.
    CellGrid::LogLine Log() {
        return [this](const std::string& line) { logLines.push_back(line); };
    }

    // An element whose object and filed position are both at `pos`; not filed yet.
    GridElement& Element(const Vec3& pos, bool food = false, const std::string& name = "part") {
        GameObject* g = engine.CreateGameObject(name);
        g->transform().SetPosition(pos);
        auto* e = g->AddComponent<GridElement>();
        e->worldPosition = pos;
        e->food = food;
        return *e;
    }
    GridElement& Filed(const Vec3& pos, bool food = false, const std::string& name = "part") {
        GridElement& e = Element(pos, food, name);
        grid().Add(e);
        return e;
    }
    // Centre of cell (cx, cz) of the 9 x 9 grid.
    static Vec3 CellCentre(int cx, int cz) {
        return {static_cast<float>(cx) - 3.5f, 0.0f, static_cast<float>(cz) - 3.5f};
    }

    std::vector<GridElement*> List(int cx, int cz) {
        const CellGrid::Entries e = grid().CellList(cx, cz);
        return {e.begin(), e.end()};
    }
    bool Logged(const std::string& line) const {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }

    Engine engine;
    std::vector<std::string> logLines;
};

}  // namespace coil
