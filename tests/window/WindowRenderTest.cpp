// Renders real frames through SDL + OpenGL (software GL under Xvfb is enough) and checks the
// pixels. Skipped where no display can be opened.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <set>

#include "platform/sdl/Window.h"

namespace coil {
namespace {

// This is the size asked for, not the size measured. The drawable may be larger on a scaled
// display, so pixel lookups go by `size_`.
constexpr int kWidth = 360;
constexpr int kHeight = 640;

struct Rgb {
    int r, g, b;
};

// One window and one renderer serve the whole suite, since opening a GL context is slow. Renderer
// state therefore carries over from test to test, and each test must pass whatever was drawn
// before it. Only `size_` and `pixels_` start afresh.
class WindowRenderTest : public ::testing::Test {
  protected:
    // Nothing is asserted here. The reason is stored instead, and `SetUp` turns it into a skip (no
    // display) or a failure (a display, but no window) for each test.
    static void SetUpTestSuite() {
        std::string why;
        if (!SdlWindow::DisplayAvailable(why)) {
            skipReason_ = why;
            return;
        }
        window_ = std::make_unique<SdlWindow>();
        WindowOptions options;
        options.title = "coil window test";
        options.width = kWidth;
        options.height = kHeight;
        options.hidden = true;
        options.vsync = false;
        if (!window_->Create(options, createError_)) window_.reset();
    }
    // The window is released here and not left to the destruction of static objects at exit, when
    // libraries it needs may already be shutting down.
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        ASSERT_NE(window_, nullptr) << createError_;
        size_ = window_->DrawableSize();
        ASSERT_GT(size_.x, 0);
        ASSERT_GT(size_.y, 0);
    }

    // The assertions leave only this helper, so a test continues after a failed read with whatever
    // `pixels_` holds. The size check guards the unchecked indexing in `At`.
    void RenderAndRead(const DrawList& list) {
        window_->Renderer().Render(list, size_.x, size_.y);
        ASSERT_TRUE(window_->Renderer().ReadPixels(size_.x, size_.y, pixels_));
        ASSERT_EQ(pixels_.size(), static_cast<size_t>(size_.x * size_.y * 4));
    }

    // x from the left, y from the top, as the read-back rows are ordered.
    Rgb At(int x, int y) const {
        // Four bytes a pixel, alpha last and ignored: at a width of 360, pixel (10, 2) starts at
        // byte (2 * 360 + 10) * 4 = 2920. There is no range check, so callers must stay inside the
        // drawable.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size_.x) + static_cast<size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    Rgb AtUi(glm::vec2 fromBottomLeft) const {
        // UI positions count up from the bottom while rows count down from the top: in a drawable
        // 640 high, y = 100 reads row 539.
        return At(static_cast<int>(fromBottomLeft.x), size_.y - 1 - static_cast<int>(fromBottomLeft.y));
    }

    // Where the left-handed world point lands for a camera at `eye` looking along +z (no rotation).
    glm::ivec2 ProjectForward(glm::vec3 eye, glm::vec3 p, float fovDegrees) const {
        // Half the view's height at distance one; the width follows from the aspect. With a 60
        // degree view at 360x640, a point 1.5 right, 0.5 up and 10 ahead has ndc (0.46, 0.09) and
        // lands on pixel (263, 292). The point must lie in front of the eye, as the depth is
        // divided by.
        const float t = std::tan(glm::radians(fovDegrees) * 0.5f);
        const float aspect = static_cast<float>(size_.x) / static_cast<float>(size_.y);
        const glm::vec3 d = p - eye;
        const glm::vec2 ndc(d.x / d.z / (t * aspect), d.y / d.z / t);
        return {static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(size_.x)),
                static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(size_.y))};
    }

    static inline std::unique_ptr<SdlWindow> window_;
    static inline std::string skipReason_;
    static inline std::string createError_;
    glm::ivec2 size_{0, 0};
    std::vector<uint8_t> pixels_;
};

// The three hue tests ask for one channel above 80 and more than twice each of the others.
// Lighting may darken a surface without changing the answer, and greys or white never pass.
bool IsRed(Rgb c) {
    return c.r > 80 && c.g < c.r / 2 && c.b < c.r / 2;
}
bool IsGreen(Rgb c) {
    return c.g > 80 && c.r < c.g / 2 && c.b < c.g / 2;
}
bool IsBlue(Rgb c) {
    return c.b > 80 && c.r < c.b / 2 && c.g < c.b / 2;
}
bool IsLight(Rgb c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// Turns a hue from 0 to 1 into a fully saturated colour, each channel being a clamped triangle
// wave shifted by a third. For h = 0 the waves give (2, 0, 0) before the clamp, which is red; h =
// 1/3 gives green.
Color Hue(float h) {
    const glm::vec3 k = glm::clamp(
        glm::abs(glm::fract(glm::vec3(h) + glm::vec3(0, 2, 1) / 3.0f) * 6.0f - 3.0f) - 1.0f, 0.0f, 1.0f);
    return {k.x, k.y, k.z, 1};
}

// The kind of frame the game sends: ground tiles, a few walls, thousands of snake parts,
// a name label and HUD.
DrawList BusyScene(glm::ivec2 size) {
    DrawList list;
    list.camera.position = {0, 14, -12};
    // The camera aims at the origin, where the big red sphere sits, so that sphere must cover the
    // middle of the picture.
    list.camera.rotation = glm::quatLookAtLH(glm::normalize(-list.camera.position), glm::vec3(0, 1, 0));
    // 20 by 20 tiles make 400 boxes, and the four walls below bring the total to the 404 the test
    // counts. Tiles are 1.95 wide on a pitch of 2, leaving a thin gap between them.
    for (int x = -10; x < 10; ++x)
        for (int z = -10; z < 10; ++z) {
            const float shade = ((x + z) & 1) != 0 ? 0.20f : 0.24f;
            list.boxes.push_back({{x * 2.0f + 1, -1.1f, z * 2.0f + 1},
                                  glm::quat(1, 0, 0, 0),
                                  {1.95f, 0.2f, 1.95f},
                                  {shade, shade + 0.03f, shade + 0.08f, 1}});
        }
    for (int i = 0; i < 4; ++i)
        list.boxes.push_back({{-8.0f + i * 5.3f, 0, 9},
                              glm::angleAxis(0.4f * i, glm::vec3(0, 1, 0)),
                              {1.5f, 2, 0.6f},
                              {0.3f, 0.5f, 0.9f, 1}});
    list.spheres.push_back({{0, 0, 0}, 1.5f, {0.9f, 0.1f, 0.1f, 1}});
    // 2000 parts on coiling snakes that keep clear of the centre sphere.
    for (int i = 0; i < 2000; ++i) {
        // Ten snakes of 200 parts, started a tenth of a turn apart (0.628 radians). Along each
        // snake the distance from the centre grows from 3.5 to about 10.5 while the radius shrinks
        // from 0.5 to 0.3. The innermost part thus reaches in to 3.0, well outside the red
        // sphere's 1.5.
        const int snake = i / 200;
        const float t = static_cast<float>(i % 200) * 0.05f;
        const float a = snake * 0.628f + t * 0.5f;
        const float r = 3.5f + t * 0.7f;
        list.spheres.push_back({{r * std::cos(a), -0.4f, r * std::sin(a)},
                                0.5f - t * 0.02f,
                                Hue(static_cast<float>(snake) / 10.0f)});
    }
    // A quarter turn about x lays the label flat, so that the camera looking down can read it.
    list.worldTexts.push_back({{0, 0.2f, -2.4f},
                               glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)),
                               0.8f,
                               "Player",
                               {1, 1, 1, 1}});
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    list.AddRect({{w * 0.5f, h - 60}, {w - 40, 80}, {0, 0, 0, 0.55f}, 1.0f, 16.0f, false});
    list.AddText({{w * 0.5f, h - 60}, 44, "SCORE 12345", {1, 1, 1, 1}, TextAlign::Center});
    list.AddRect({{90, 90}, {120, 120}, {1, 1, 1, 0.25f}, 1.0f, 0.0f, true});
    // The text holds two characters outside ASCII, each two bytes in UTF-8, so the frame also
    // passes through the decoding of multi-byte text.
    list.AddText({{20, 170}, 20, "Länge 42 · Top 10", {1, 0.9f, 0.3f, 1}, TextAlign::Left});
    return list;
}

TEST_F(WindowRenderTest, BusySceneHasShadedPartsRedCentreAndLightHudText) {
    const DrawList list = BusyScene(size_);
    RenderAndRead(list);
    const RenderStats& stats = window_->Renderer().LastStats();
    // Every sphere and box must be accounted for, either drawn or culled: 2000 parts and the
    // centre sphere, 400 tiles and four walls.
    EXPECT_EQ(stats.spheres + stats.boxes + stats.culled, 2001 + 404);
    EXPECT_GT(stats.spheres, 1000);
    EXPECT_LE(stats.drawCalls, 4) << "one draw per kind: boxes, spheres, labels, ui";

    std::set<int> colours;
    for (int y = 0; y < size_.y; y += 2)
        for (int x = 0; x < size_.x; x += 2) {
            const Rgb c = At(x, y);
            // Each channel keeps its top five bits, so shades less than eight levels apart can
            // fall together and slight noise does not inflate the count. Every second pixel in
            // both directions is enough for a sample.
            colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        }
    EXPECT_GT(colours.size(), 300u) << "lit spheres and boxes give many shades";

    // The red sphere sits where the camera looks. Its middle is lit, not flat.
    const Rgb centre = At(size_.x / 2, size_.y / 2);
    EXPECT_TRUE(IsRed(centre)) << centre.r << "," << centre.g << "," << centre.b;
    // Eight rows below the middle is still on the red sphere but faces another way, so flat
    // colouring would give the same red twice.
    const Rgb rim = At(size_.x / 2, size_.y / 2 + 8);
    EXPECT_NE(centre.r, rim.r) << "a sphere is shaded across its face";

    // White HUD text over the dark banner.
    const glm::vec2 banner(size_.x * 0.5f, size_.y - 60.0f);
    int light = 0, dark = 0;
    for (int y = -22; y <= 22; ++y)
        for (int x = -150; x <= 150; ++x) {
            const Rgb c = AtUi(banner + glm::vec2(x, y));
            light += IsLight(c) ? 1 : 0;
            dark += (c.r + c.g + c.b) < 150 ? 1 : 0;
        }
    EXPECT_GT(light, 600) << "glyph strokes";
    EXPECT_GT(dark, 3000) << "banner between the glyphs";

    std::string error;
    EXPECT_TRUE(window_->Screenshot("/tmp/coil_render_test.png", error)) << error;
}

TEST_F(WindowRenderTest, WorldAxesDepthAndBoxFacesComeOutRight) {
    DrawList list;
    list.clearColor = {0, 0, 0, 1};
    const glm::vec3 eye(0, 0, -10);
    list.camera.position = eye;
    list.camera.rotation = glm::quat(1, 0, 0, 0);
    // Drawn first but farther: the nearer sphere must still win.
    list.spheres.push_back({{0, 0, 4}, 2.0f, {0.9f, 0.1f, 0.1f, 1}});
    // Seen from ten units away, this sphere's edge lies at a slope of about 0.10, while the far
    // one (radius 2 at distance 14) reaches 0.14. The probe at height 1.6 has slope 1.6 / 14 =
    // 0.114, so it falls in the ring where only the far sphere can show.
    list.spheres.push_back({{0, 0, 0}, 1.0f, {0.1f, 0.1f, 0.9f, 1}});
    list.spheres.push_back({{3, 0, 0}, 0.6f, {0.1f, 0.9f, 0.1f, 1}});  // +x is right
    list.spheres.push_back({{0, 4, 0}, 0.6f, {0.9f, 0.1f, 0.1f, 1}});  // +y is up
    // A red sphere inside a green box: only the box's near face may show.
    list.spheres.push_back({{-3, -4, 0}, 0.5f, {0.9f, 0.1f, 0.1f, 1}});
    list.boxes.push_back(
        {{-3, -4, 0}, glm::angleAxis(0.3f, glm::vec3(0, 1, 0)), {1.5f, 1.5f, 1.5f}, {0.1f, 0.9f, 0.1f, 1}});
    // Two spheres cutting into each other: the seam follows the true surfaces, not the quads.
    list.spheres.push_back({{2, -4, 0}, 1.0f, {0.1f, 0.1f, 0.9f, 1}});
    list.spheres.push_back({{3, -4, 0}, 1.0f, {0.9f, 0.1f, 0.1f, 1}});
    RenderAndRead(list);

    const float fov = list.camera.verticalFovDegrees;
    const auto at = [&](glm::vec3 p) {
        const glm::ivec2 px = ProjectForward(eye, p, fov);
        return At(px.x, px.y);
    };
    EXPECT_TRUE(IsBlue(at({0, 0, 0})));
    EXPECT_TRUE(IsRed(at({0, 1.6f, 4}))) << "the far sphere shows around the near one";
    EXPECT_TRUE(IsGreen(at({3, 0, 0})));
    // The mirrored probes catch a flipped axis: with x or y reversed, the sphere would turn up on
    // this side.
    EXPECT_FALSE(IsGreen(at({-3, 0, 0})));
    EXPECT_TRUE(IsRed(at({0, 4, 0})));
    EXPECT_FALSE(IsRed(at({0, -4, 0})));
    // Box sizes are full extents, so a side of 1.5 puts the near face about 0.75 in front of the
    // centre, hiding the red sphere of radius 0.5.
    EXPECT_TRUE(IsGreen(at({-3, -4, -0.75f})));
    // Front of the seam circle, where the spheres meet on the plane x = 2.5. With quad depth
    // instead of true depth the first sphere would cover the whole overlap.
    const glm::ivec2 seam = ProjectForward(eye, {2.5f, -4, -0.866f}, fov);
    // The centres are one apart and both radii are one, so the surfaces cross half way, on a
    // circle of radius sqrt(1 - 0.25) = 0.866; its front point is the seam. Four pixels to either
    // side avoid the blended edge itself.
    EXPECT_TRUE(IsBlue(At(seam.x - 4, seam.y)));
    EXPECT_TRUE(IsRed(At(seam.x + 4, seam.y)));
}

TEST_F(WindowRenderTest, UiRectsFillCornersCirclesAndAlignedText) {
    DrawList list;
    list.clearColor = {0, 0, 0, 1};
    // Rects are given by centre and size: this one spans x from 20 to 180, and half a fill ends at
    // x = 100. The probes at 40 and 150 lie well clear of that edge.
    list.AddRect({{100, 100}, {160, 40}, {0.1f, 0.9f, 0.1f, 1}, 0.5f, 0.0f, false});
    list.AddRect({{100, 200}, {100, 100}, {0.9f, 0.1f, 0.1f, 1}, 1.0f, 0.0f, true});
    list.AddRect({{250, 200}, {100, 100}, {0.1f, 0.1f, 0.9f, 1}, 1.0f, 30.0f, false});
    list.AddText({{40, 400}, 40, "Left", {1, 1, 1, 1}, TextAlign::Left});
    // Later items cover earlier ones: a red rect on top of the text.
    list.AddText({{180, 500}, 40, "Hidden", {1, 1, 1, 1}, TextAlign::Center});
    list.AddRect({{180, 500}, {200, 60}, {0.9f, 0.1f, 0.1f, 1}, 1.0f, 0.0f, false});
    RenderAndRead(list);

    EXPECT_TRUE(IsGreen(AtUi({40, 100})));
    EXPECT_FALSE(IsGreen(AtUi({150, 100}))) << "fill 0.5 stops half way";
    EXPECT_TRUE(IsRed(AtUi({100, 200})));
    // The probe is 45 off the centre on both axes, 63.6 away in all, against a radius of 50.
    EXPECT_FALSE(IsRed(AtUi({55, 155}))) << "circle leaves its box corners empty";
    EXPECT_TRUE(IsBlue(AtUi({250, 200})));
    // The corner's arc has its centre at (230, 180) and radius 30, and the probe is 39.6 from it.
    // The next check, at the same x but half way up, shows that only the corner is cut and the
    // side is not moved in.
    EXPECT_FALSE(IsBlue(AtUi({202, 152}))) << "rounded corner";
    EXPECT_TRUE(IsBlue(AtUi({202, 200})));

    int lightRight = 0, lightLeft = 0;
    // Counting starts one pixel right of the anchor at x = 40 and stops three short of it on the
    // left, so a blended edge at the anchor itself decides nothing.
    for (int y = 385; y <= 415; ++y) {
        for (int x = 41; x < 140; ++x) lightRight += IsLight(AtUi(glm::vec2(x, y))) ? 1 : 0;
        for (int x = 0; x < 38; ++x) lightLeft += IsLight(AtUi(glm::vec2(x, y))) ? 1 : 0;
    }
    EXPECT_GT(lightRight, 100);
    EXPECT_EQ(lightLeft, 0) << "left-aligned text starts at its anchor";
    int light = 0;
    // The scanned area lies five pixels inside the red rect on each side, so any light pixel can
    // only be text showing through.
    for (int y = 475; y <= 525; ++y)
        for (int x = 85; x <= 275; ++x) light += IsLight(AtUi(glm::vec2(x, y))) ? 1 : 0;
    EXPECT_EQ(light, 0) << "ui draws in list order";
}

TEST_F(WindowRenderTest, RingsAreHollowAndTrianglesPointUp) {
    DrawList list;
    list.clearColor = {0, 0, 0, 1};
    UiRectItem ring{{100, 200}, {120, 120}, {0.9f, 0.1f, 0.1f, 1}};
    ring.circle = true;
    // The thickness goes inward from the rim: with an outer radius of 60 the band runs from 50 to
    // 60. The probes 55 from the centre must hit it, and the one at 35 must miss.
    ring.ring = 10;
    list.AddRect(ring);
    // The box spans 200 to 300 across and 160 to 240 up, with the tip at the top. At y = 230 the
    // triangle is only 6 wide to each side of x = 250, at y = 165 almost 47. So (210, 230) is
    // empty, (205, 165) is filled, and y = 245 lies above the tip.
    UiRectItem triangle{{250, 200}, {100, 80}, {0.1f, 0.1f, 0.9f, 1}};
    triangle.triangle = true;
    list.AddRect(triangle);
    RenderAndRead(list);

    EXPECT_TRUE(IsRed(AtUi({100, 255})));
    EXPECT_TRUE(IsRed(AtUi({45, 200})));
    EXPECT_FALSE(IsRed(AtUi({100, 200}))) << "a ring's middle stays empty";
    EXPECT_FALSE(IsRed(AtUi({100, 235})));
    EXPECT_TRUE(IsBlue(AtUi({250, 230}))) << "near the tip, at the centre";
    EXPECT_FALSE(IsBlue(AtUi({210, 230}))) << "beside the tip";
    EXPECT_TRUE(IsBlue(AtUi({205, 165}))) << "across the base";
    EXPECT_FALSE(IsBlue(AtUi({250, 245})));
}

// The renderer sends a uniform only when it changed since it last went out: each frame must
// still show its own view, and the same frame the same pixels, whatever was drawn before it.
TEST_F(WindowRenderTest, AFrameLooksTheSameWhateverCameBeforeIt) {
    struct View {
        glm::vec3 eye;
        float fov;
        bool glow;
    };
    const glm::vec3 red(1.5f, 0.5f, 4);
    const auto scene = [&](const View& v) {
        DrawList list;
        list.clearColor = {0, 0, 0, 1};
        list.camera.position = v.eye;
        list.camera.rotation = glm::quat(1, 0, 0, 0);
        list.camera.verticalFovDegrees = v.fov;
        list.boxes.push_back(
            {{0, -2, 4}, glm::quat(1, 0, 0, 0), {12, 0.5f, 12}, {0.3f, 0.3f, 0.35f, 1}, 2.0f});
        list.spheres.push_back({red, 0.8f, {0.9f, 0.1f, 0.1f, 1}});
        if (v.glow) list.glows.push_back({red, 1.3f, {1, 1, 1, 0.8f}});
        list.worldTexts.push_back({{0, 1.8f, 4}, glm::quat(1, 0, 0, 0), 0.6f, "Dax", {1, 1, 1, 1}});
        list.AddText({{120, 60}, 28, "Your length: 123", {1, 1, 1, 1}});
        return list;
    };
    // The second view differs from the first in eye, field of view and glow, so a value wrongly
    // kept from either frame would move or recolour something. The third repeats the first
    // exactly.
    const View views[] = {{{0, 0, -6}, 60, true}, {{1, 1, -12}, 35, false}, {{0, 0, -6}, 60, true}};
    std::vector<uint8_t> first;
    for (size_t i = 0; i < std::size(views); ++i) {
        SCOPED_TRACE(i);
        RenderAndRead(scene(views[i]));
        const glm::ivec2 px = ProjectForward(views[i].eye, red, views[i].fov);
        EXPECT_TRUE(IsRed(At(px.x, px.y))) << "the red part where this frame's camera sees it";
        // A copy is needed, as the next read overwrites `pixels_`.
        if (i == 0) first = pixels_;
    }
    // Compared byte for byte without tolerance, which works because both frames come from the same
    // context at the same size.
    EXPECT_EQ(pixels_, first) << "the first view again, after another";
}

// The folder does not exist, so the write must fail, and the message must name the path so that a
// user can see what went wrong.
TEST_F(WindowRenderTest, ScreenshotToAMissingFolderFailsWithThePath) {
    RenderAndRead(DrawList{});
    std::string error;
    EXPECT_FALSE(window_->Screenshot("/nonexistent-dir/shot.png", error));
    EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
}

// Phones run GLES 3.0: the same shaders must compile in that dialect and draw the same picture.
TEST(WindowGles, SameShadersDrawUnderGles) {
    std::string why;
    if (!SdlWindow::DisplayAvailable(why)) GTEST_SKIP() << why;
    // The dialect is chosen when the context is created, so this test opens its own window and
    // cannot share the fixture's.
    SdlWindow window;
    WindowOptions options;
    options.width = 160;
    options.height = 160;
    options.hidden = true;
    options.msaaSamples = 0;
    options.forceGles = true;
    std::string error;
    if (!window.Create(options, error)) {
        // A machine without GLES 3.0 is a reason to skip, but an error that mentions the renderer
        // is not: there the context exists and the failure is on our side, so the test must fail.
        ASSERT_EQ(error.find("renderer"), std::string::npos) << error;
        GTEST_SKIP() << "no GLES 3.0 context here: " << error;
    }
    ASSERT_TRUE(window.IsGles());
    DrawList list;
    list.camera.position = {0, 0, -5};
    list.spheres.push_back({{0, 0, 0}, 1.0f, {0.9f, 0.1f, 0.1f, 1}});
    list.AddText({{80, 20}, 24, "GLES", {1, 1, 1, 1}, TextAlign::Center});
    const glm::ivec2 size = window.DrawableSize();
    window.Renderer().Render(list, size.x, size.y);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(window.Renderer().ReadPixels(size.x, size.y, rgba));
    // The first byte of the middle pixel: for 160x160 that is (80 * 160 + 80) * 4 = 51520. The
    // sphere sits straight ahead of the camera, and the text near the bottom edge stays clear of
    // it.
    const size_t centre = (static_cast<size_t>(size.y / 2) * static_cast<size_t>(size.x) + size.x / 2) * 4;
    EXPECT_TRUE(IsRed({rgba[centre], rgba[centre + 1], rgba[centre + 2]}));
    int light = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) light += IsLight({rgba[i], rgba[i + 1], rgba[i + 2]}) ? 1 : 0;
    EXPECT_GT(light, 20) << "text";
}

}  // namespace
}  // namespace coil
