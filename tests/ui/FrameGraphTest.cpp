// The frame graph shows the newest frames, oldest on the left, with the budget halfway up and
// the frames over it in another colour.
#include <gtest/gtest.h>

#include "platform/ui/FrameGraph.h"

namespace coil {
namespace {

TEST(FrameGraph, BarsFollowTheLastFramesAndTheBudgetLineSitsHalfwayUp) {
    FrameGraph graph;
    for (int i = 0; i < FrameGraph::kFrames + 10; ++i) graph.Add(i < 10 ? 50.0 : 5.0);
    graph.Add(15.0);  // the newest, over a 10 ms budget
    graph.Add(0.0);   // nothing to draw
    EXPECT_EQ(graph.Count(), FrameGraph::kFrames);

    DrawList list;
    const Vec2 screen(720, 1280);
    graph.AddTo(list, screen, 10.0);
    ASSERT_EQ(list.ui.size(), static_cast<size_t>(FrameGraph::kFrames) + 1);  // back, bars, budget line
    const UiRectItem& back = list.ui.front().rect;
    const UiRectItem& line = list.ui.back().rect;
    EXPECT_FLOAT_EQ(line.position.y, back.position.y);
    EXPECT_FLOAT_EQ(line.size.x, back.size.x);
    EXPECT_LE(back.position.y + back.size.y * 0.5f, screen.y) << "on the screen";
    // The bars: a 5 ms frame reaches a quarter of the way, the 15 ms one three quarters and red.
    const UiRectItem& within = list.ui[1].rect;
    const UiRectItem& over = list.ui[list.ui.size() - 2].rect;
    EXPECT_FLOAT_EQ(within.size.y, back.size.y * 0.25f);
    EXPECT_FLOAT_EQ(over.size.y, back.size.y * 0.75f);
    EXPECT_GT(over.position.x, within.position.x);
    EXPECT_NE(over.color.r, within.color.r);
    EXPECT_GT(over.color.r, over.color.g);
}

}  // namespace
}  // namespace coil
