/*
 * Checks that a snake's body follows its score and that its parallel lists stay in step while it
 * grows. There is one velocity per segment, but two more grid entries than segments, with the
 * head's first and the tail's last, so a new segment's entry goes in just before the tail's. The
 * table drives growth through SetScore, and the last test calls AddBodyPart directly to look at
 * the state between two steps.
 */
#include <gtest/gtest.h>

#include <utility>

#include "match/Match.h"
#include "support/SnakeWorld.h"

namespace coil {
namespace {

using test::SnakeWorld;

// The two lists are read by the same index, so they must be equally long.
struct GrowthCase {
    const char* name;
    int32_t bodyPartCost;
    std::vector<int32_t> scores;   // SetScore calls, in order
    std::vector<size_t> segments;  // segment count after each call
};

class SnakeGrowthTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(SnakeGrowthTest, SegmentsFollowTheScore) {
    const GrowthCase& c = GetParam();
    SnakeWorld w;
    // Changed on the template before spawning, so the snake has this cost from the start.
    w.Tpl("Snake").root()->GetComponent<Snake>()->bodyPartCost = c.bodyPartCost;
    Snake* s = w.SpawnSnake({5, 0, 5});
    std::vector<std::pair<int32_t, size_t>> raised;  // (score, segments) as the handler saw them
    // The handler records the segment count at the moment of the event, which shows whether growth
    // has already happened.
    s->scoreChanged.Subscribe([&](int32_t v) { raised.emplace_back(v, s->bodyParts.size()); });

    for (size_t i = 0; i < c.scores.size(); ++i) {
        const size_t before = s->bodyParts.size();
        const Vec3 lastBefore = s->bodyParts.back()->position();
        s->SetScore(c.scores[i]);
        EXPECT_EQ(s->score, c.scores[i]);
        ASSERT_EQ(s->bodyParts.size(), c.segments[i]) << "after SetScore(" << c.scores[i] << ")";
        ASSERT_EQ(raised.size(), i + 1) << "one scoreChanged per call";
        EXPECT_EQ(raised[i], std::make_pair(c.scores[i], before)) << "raised before any segment is added";
        EXPECT_EQ(s->gridElements.size(), s->bodyParts.size() + 2);
        EXPECT_EQ(s->segmentVelocities.size(), s->bodyParts.size());
        EXPECT_EQ(s->gridElements.back()->gameObject(), s->tail->gameObject())
            << "the tail's entry stays last";
        for (size_t k = before; k < s->bodyParts.size(); ++k) {
            const Transform& seg = *s->bodyParts[k];
            EXPECT_EQ(seg.parent(), &s->bodyPartsGO->transform());
            EXPECT_LT(glm::length(seg.position() - lastBefore), 1e-5f)
                << "new segments start on the old last one";
            // Shifted by one because entry 0 belongs to the head.
            EXPECT_EQ(s->gridElements[k + 1]->gameObject(), seg.gameObject());
            const AnyBodyPart* part = seg.gameObject()->GetComponent<AnyBodyPart>();
            EXPECT_EQ(part->Snake.get(), s);
            EXPECT_EQ(s->gridElements[k + 1]->owner.get(), s) << "searches tell own parts by the element";
            EXPECT_EQ(part->birthTime, w.engine.time().time);
        }
        w.Step();
    }
    EXPECT_EQ(Match::Of(w.engine).grid.CheckInvariant(), "");
}

// At cost 10 the growing cases fit score / 10 + 10 in integer division: 101 gives 20, both 110 and
// 119 give 21, 120 gives 22 and 131 gives 23. A fall to 40 keeps the 20 segments already there,
// and a cost of 0 leaves the 10 the snake began with.
INSTANTIATE_TEST_SUITE_P(Table, SnakeGrowthTest,
                         ::testing::Values(GrowthCase{"FirstMealDoublesThenOnePerCost",
                                                      10,
                                                      {101, 110, 119, 120},
                                                      {20, 21, 21, 22}},
                                           GrowthCase{"ThreeInOneMeal", 10, {101, 131}, {20, 23}},
                                           GrowthCase{"FallingScoreRemovesNothing", 10, {101, 40}, {20, 20}},
                                           GrowthCase{"ZeroCostAddsNone", 0, {500, 1000}, {10, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SnakeGrowth, NewSegmentIsFiledAtItsTemplatePositionUntilTheNextStep) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake({5, 0, 5});
    s->targetPoint = {20, 0, 5};
    w.Step(5);
    // The tail has to be moving beforehand, or finding it at zero after the growth would prove
    // nothing.
    ASSERT_NE(s->tailVelocity, Vec3(0.0f));
    const Vec3 oldLastVelocity = s->segmentVelocities.back();
    s->AddBodyPart();
    EXPECT_EQ(s->tailVelocity, Vec3(0.0f));
    // The former last segment is now second to last and keeps its velocity, while the new one
    // starts at rest.
    EXPECT_EQ(s->segmentVelocities[s->segmentVelocities.size() - 2], oldLastVelocity);
    EXPECT_EQ(s->segmentVelocities.back(), Vec3(0.0f));
    const GridElement& added = *s->gridElements[s->gridElements.size() - 2];
    // The entry still holds the origin, although the segment itself already stands on the old last
    // one. The grid must stay consistent in that state, and the next step brings the two together.
    EXPECT_EQ(added.worldPosition, Vec3(0.0f));
    EXPECT_EQ(Match::Of(w.engine).grid.CheckInvariant(), "");
    w.Step();
    EXPECT_LT(glm::length(added.worldPosition - added.transform()->position()), 1e-5f);
}

}  // namespace
}  // namespace coil
