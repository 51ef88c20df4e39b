// The ground's faint grid: a "grid" shape reaches the renderer as a box with line spacing, and
// the renderer draws thin lighter lines on its upward face only.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneView.h"
#include "platform/sdl/Window.h"

namespace coil {
namespace {

// Follows line spacing from a MeshRenderer's shape through BuildDrawList into the draw list, then
// checks separately what the renderer makes of it. The fixture opens a small hidden window, draws
// a single hand-built box, reads the pixels back and measures how many stand out from their
// surroundings. The window must exist before anything is drawn, so tests using it are skipped
// where there is no display.
TEST(GroundGrid, AGridShapeIsABoxWithLineSpacingAndABoxHasNone) {
    Engine engine;
    std::vector<std::string> log;
    engine.log = [&log](const std::string& line) { log.push_back(line); };
    for (const char* shape : {"grid", "box"}) {
        MeshRenderer* m = engine.CreateGameObject(shape)->AddComponent<MeshRenderer>();
        m->shape = shape;
        m->size = {8, 0.1f, 8};
    }
    DrawList list;
    BuildDrawList(engine, list);
    ASSERT_EQ(list.boxes.size(), 2u);
    EXPECT_GT(list.boxes[0].gridSpacing, 0.0f);
    EXPECT_EQ(list.boxes[1].gridSpacing, 0.0f);
    EXPECT_EQ(list.boxes[0].size, list.boxes[1].size);
    EXPECT_TRUE(log.empty()) << log.front();
    // The log vector is declared after the engine and so is destroyed first; clearing the objects
    // here happens while the callback's reference is still valid.
    engine.DestroyAllNow();
}

class GroundGridRender : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!SdlWindow::DisplayAvailable(why)) GTEST_SKIP() << why;
        WindowOptions options;
        options.width = 320;
        options.height = 320;
        options.hidden = true;
        options.vsync = false;
        options.fitToDisplay = false;
        ASSERT_TRUE(window_.Create(options, why)) << why;
    }

    // Share of the pixels clearly lighter than those around them: looking straight down on
    // a flat box, or level at a standing one.
    double LighterShare(float gridSpacing, bool standing) {
        DrawList list;
        list.clearColor = {0, 0, 0, 1};
        const Color ground{0.16f, 0.19f, 0.26f, 1};
        if (standing) {
            list.camera.position = {0.3f, 0.3f, -10};
            list.camera.rotation = glm::quat(1, 0, 0, 0);
            list.boxes.push_back({{0, 0, 0}, glm::quat(1, 0, 0, 0), {40, 40, 0.1f}, ground, gridSpacing});
        } else {
            list.camera.position = {0.3f, 10, 0.3f};
            // The view runs along the y axis, so z serves as up; a y up vector would be parallel
            // to it and give no rotation.
            list.camera.rotation = glm::quatLookAtLH(glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
            // Centred at -0.05 with a thickness of 0.1, the box has its top face at y 0, ten units
            // below the camera.
            list.boxes.push_back(
                {{0, -0.05f, 0}, glm::quat(1, 0, 0, 0), {40, 0.1f, 40}, ground, gridSpacing});
        }
        const glm::ivec2 size = window_.DrawableSize();
        window_.Renderer().Render(list, size.x, size.y);
        std::vector<uint8_t> rgba;
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(window_.Renderer().ReadPixels(size.x, size.y, rgba));
        const auto luma = [&](int x, int y) {
            const size_t i =
                (static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4;
            return rgba[i] + rgba[i + 1] + rgba[i + 2];
        };
        // Lighting changes smoothly across a face; a line stands out from its surroundings.
        constexpr int kReach = 6;
        long lighter = 0, all = 0, lit = 0;
        for (int y = kReach; y < size.y - kReach; ++y)
            for (int x = kReach; x < size.x - kReach; ++x) {
                const int around =
                    (luma(x - kReach, y) + luma(x + kReach, y) + luma(x, y - kReach) + luma(x, y + kReach)) /
                    4;
                lighter += luma(x, y) > around + 12 ? 1 : 0;
                lit += luma(x, y) > 60 ? 1 : 0;
                ++all;
            }
        // Without this a black picture would give a share of 0 and pass the checks that expect no
        // lines.
        EXPECT_GT(lit, all * 9 / 10) << "the box fills the view";
        return static_cast<double>(lighter) / static_cast<double>(all);
    }

    SdlWindow window_;
};

TEST_F(GroundGridRender, ThinLighterLinesOnTheUpwardFaceOnly) {
    const double grid = LighterShare(2.0f, false);
    EXPECT_GT(grid, 0.02) << "lines show";
    EXPECT_LT(grid, 0.25) << "and stay thin";
    EXPECT_LT(LighterShare(0.0f, false), 0.002) << "a plain box has none";
    // Same spacing as the first call, so only the direction of the face can account for the
    // missing lines.
    EXPECT_LT(LighterShare(2.0f, true), 0.002) << "nor has a face that does not point up";
}

}  // namespace
}  // namespace coil
