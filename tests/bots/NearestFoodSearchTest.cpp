/*
 * Compares several ways of finding the nearest food for each head and requires identical bits from
 * them. Plain is a simple loop that serves as the yardstick; BruteForce runs the per-head job
 * directly, Columns the span version, Bucketed the grid job by hand, and Scheduled the public
 * entry point on real workers. They all take plain vectors, copy them into SearchArrays, and
 * return the results as a vector, so any two can be compared with ExpectSame. The shared rule is
 * that the first strictly nearest entry in array order wins, and a head with no usable distance
 * gets the origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bots/FindNearestFoodJob.h"
#include "platform/jobs/JobSystem.h"

namespace coil {
namespace {

using jobs::NativeArray;

// The three arrays of one search, released at the end of the scope.
struct SearchArrays {
    NativeArray<Vec3> food, heads, results;
    // There is one result slot per head, whatever the amount of food, so result i belongs to head
    // i.
    SearchArrays(const std::vector<Vec3>& f, const std::vector<Vec3>& h)
        : food(NativeArray<Vec3>::CopyOf(std::span<const Vec3>(f))),
          heads(NativeArray<Vec3>::CopyOf(std::span<const Vec3>(h))),
          results(NativeArray<Vec3>::Allocate(h.size(), true)) {}
    // The arrays are freed by hand here, so a job that uses them has to be complete before the
    // scope ends.
    ~SearchArrays() {
        food.Release();
        heads.Release();
        results.Release();
    }
    // Copies the values out, so the returned vector stays valid after the destructor has released
    // the array.
    std::vector<Vec3> Results() const { return {results.data(), results.data() + results.size()}; }
};

// The search as plainly as it can be written.
std::vector<Vec3> Plain(const std::vector<Vec3>& food, const std::vector<Vec3>& heads) {
    std::vector<Vec3> out(heads.size(), Vec3(0.0f));
    for (size_t i = 0; i < heads.size(); ++i) {
        // Starting at the largest float means an infinite or NaN distance never passes the
        // comparison below, and the head keeps the origin set above.
        float best = kMaxFloat;
        for (const Vec3& p : food) {
            const float d = FoodDistanceSq(p, heads[i]);
            // Strictly less: of two equally near items the earlier one stays. With <= the last one
            // would win and every tie case would change.
            if (d < best) {
                out[i] = p;
                best = d;
            }
        }
    }
    return out;
}

// Runs the job's Execute once per head on the calling thread, which leaves scheduling out of the
// comparison.
std::vector<Vec3> BruteForce(const std::vector<Vec3>& food, const std::vector<Vec3>& heads) {
    SearchArrays a(food, heads);
    const FindNearestFoodJob job(a.food, a.heads, a.results);
    for (size_t i = 0; i < heads.size(); ++i) job.Execute(static_cast<int>(i));
    return a.Results();
}

std::vector<Vec3> Columns(const std::vector<Vec3>& food, const std::vector<Vec3>& heads) {
    SearchArrays a(food, heads);
    SearchNearestFoodBruteForce(a.food.AsSpan(), a.heads.AsSpan(), a.results.AsSpan());
    return a.Results();
}

// Does by hand the steps the grid job depends on: Build sorts the food into buckets, OrderHeads
// prepares the heads, and only then may items execute. The buckets own arrays of their own, so
// they are released separately from SearchArrays.
std::vector<Vec3> Bucketed(const std::vector<Vec3>& food, const std::vector<Vec3>& heads) {
    SearchArrays a(food, heads);
    FindNearestFoodGridJob job{a.food, a.heads, a.results, {}};
    EXPECT_TRUE(job.buckets.Build(a.food.AsSpan()));
    job.buckets.OrderHeads(a.heads.AsSpan());
    // One item covers up to kHeadsPerItem heads, and the loop rounds up: if an item held 4 heads,
    // 7 heads would need items 0 and 1, the second only partly filled.
    for (int item = 0; item * FindNearestFoodGridJob::kHeadsPerItem < static_cast<int>(heads.size()); ++item)
        job.Execute(item);
    job.buckets.Release();
    return a.Results();
}

// The buckets are declared outside the call because the scheduled job may still be using them
// after it returns. They and the arrays can be released only after Complete.
std::vector<Vec3> Scheduled(const std::vector<Vec3>& food, const std::vector<Vec3>& heads, int workers) {
    jobs::JobSystem::SetWorkerCount(workers);
    SearchArrays a(food, heads);
    FoodBuckets buckets;
    jobs::JobHandle handle = ScheduleNearestFoodSearch(a.food, a.heads, a.results, buckets);
    handle.Complete();
    buckets.Release();
    return a.Results();
}

// Bit for bit, so that a sign of zero or a rounding difference shows.
void ExpectSame(const std::vector<Vec3>& expected, const std::vector<Vec3>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Comparing with == would let -0.0f pass for 0.0f, and it would report two identical NaNs
        // as different; comparing bytes does neither.
        if (std::memcmp(&expected[i], &actual[i], sizeof(Vec3)) != 0) {
            ADD_FAILURE() << "head " << i << ": expected (" << expected[i].x << ", " << expected[i].y << ", "
                          << expected[i].z << "), got (" << actual[i].x << ", " << actual[i].y << ", "
                          << actual[i].z << ")";
            // Stops at the first difference, since one fault often spoils many heads and would
            // flood the output.
            return;
        }
    }
}

class JobSystemGuard : public ::testing::Test {
  protected:
    // The worker count is shared by the whole process, so it is put back after each test, also
    // when an assertion has ended the test early.
    ~JobSystemGuard() override { jobs::JobSystem::Reset(); }
};

// ------------------------------------------------------------------------------ the reference

TEST(FindNearestFoodJob, FirstStrictlyNearestPositionInArrayOrder) {
    struct Case {
        const char* name;
        std::vector<Vec3> food;
        Vec3 head;
        Vec3 expected;
    };
    // The gap between huge and -huge is 6e38, beyond the float maximum of about 3.4e38, so the
    // distance becomes infinite and the item is never chosen.
    const float huge = 3e38f;
    const std::vector<Case> cases = {
        {"no food: the origin", {}, {4, 0, 4}, {0, 0, 0}},
        {"single item", {{2, 0, 3}}, {0, 0, 0}, {2, 0, 3}},
        {"tie: the earlier entry", {{1, 0, 0}, {-1, 0, 0}}, {0, 0, 0}, {1, 0, 0}},
        {"tie the other way round", {{-1, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {-1, 0, 0}},
        {"nearest wins wherever it is", {{5, 0, 0}, {0, 0, 3}, {0, 0, 2}, {0, 0, -2}}, {0, 0, 0}, {0, 0, 2}},
        {"height counts", {{0, 5, 0}, {2, 0, 0}}, {0, 0, 0}, {2, 0, 0}},
        {"beyond the largest float never wins", {{huge, 0, 0}}, {-huge, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::vector<Vec3>& got : {BruteForce(c.food, {c.head}), Columns(c.food, {c.head})}) {
            EXPECT_EQ(got[0].x, c.expected.x);
            EXPECT_EQ(got[0].y, c.expected.y);
            EXPECT_EQ(got[0].z, c.expected.z);
        }
    }
}

// ------------------------------------------------------------------------------ the bucketed search

struct Spread {
    const char* name;
    // Both generators take the engine by reference, so each call moves it on and the next point
    // differs.
    std::function<Vec3(std::mt19937&)> food;
    std::function<Vec3(std::mt19937&)> head;
};

float Uniform(std::mt19937& rng, float a, float b) {
    return std::uniform_real_distribution<float>(a, b)(rng);
}
// Both ends are included, unlike the real distribution above, which leaves out its upper end.
float Integer(std::mt19937& rng, int a, int b) {
    return static_cast<float>(std::uniform_int_distribution<int>(a, b)(rng));
}

std::vector<Spread> Spreads() {
    return {
        {"uniform, heads partly outside",
         [](std::mt19937& r) { return Vec3(Uniform(r, -50, 50), 0, Uniform(r, -50, 50)); },
         [](std::mt19937& r) {
             // C++ does not fix the order in which these arguments are evaluated, so the points
             // for one seed may differ between compilers. That is harmless, as the reference is
             // computed from the same points.
             return Vec3(Uniform(r, -70, 70), Uniform(r, -0.5f, 0.5f), Uniform(r, -70, 70));
         }},
        {"integer lattice, many exact ties",
         [](std::mt19937& r) { return Vec3(Integer(r, -10, 10), 0, Integer(r, -10, 10)); },
         [](std::mt19937& r) { return Vec3(Integer(r, -24, 24) * 0.5f, 0, Integer(r, -24, 24) * 0.5f); }},
        {"lattice with heights",
         [](std::mt19937& r) { return Vec3(Integer(r, -6, 6), Integer(r, -2, 2), Integer(r, -6, 6)); },
         [](std::mt19937& r) { return Vec3(Integer(r, -8, 8), Integer(r, -3, 3), Integer(r, -8, 8)); }},
        {"dense cluster and a few strays",
         [](std::mt19937& r) {
             // About 95 in 100 items crowd into a 2 x 2 square while the strays stretch the field
             // to 1000 x 1000, which makes the food per cell very uneven.
             return Uniform(r, 0, 1) < 0.95f ? Vec3(Uniform(r, -1, 1), 0, Uniform(r, -1, 1))
                                             : Vec3(Uniform(r, -500, 500), 0, Uniform(r, -500, 500));
         },
         [](std::mt19937& r) { return Vec3(Uniform(r, -600, 600), 0, Uniform(r, -600, 600)); }},
        {"one line of food", [](std::mt19937& r) { return Vec3(3.0f, 0, Integer(r, -100, 100) * 0.25f); },
         [](std::mt19937& r) { return Vec3(Uniform(r, -10, 10), 0, Uniform(r, -30, 30)); }},
        {"all on one spot", [](std::mt19937&) { return Vec3(1.5f, 0, -2.5f); },
         [](std::mt19937& r) { return Vec3(Uniform(r, -5, 5), 0, Uniform(r, -5, 5)); }},
        {"far from the origin",
         [](std::mt19937& r) { return Vec3(1e6f + Uniform(r, 0, 64), 0, -1e6f + Integer(r, 0, 64)); },
         [](std::mt19937& r) { return Vec3(1e6f + Uniform(r, -8, 72), 0, -1e6f + Uniform(r, -8, 72)); }},
    };
}

TEST(FindNearestFoodGridJob, SameResultsAsBruteForce) {
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {7, 3}, {50, 40}, {300, 1000}, {200, 20000}};
    // Every combination gets its own seed, 35 for the 7 spreads and 5 sizes, so adding a spread or
    // size in the middle changes the data of those after it.
    uint32_t seed = 1;
    for (const Spread& spread : Spreads()) {
        for (auto [headCount, foodCount] : sizes) {
            SCOPED_TRACE(std::string(spread.name) + ", " + std::to_string(headCount) + " heads, " +
                         std::to_string(foodCount) + " food");
            std::mt19937 rng(seed++);
            std::vector<Vec3> food(static_cast<size_t>(foodCount)), heads(static_cast<size_t>(headCount));
            for (Vec3& p : food) p = spread.food(rng);
            for (Vec3& h : heads) h = spread.head(rng);
            // Some heads exactly on food.
            for (size_t i = 0; i < heads.size(); i += 5) heads[i] = food[(i * 7) % food.size()];
            const std::vector<Vec3> reference = Plain(food, heads);
            ExpectSame(reference, BruteForce(food, heads));
            ExpectSame(reference, Columns(food, heads));
            ExpectSame(reference, Bucketed(food, heads));
        }
    }
}

TEST(FindNearestFoodGridJob, TiesLyingExactlyOnACellBorder) {
    // A 3 x 4 lattice gives cells of exactly 1 x 1 with borders on the food; listed backwards, the
    // farther cell holds the earlier of two equally near items.
    std::vector<Vec3> food;
    // For example, the head (0.5, 0, 0) is equally far from (1, 0, 0), at index 7, and (0, 0, 0),
    // at index 11. The answer must be (1, 0, 0), even if the search looks into the other cell
    // first.
    for (int x = 2; x >= 0; --x)
        for (int z = 3; z >= 0; --z) food.emplace_back(static_cast<float>(x), 0, static_cast<float>(z));
    std::vector<Vec3> heads;
    // Half steps from -1 to 3 in x and -1 to 4 in z put heads on items, midway between them, and
    // one unit outside the lattice on each side.
    for (int x = -2; x <= 6; ++x)
        for (int z = -2; z <= 8; ++z) heads.emplace_back(x * 0.5f, 0, z * 0.5f);
    ExpectSame(BruteForce(food, heads), Bucketed(food, heads));
}

TEST(FindNearestFoodGridJob, PositionsThatCannotBeBucketedFallBackToBruteForce) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vec3> food;
    for (int i = 0; i < 1000; ++i)
        food.emplace_back(static_cast<float>(i % 40), 0, static_cast<float>(i / 40));
    std::vector<Vec3> heads(400, Vec3(3.2f, 0, 7.9f));
    // Odd heads do not stop the buckets from being built, because Build sees only the food. Each
    // of these three must still end at the origin, as in the plain loop.
    heads[1] = {nan, 0, 0};
    heads[2] = {inf, 0, 1};
    heads[3] = {2, nan, 2};  // no distance is below the largest float: nothing written
    ExpectSame(Plain(food, heads), BruteForce(food, heads));
    ExpectSame(Plain(food, heads), Columns(food, heads));
    ExpectSame(Plain(food, heads), Bucketed(food, heads));

    // A single NaN among 1000 items makes Build refuse the whole set and leave the buckets
    // unbuilt.
    food[500] = {nan, 0, 0};
    FoodBuckets b;
    EXPECT_FALSE(b.Build(std::span<const Vec3>(food)));
    EXPECT_FALSE(b.IsBuilt());
    // 400 heads times 1000 items are 400,000 pairs, enough for the scheduled search to want
    // buckets, so this goes through the fallback after Build has refused.
    ExpectSame(BruteForce(food, heads), Scheduled(food, heads, 1));
}

// ------------------------------------------------------------------------------ scheduling

class ScheduleNearestFoodSearchTest : public JobSystemGuard {};

TEST_F(ScheduleNearestFoodSearchTest, SameResultsWhateverTheWorkerCount) {
    // Below and above the size at which the search switches to buckets.
    const std::vector<std::pair<int, int>> sizes = {{30, 300}, {500, 4000}, {2000, 2000}};
    std::mt19937 rng(7);
    for (auto [headCount, foodCount] : sizes) {
        SCOPED_TRACE(std::to_string(headCount) + " heads, " + std::to_string(foodCount) + " food");
        std::vector<Vec3> food(static_cast<size_t>(foodCount)), heads(static_cast<size_t>(headCount));
        // The lattice has 61 x 61 = 3721 spots, so 4000 items must repeat some of them, and ties
        // between different spots are possible too.
        for (Vec3& p : food) p = Vec3(Integer(rng, -30, 30), 0, Integer(rng, -30, 30));
        for (Vec3& h : heads)
            h = Vec3(Uniform(rng, -35, 35), Uniform(rng, -0.1f, 0.1f), Uniform(rng, -35, 35));
        const std::vector<Vec3> reference = BruteForce(food, heads);
        for (int workers : {1, 2, 0}) {
            SCOPED_TRACE("workers " + std::to_string(workers));
            ExpectSame(reference, Scheduled(food, heads, workers));
        }
    }
}

TEST_F(ScheduleNearestFoodSearchTest, NoHeadsSchedulesNothing) {
    SearchArrays a({{1, 0, 1}}, {});
    FoodBuckets buckets;
    jobs::JobHandle handle = ScheduleNearestFoodSearch(a.food, a.heads, a.results, buckets);
    EXPECT_TRUE(handle.IsCompleted());
    // Without heads no buckets are built either, so a caller has only its own arrays to release.
    EXPECT_FALSE(buckets.IsBuilt());
}

}  // namespace
}  // namespace coil
