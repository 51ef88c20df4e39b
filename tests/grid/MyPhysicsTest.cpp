/*
 * Pins down the answers of the MyPhysics overlap tests for points, boxes and spheres with cases
 * small enough to work out by hand. Tables of rows feed loops that call one function per row, and
 * two further loops walk the faces and the corners of a box. Extents are half sizes measured from
 * the centre, and exact contact counts as touching. Two expected answers differ from true overlap
 * and callers have to know them: BoxCornerInBox misses boxes that cross with no corner of B inside
 * A, and SphereTouchesBox accepts some spheres that only pass near an edge or corner.
 */
#include <gtest/gtest.h>

#include "grid/MyPhysics.h"

namespace coil {
namespace {

const Quat kIdentity = IdentityQuat();
const Quat kTurnY45 = AngleAxis(45.0f, {0, 1, 0});
const Quat kTurnZ45 = AngleAxis(45.0f, {0, 0, 1});
// Not a unit quaternion: it squashes the x and z axes to (almost) nothing and keeps y.
const Quat kFlattened(0.0f, 0.0f, 0.70710678f, 0.0f);

TEST(MyPhysicsTest, PointInBox) {
    const Vec3 c{1, 2, 3}, e{0.5f, 1, 1.5f};
    struct Case {
        const char* what;
        Vec3 point;
        Vec3 center, extents;
        Quat rotation;
        bool inside;
    };
    // With centre x 1 and extent 0.5 the faces lie at 0.5 and 1.5, values a float holds exactly,
    // so the face rows can demand an inclusive comparison. The turned rows use a half size of 0.5:
    // at 45 degrees a vertical edge reaches 0.5 * 1.414 = 0.707 along x, so 0.6 is inside and 0.72
    // is not. A turn about y leaves y alone, hence 0.6 along y stays outside. In the flattened
    // rows x and z shrink to about 0, so only y decides: 0.2 passes, 0.6 fails.
    const Case cases[] = {
        {"centre", c, c, e, kIdentity, true},
        {"on the right face", {1.5f, 2, 3}, c, e, kIdentity, true},
        {"on the left face", {0.5f, 2.5f, 3}, c, e, kIdentity, true},
        {"on an edge", {1.5f, 3, 3}, c, e, kIdentity, true},
        {"on a corner", {0.5f, 1, 4.5f}, c, e, kIdentity, true},
        {"beyond right", {1.5001f, 2, 3}, c, e, kIdentity, false},
        {"beyond left", {0.4999f, 2, 3}, c, e, kIdentity, false},
        {"beyond up", {1, 3.0001f, 3}, c, e, kIdentity, false},
        {"beyond down", {1, 0.9999f, 3}, c, e, kIdentity, false},
        {"beyond forward", {1, 2, 4.5001f}, c, e, kIdentity, false},
        {"beyond back", {1, 2, 1.4999f}, c, e, kIdentity, false},
        {"0.6 along x, unturned", {0.6f, 0, 0}, {}, Vec3(0.5f), kIdentity, false},
        {"0.6 along x, turned 45 about y", {0.6f, 0, 0}, {}, Vec3(0.5f), kTurnY45, true},
        {"0.6 along z, turned 45 about y", {0, 0, -0.6f}, {}, Vec3(0.5f), kTurnY45, true},
        {"0.6 along y, turned 45 about y", {0, 0.6f, 0}, {}, Vec3(0.5f), kTurnY45, false},
        {"0.6 along y, turned 45 about z", {0, 0.6f, 0}, {}, Vec3(0.5f), kTurnZ45, true},
        {"0.72 along x, turned 45 about y", {0.72f, 0, 0}, {}, Vec3(0.5f), kTurnY45, false},
        {"squashed axes reject nothing", {100, 0.2f, -50}, {}, Vec3(0.5f), kFlattened, true},
        {"the kept axis still does", {100, 0.6f, -50}, {}, Vec3(0.5f), kFlattened, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(MyPhysics::PointInBox(k.point, k.center, k.extents, k.rotation), k.inside) << k.what;
}

// Each of the six faces of a box turned about all three axes, approached along its own normal.
TEST(MyPhysicsTest, EveryFaceTurnsWithTheBox) {
    const Vec3 c{1, 2, 3}, e{0.5f, 1, 1.5f};
    const Quat q = FromEuler(30, 40, 50);
    const float radius = 0.25f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "axis " << axis << " sign " << sign);
            Vec3 dir(0.0f);
            // The other two components stay 0, so this is a unit vector along one box axis and
            // Rotate turns it into that face's world normal.
            dir[axis] = sign;
            const Vec3 normal = Rotate(q, dir);
            const Vec3 face = c + normal * e[axis];
            // The probes stay 0.001 to either side of the face because the rotated coordinates are
            // rounded, so a point meant to lie exactly on it could fall either way.
            EXPECT_TRUE(MyPhysics::PointInBox(face - 0.001f * normal, c, e, q));
            EXPECT_FALSE(MyPhysics::PointInBox(face + 0.001f * normal, c, e, q));
            // The sphere's centre is moved out along the normal, so its gap to the face is 0.249
            // here and 0.251 in the next check, around a radius of 0.25.
            EXPECT_TRUE(MyPhysics::SphereTouchesBox(face + (radius - 0.001f) * normal, radius, c, e, q));
            EXPECT_FALSE(MyPhysics::SphereTouchesBox(face + (radius + 0.001f) * normal, radius, c, e, q));
        }
}

TEST(MyPhysicsTest, BoxCornerInBoxTestsOnlyTheCornersOfB) {
    struct Case {
        const char* what;
        Vec3 centerA, extentsA;
        Quat rotationA;
        Vec3 centerB, extentsB;
        Quat rotationB;
        bool expected;
    };
    const Vec3 half(0.5f), tenth(0.1f);
    // Swapping A and B may change the answer: corners at 0.1 lie inside a half size of 0.5, but
    // not the reverse. The plus sign fails both ways, since each bar's corners stick out of the
    // other although the bars cross. Turned by 45 degrees, B at 1.2 reaches back to 1.2 - 0.707 =
    // 0.493, just inside A's face at 0.5. In the last two rows B's nearest corners are at x 0.55,
    // which only the turned A reaches.
    const Case cases[] = {
        {"identical boxes", {1, 0, 1}, half, kTurnY45, {1, 0, 1}, half, kTurnY45, true},
        {"small inside large", {}, half, kIdentity, {}, tenth, kIdentity, true},
        {"large around small", {}, tenth, kIdentity, {}, half, kIdentity, false},
        {"plus sign", {}, {2, 0.1f, 0.1f}, kIdentity, {}, {0.1f, 0.1f, 2}, kIdentity, false},
        {"plus sign swapped", {}, {0.1f, 0.1f, 2}, kIdentity, {}, {2, 0.1f, 0.1f}, kIdentity, false},
        {"apart along x", {}, half, kIdentity, {1.1f, 0, 0}, half, kIdentity, false},
        {"B turned puts a corner in", {}, half, kIdentity, {1.2f, 0, 0}, half, kTurnY45, true},
        {"A turned reaches B's corner", {}, half, kTurnY45, {0.65f, 0, 0}, tenth, kIdentity, true},
        {"A unturned misses it", {}, half, kIdentity, {0.65f, 0, 0}, tenth, kIdentity, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(
            MyPhysics::BoxCornerInBox(k.centerA, k.extentsA, k.rotationA, k.centerB, k.extentsB, k.rotationB),
            k.expected)
            << k.what;

    // Every one of B's eight corners is tried: B sits off each corner of A in turn, only its
    // opposite corner dipping in.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                // At 0.9 per axis the near corner of B is at 0.9 - 0.5 = 0.4, inside A, and its
                // other corners have at least one coordinate at 1.4. The factor 1.2 moves the near
                // corner to 1.08 - 0.5 = 0.58, outside.
                const Vec3 offset = Vec3(sx, sy, sz) * 0.9f;
                EXPECT_TRUE(MyPhysics::BoxCornerInBox({}, half, kIdentity, offset, half, kIdentity))
                    << sx << " " << sy << " " << sz;
                EXPECT_FALSE(MyPhysics::BoxCornerInBox({}, half, kIdentity, offset * 1.2f, half, kIdentity));
            }
}

TEST(MyPhysicsTest, SphereTouchesBoxJudgesEachFaceAlone) {
    struct Case {
        const char* what;
        Vec3 sphere;
        float radius;
        Quat rotation;
        bool expected;
    };
    // Each face's distance is compared with the radius on its own, as if the box had grown by the
    // radius on each axis. At (1, 1, 0) both gaps are 0.5, within 0.6, so the answer is true
    // although the edge is 0.707 away; the corner row passes likewise with 0.5 against a true
    // 0.866. In the turned row the centre lies 0.707 along two box axes, a gap of 0.207 to each
    // face, within 0.3.
    const Case cases[] = {
        {"near an edge, diagonally apart", {1, 1, 0}, 0.6f, kIdentity, true},
        {"beyond the right face", {1.2f, 0, 0}, 0.6f, kIdentity, false},
        {"exactly touching the right face", {1.5f, 0, 0}, 1.0f, kIdentity, true},
        {"beyond the left face", {-1.5f, 0, 0}, 0.99f, kIdentity, false},
        {"beyond the up face", {0, 1.5f, 0}, 0.99f, kIdentity, false},
        {"beyond the down face", {0, -1.5f, 0}, 0.99f, kIdentity, false},
        {"beyond the forward face", {0, 0, 1.5f}, 0.99f, kIdentity, false},
        {"beyond the back face", {0, 0, -1.5f}, 0.99f, kIdentity, false},
        {"centre inside", {0.2f, -0.3f, 0.1f}, 0.0f, kIdentity, true},
        {"near a corner", {1, 1, 1}, 0.5f, kIdentity, true},
        {"reached by a turned corner", {1.0f, 0, 0}, 0.3f, kTurnY45, true},
        {"missed by the unturned box", {1.0f, 0, 0}, 0.3f, kIdentity, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(MyPhysics::SphereTouchesBox(k.sphere, k.radius, {}, Vec3(0.5f), k.rotation), k.expected)
            << k.what;
}

TEST(MyPhysicsTest, SpheresTouchUpToTheSumOfRadii) {
    struct Case {
        Vec3 a;
        float ra;
        Vec3 b;
        float rb;
        bool expected;
    };
    // The limit is inclusive: 3 apart with radii 1 and 2 touches, 3.001 does not. The row at (1.5,
    // 1.5, 0) is 2.12 apart, beyond the sum of 2 although each axis differs by less, so a per-axis
    // comparison would fail it. Two zero radii at one point still touch.
    const Case cases[] = {
        {{0, 0, 0}, 1, {3, 0, 0}, 2, true}, {{0, 0, 0}, 1, {0, 0, -3}, 2, true},
        {{1, 1, 1}, 1, {1, 4, 1}, 2, true}, {{0, 0, 0}, 1, {3.001f, 0, 0}, 2, false},
        {{0, 0, 0}, 1, {2, 0, 0}, 1, true}, {{0, 0, 0}, 1, {1.5f, 1.5f, 0}, 1, false},
        {{0, 0, 0}, 0, {0, 0, 0}, 0, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(MyPhysics::SpheresTouch(k.a, k.ra, k.b, k.rb), k.expected);
        // The same pair with its arguments exchanged must give the same answer.
        EXPECT_EQ(MyPhysics::SpheresTouch(k.b, k.rb, k.a, k.ra), k.expected);
    }
}

}  // namespace
}  // namespace coil
