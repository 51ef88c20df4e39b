/*
 * Runs whole engine frames in which a position constraint follows weighted sources and a camera
 * shaker offsets the same object, then checks where that object ends up. The follow fixture sets
 * up two possible sources and a follower; the shake fixture extends it with a camera, a shaker and
 * a source that moves in every late pass. Shakes are thus measured against a followed pose that
 * keeps changing. The results depend on the late pass running in order: game movement first, then
 * the constraint.
 */
#include <cmath>

#include "Fixture.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraShaker.h"
#include "platform/camera/PositionConstraint.h"

namespace coil {
namespace {

// Moves its object in the late pass, as game code (a snake head) would.
struct LateMover : ComponentT<LateMover> {
    static constexpr const char* kTypeName = "LateMover";
    Vec3 step{1, 0, 0};
    void LateUpdate() override { transform()->SetPosition(transform()->position() + step); }
};

void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class FollowTest : public EngineFixture {
  protected:
    FollowTest() {
        RegisterCameraExecutionOrder(engine);
        a = Make("A", nullptr, {0, 0, 0});
        b = Make("B", nullptr, {4, 0, 8});
        follower = Make("Follower", nullptr, {100, 100, 100});
        pc = follower->AddComponent<PositionConstraint>();
        pc->translationOffset = {0, 5, 0};
    }
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    GameObject* follower = nullptr;
    PositionConstraint* pc = nullptr;
};

// With weights 1 and 3 the mean is x = 4 * 3 / 4 = 3 and z = 8 * 3 / 4 = 6, and the offset adds 5
// to y.
TEST_F(FollowTest, WeightedMeanPlusOffset) {
    EXPECT_EQ(pc->AddSource(&a->transform(), 1.0f), 0);
    EXPECT_EQ(pc->AddSource(&b->transform(), 3.0f), 1);
    Frames(1);
    ExpectVec(follower->transform().position(), {3, 5, 6});
    pc->SetWeight(1, 0.0f);  // weightless sources do not pull
    Frames(1);
    ExpectVec(follower->transform().position(), {0, 5, 0});
    // Removing moves b down to index 0. Its weight is zero, so there is no mean to take and the
    // position must stay as it was.
    pc->RemoveSource(0);  // only a weightless one left: stays put
    Frames(1);
    ExpectVec(follower->transform().position(), {0, 5, 0});
    EXPECT_EQ(pc->sourceCount(), 1);
    EXPECT_EQ(pc->source(0), &b->transform());
}

TEST_F(FollowTest, GoneSourcesCountAsAbsent) {
    pc->AddSource(&a->transform(), 1.0f);
    pc->AddSource(&b->transform(), 1.0f);
    engine.Destroy(b);
    Frames(1);  // b is gone only at the end of this frame
    Frames(1);
    ExpectVec(follower->transform().position(), {0, 5, 0});
    // A destroyed source keeps its slot and reads as null, so the indices of the others do not
    // shift.
    EXPECT_EQ(pc->source(1), nullptr);
    engine.Destroy(a);
    Frames(1);
    // No live source remains, so a position set by hand has to stand.
    follower->transform().SetPosition({7, 7, 7});
    Frames(1);
    ExpectVec(follower->transform().position(), {7, 7, 7});
}

TEST_F(FollowTest, InactiveConstraintLeavesTheObjectAlone) {
    pc->AddSource(&a->transform(), 1.0f);
    pc->SetActive(false);
    Frames(2);
    ExpectVec(follower->transform().position(), {100, 100, 100});
    pc->SetActive(true);
    Frames(1);
    ExpectVec(follower->transform().position(), {0, 5, 0});
    follower->SetActive(false);  // an inactive object gets no late pass either
    a->transform().SetPosition({1, 1, 1});
    Frames(1);
    ExpectVec(follower->transform().position(), {0, 5, 0});
}

TEST_F(FollowTest, RunsAfterTheGamesLatePass) {
    a->AddComponent<LateMover>();  // created after the constraint: only the order puts it first
    pc->AddSource(&a->transform(), 1.0f);
    Frames(3);
    // Three steps of 1 along x. A constraint running before the mover would trail by one step and
    // show 2.
    ExpectVec(follower->transform().position(), {3, 5, 0});
}

TEST_F(FollowTest, UnlockedKeepsHandMovesAsOffset) {
    pc->AddSource(&a->transform(), 1.0f);
    pc->SetLocked(false);
    Frames(1);
    follower->transform().SetPosition({2, 5, 0});
    Frames(1);
    // The source sits at the origin, so the new offset equals the position set by hand. Moving the
    // source by 10 along z then carries that offset along.
    ExpectVec(pc->translationOffset, {2, 5, 0});
    a->transform().SetPosition({0, 0, 10});
    Frames(1);
    ExpectVec(follower->transform().position(), {2, 5, 10});
    pc->SetLocked(true);
    // Once locked again, a hand move is overwritten from the stored offset instead of being taken
    // into it.
    follower->transform().SetPosition({50, 50, 50});
    Frames(1);
    ExpectVec(follower->transform().position(), {2, 5, 10});
}

TEST_F(FollowTest, BadSourcesAreRefusedWithAMessage) {
    EXPECT_EQ(pc->AddSource(nullptr, 1.0f), -1);
    EXPECT_EQ(pc->AddSource(&a->transform(), -1.0f), -1);
    EXPECT_EQ(pc->AddSource(&a->transform(), NAN), -1);
    pc->RemoveSource(3);
    EXPECT_EQ(pc->sourceCount(), 0);
    // Four refused calls, one line each; the removal at an index out of range is reported as well.
    EXPECT_EQ(logLines.size(), 4u);
    EXPECT_TRUE(Logged("Follower"));
}

class ShakeTest : public FollowTest {
  protected:
    ShakeTest() {
        follower->AddComponent<Camera>();
        shaker = follower->AddComponent<CameraShaker>();
        shaker->positionAmplitude = 0.5f;
        shaker->positionFrequency = 7;
        shaker->positionDuration = 0.25f;
        shaker->rotationAmplitude = 3;
        shaker->rotationFrequency = 9;
        pc->AddSource(&a->transform(), 1.0f);
        follower->transform().SetEulerAngles({30, 0, 0});
        a->AddComponent<LateMover>()->step = {0, 0, 0.5f};
    }
    // Where the constraint alone would put the follower, a being its only source. It is worked out
    // from a's current position, so it has to be read after the frame being checked.
    Vec3 Base() const { return a->transform().position() + pc->translationOffset; }
    CameraShaker* shaker = nullptr;
};

TEST_F(ShakeTest, RotationShakeEndsAtItsTimeLimit) {
    const Quat base = follower->transform().rotation();
    shaker->StartRotationShake(0.5f);
    float largest = 0;
    // The limit of 0.5 s is eight such frames; after seven, 0.4375 s have passed.
    for (int i = 0; i < 7; ++i) {  // 7 frames of 1/16 s: still short of the limit
        Frames(1);
        EXPECT_TRUE(shaker->rotationShaking()) << i;
        largest = std::fmax(largest, Angle(follower->transform().forward(), Forward(base)));
    }
    EXPECT_GT(largest, 0.1f);
    // The amplitude of 3 applies to each axis, so all three at their limit together give 3 *
    // sqrt(3), about 5.2.
    EXPECT_LE(largest, 3.0f * std::sqrt(3.0f));
    Frames(1);
    EXPECT_FALSE(shaker->rotationShaking());
    EXPECT_EQ(shaker->rotationOffset(), Vec3(0.0f));
    EXPECT_EQ(follower->transform().rotation(), base);  // exactly back
}

TEST_F(ShakeTest, PositionShakeStaysOnUntilSwitchedOffAroundTheFollowedPose) {
    shaker->SetPositionShake(true);
    float largest = 0;
    for (int i = 0; i < 80; ++i) {  // five seconds
        Frames(1);
        const float d = glm::distance(follower->transform().position(), Base());
        largest = std::fmax(largest, d);
        // Two axes at 0.5 each bound the distance by 0.5 * sqrt(2), about 0.71. The shake goes on
        // for five seconds although positionDuration is 0.25, so that value does not end it.
        EXPECT_LE(d, 0.5f * std::sqrt(2.0f) + 1e-4f);
        // Along the camera's screen axes only: no push along the view direction.
        EXPECT_NEAR(glm::dot(follower->transform().position() - Base(), follower->transform().forward()),
                    0.0f, 1e-4f);
    }
    EXPECT_TRUE(shaker->positionShaking());
    EXPECT_GT(largest, 0.2f);
    shaker->SetPositionShake(false);
    // The offset clears as soon as the shake is switched off; the transform is checked after the
    // next frame.
    EXPECT_EQ(shaker->positionOffset(), Vec3(0.0f));
    Frames(1);
    EXPECT_EQ(follower->transform().position(), Base());
    EXPECT_EQ(shaker->positionOffset(), Vec3(0.0f));
    EXPECT_EQ(shaker->rotationOffset(), Vec3(0.0f));
}

TEST_F(ShakeTest, ReducedMotionKeepsTheCameraOnTheFollowedPose) {
    engine.reducedMotion = true;
    const Quat base = follower->transform().rotation();
    shaker->SetPositionShake(true);
    shaker->StartRotationShake(0.5f);  // what a death the player is part of asks for
    // Twelve frames are 0.75 s, enough for the rotation shake of 0.5 s to run out. The position
    // shake has no such end and so shows once the setting is cleared.
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        EXPECT_EQ(follower->transform().position(), Base()) << i;
        EXPECT_EQ(follower->transform().rotation(), base) << i;
    }
    EXPECT_FALSE(shaker->rotationShaking());  // it ran its course unseen
    engine.reducedMotion = false;
    Frames(2);
    EXPECT_GT(glm::distance(follower->transform().position(), Base()), 1e-3f);
}

// With the constraint off nothing resets the position each frame, so the shaker must take back its
// own last offset before adding the next. Otherwise the offsets would pile up over the 37 frames.
TEST_F(ShakeTest, ShakeWithoutAConstraintDoesNotDrift) {
    pc->SetActive(false);
    follower->transform().SetPosition({1, 2, 3});
    const Quat rot = follower->transform().rotation();
    shaker->SetPositionShake(true);
    // Ten seconds outlast the 37 frames (about 2.3 s), so the rotation shake is still running when
    // it is stopped by hand.
    shaker->StartRotationShake(10);
    Frames(37);
    EXPECT_LE(glm::distance(follower->transform().position(), Vec3(1, 2, 3)), 0.75f);
    shaker->SetPositionShake(false);
    shaker->StopRotationShake();
    Frames(1);
    EXPECT_EQ(follower->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(follower->transform().rotation(), rot);
}

// An unlocked constraint takes moves made by others into its offset. The shake must not count as
// such a move, or the offset would wander with it.
TEST_F(ShakeTest, UnlockedConstraintDoesNotSwallowTheShake) {
    pc->SetLocked(false);
    Frames(1);
    const Vec3 offset = pc->translationOffset;
    shaker->SetPositionShake(true);
    Frames(30);
    ExpectVec(pc->translationOffset, offset, 1e-4f);
}

TEST_F(ShakeTest, SameFramesSameShakeAndTheSharedRandomUntouched) {
    shaker->SetPositionShake(true);
    shaker->StartRotationShake(1);
    Frames(9);
    const Vec3 p = shaker->positionOffset(), r = shaker->rotationOffset();
    // Drawn after the shakes have run, for comparison below with the first number of a fresh
    // generator. The two agree only if the shaker took nothing from the engine's shared one.
    const uint32_t next = engine.random().NextU32();

    Engine other;
    other.log = [](const std::string&) {};
    GameObject* g = other.CreateGameObject("Cam");
    auto* s = g->AddComponent<CameraShaker>();
    s->positionAmplitude = 0.5f;
    s->positionFrequency = 7;
    s->positionDuration = 0.25f;
    s->rotationAmplitude = 3;
    s->rotationFrequency = 9;
    s->SetPositionShake(true);
    s->StartRotationShake(1);
    for (int i = 0; i < 9; ++i) other.Frame(0.0625f);
    // Equal without tolerance, although this shaker has no camera, constraint or moving source:
    // the offsets follow from the settings and the frames alone.
    EXPECT_EQ(s->positionOffset(), p);
    EXPECT_EQ(s->rotationOffset(), r);
    EXPECT_EQ(Random().NextU32(), next);
}

}  // namespace
}  // namespace coil
