#include <cmath>

#include "Fixture.h"
#include "platform/camera/Camera.h"

namespace coil {
namespace {

class CameraTest : public EngineFixture {
  protected:
    CameraTest() {
        engine.screenSize = {1080, 1920};
        GameObject* g = Make("Camera", nullptr, {5, 3, -2});
        g->transform().SetEulerAngles({20, 90, 0});  // looking down a little, towards +x
        cam = g->AddComponent<Camera>();
        cam->fieldOfView = 60;
        cam->nearClip = 0.5f;
        cam->farClip = 100;
    }
    // A point `depth` ahead, offset sideways and up by fractions of the half-extent of the view there.
    Vec3 Ahead(float depth, float rightFraction, float upFraction) const {
        const Transform& t = *cam->transform();
        const float tanV = std::tan(30.0f * kDegToRad);
        const float tanH = tanV * 1080.0f / 1920.0f;
        return t.position() + t.forward() * depth + t.right() * (depth * tanH * rightFraction) +
               t.up() * (depth * tanV * upFraction);
    }
    static Bounds Box(Vec3 c, Vec3 half = Vec3(0.0f)) {
        Bounds b{};
        b.min = c - half;
        b.max = c + half;
        return b;
    }
    Camera* cam = nullptr;
};

TEST_F(CameraTest, WorldToScreenPoint) {
    struct Case {
        float depth, right, up;
        Vec3 expected;
    } cases[] = {
        {10, 0, 0, {540, 960, 10}},   // straight ahead: the centre
        {10, 1, 0, {1080, 960, 10}},  // right edge of the view
        {4, 0, 1, {540, 1920, 4}},    // top edge
        {7, -1, -1, {0, 0, 7}},       // bottom-left corner
        {50, 0.5f, -0.5f, {810, 480, 50}},
    };
    for (const Case& c : cases) {
        const Vec3 s = cam->WorldToScreenPoint(Ahead(c.depth, c.right, c.up));
        EXPECT_NEAR(s.x, c.expected.x, 0.05f) << c.depth << " " << c.right << " " << c.up;
        EXPECT_NEAR(s.y, c.expected.y, 0.05f) << c.depth << " " << c.right << " " << c.up;
        EXPECT_NEAR(s.z, c.expected.z, 1e-4f) << c.depth;
    }
    // Behind the camera the depth is negative; in the camera's own plane the result stays finite.
    EXPECT_LT(cam->WorldToScreenPoint(Ahead(-3, 0, 0)).z, 0.0f);
    const Vec3 side = cam->WorldToScreenPoint(cam->transform()->position() + cam->transform()->right());
    EXPECT_TRUE(std::isfinite(side.x) && std::isfinite(side.y));
}

TEST_F(CameraTest, WorldToScreenFollowsTheScreenShape) {
    engine.screenSize = {1920, 1080};
    const Vec3 s = cam->WorldToScreenPoint(Ahead(10, 1, 0));  // the old right edge, now well inside
    EXPECT_NEAR(s.x, 960 + 960 * (1080.0f / 1920.0f) * (1080.0f / 1920.0f), 0.05f);
    EXPECT_NEAR(s.y, 540, 0.05f);
}

TEST_F(CameraTest, FrustumPlanesPointInward) {
    const auto planes = cam->FrustumPlanes();
    const Vec3 inside = Ahead(10, 0, 0);
    for (const Plane& p : planes) {
        EXPECT_NEAR(glm::length(p.normal), 1.0f, 1e-5f);
        EXPECT_GT(p.GetDistanceToPoint(inside), 0.0f);
    }
    // Near and far are perpendicular to the view direction at their clip distances.
    EXPECT_NEAR(planes[4].GetDistanceToPoint(Ahead(0.5f, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(planes[5].GetDistanceToPoint(Ahead(100, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(CameraTest, TestPlanesAABB) {
    const auto planes = cam->FrustumPlanes();
    struct Case {
        const char* what;
        Vec3 point;
        bool inside;
    } cases[] = {
        {"centre", Ahead(10, 0, 0), true},
        {"near a corner", Ahead(30, 0.95f, -0.95f), true},
        {"left", Ahead(10, -1.05f, 0), false},
        {"right", Ahead(10, 1.05f, 0), false},
        {"below", Ahead(10, 0, -1.05f), false},
        {"above", Ahead(10, 0, 1.05f), false},
        {"before near", Ahead(0.45f, 0, 0), false},
        {"beyond far", Ahead(100.5f, 0, 0), false},
        {"behind", Ahead(-10, 0, 0), false},
        {"on the left plane", Ahead(10, -1, 0), true},
        {"on the top plane", Ahead(20, 0, 1), true},
        {"on the near plane", Ahead(0.5f, 0, 0), true},
        {"on the far plane", Ahead(100, 0, 0), true},
    };
    for (const Case& c : cases) EXPECT_EQ(Camera::TestPlanesAABB(planes, Box(c.point)), c.inside) << c.what;

    // Rounding puts about half of all points on a side plane a hair outside; they still touch.
    int outside = 0;
    for (int depth = 1; depth <= 99; depth += 7)
        for (int k = -4; k <= 4; ++k) {
            const float f = static_cast<float>(k) / 4.0f;
            for (Vec3 p : {Ahead(depth, -1, f), Ahead(depth, 1, f), Ahead(depth, f, -1), Ahead(depth, f, 1)})
                outside += Camera::TestPlanesAABB(planes, Box(p)) ? 0 : 1;
        }
    EXPECT_EQ(outside, 0);

    // A box reaching in from outside touches the view; one that stops short does not.
    const Vec3 out = Ahead(10, 0, 1.5f);
    const float gap = glm::distance(out, Ahead(10, 0, 1));
    EXPECT_TRUE(Camera::TestPlanesAABB(planes, Box(out, Vec3(gap * 1.5f))));
    EXPECT_FALSE(Camera::TestPlanesAABB(planes, Box(Ahead(10, 0, 3), Vec3(0.5f))));
}

TEST_F(CameraTest, MainIsTheFirstEnabledCamera) {
    GameObject* second = Make("Second");
    Camera* other = second->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(engine), cam);
    cam->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(engine), other);
    cam->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(engine), other);  // enabled later, so now second
    engine.Destroy(second);
    engine.FlushDestroyed();
    EXPECT_EQ(Camera::main(engine), cam);
    {
        Engine another;  // cameras of one engine are not another's
        EXPECT_EQ(Camera::main(another), nullptr);
        EXPECT_EQ(Camera::main(engine), cam);
    }
    EXPECT_EQ(Camera::main(engine), cam);
}

}  // namespace
}  // namespace coil
