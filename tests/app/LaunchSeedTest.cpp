// A new world each launch: play without --seed takes a fresh seed from the system, --seed
// opens the same world every time, and the run's record carries the seed the world came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HostDriver.h"
#include "app/Options.h"
#include "app/ReplayRun.h"
#include "app/Session.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

Options Launch(const std::vector<std::string>& args) {
    std::string error;
    auto o = ParseOptions(args, error);
    EXPECT_TRUE(o) << error;
    Options chosen = o.value_or(Options{});
    ChooseWorld(chosen);
    return chosen;
}

// The world a launch opens: where every snake is after a second on the start screen.
uint64_t WorldOf(const Options& o) {
    test::TempFolder folder;
    Options small = o;
    small.snakes = 4;
    Session session(small, folder.Path());
    EXPECT_EQ(StartOf(small, session).seed, o.seed) << "the record names the world's seed";
    for (int i = 0; i < 50; ++i) session.engine().Frame(session.engine().time().fixedDeltaTime);
    return HostDriver::PositionChecksum(session.engine());
}

TEST(LaunchSeed, EachLaunchWithoutSeedIsANewWorldAndSeedRepeatsOne) {
    const Options a = Launch({}), b = Launch({});
    EXPECT_NE(a.seed, b.seed);
    for (const Options& o : {a, b}) EXPECT_LE(o.seed, kMaxSeed) << "the page's address must carry it exactly";
    EXPECT_NE(WorldOf(a), WorldOf(b));

    const Options c = Launch({"--seed", "424242"}), d = Launch({"--seed", "424242"});
    EXPECT_EQ(c.seed, 424242u);
    EXPECT_EQ(d.seed, 424242u);
    EXPECT_EQ(WorldOf(c), WorldOf(d));
    EXPECT_EQ(Launch({"--seed", "0"}).seed, 0u) << "seed 0 is a seed like any other";
}

}  // namespace
}  // namespace coil
