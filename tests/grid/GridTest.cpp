/*
 * These tests pin down how the cell grid sizes itself, files elements into per-cell lists and
 * answers queries. SetUp fixes the size from the ground scale and empties the lists; Add, Move and
 * Remove then keep three things in step: the lists, each element's idInGridList and its
 * worldPosition. CheckInvariant compares those three and returns an empty string when they agree,
 * so many tests end with it. The query tests rely on that state and check which cells are scanned
 * and in what order. A seeded random run at the end compares the grid with a plain recount.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <tuple>

#include "grid/GridFixture.h"

namespace coil {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Marks a row whose position must not be filed. It is a label for the expected result, not the
// index CellOf has to return: x = 5 lies past the upper edge, for example.
constexpr int32_t kOutside = -1;

using GridTest = GridFixture;

TEST_F(GridTest, CellsAlongXAtBothEdges) {
    struct Case {
        float scale;  // ground scale along x
        float x;
        int32_t cell;  // kOutside: not filed
    };
    // The cell is floor(x) plus half the cell count, rounded down. With 9 cells that is floor(x) +
    // 4, so -0.5 gives 3; with 10 cells it is floor(x) + 5, so -5 gives 0. The lower edge belongs
    // to the grid and the upper one does not.
    const Case cases[] = {
        {1.0f, -4.0f, 0},
        {1.0f, 4.999f, 8},
        {1.0f, 5.0f, kOutside},
        {1.0f, -4.0001f, kOutside},
        {1.0f, 0.0f, 4},
        {1.0f, -0.5f, 3},
        {10.0f / 9.0f, -5.0f, 0},
        {10.0f / 9.0f, 4.999f, 9},
        {10.0f / 9.0f, 5.0f, kOutside},
        {10.0f / 9.0f, -5.0001f, kOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " x " << c.x);
        // Setting up again in every row also empties the lists, so the elements of earlier rows
        // cannot disturb the count of 0 expected for an outside position.
        grid().SetUp({c.scale, 1.0f, 1.0f});
        GridElement& e = Filed({c.x, 0.0f, 0.0f});
        const CellIndex cell = grid().CellOf(e.worldPosition);
        if (c.cell == kOutside) {
            EXPECT_TRUE(grid().IsCellOutside(cell.x, cell.z));
            EXPECT_EQ(grid().FiledCount(), 0u);
            EXPECT_EQ(e.idInGridList, 0);  // Add leaves it alone
        } else {
            EXPECT_EQ(cell.x, c.cell);
            EXPECT_EQ(List(cell.x, cell.z), std::vector<GridElement*>{&e});
        }
    }
}

TEST_F(GridTest, SizeFollowsGroundScale) {
    struct Case {
        Vec3 scale;
        CellIndex size;
    };
    // Each axis is 9 times its scale, rounded with ties to even, and the y scale is ignored. A
    // negative or NaN scale, or one that rounds to 0 such as 0.05 * 9 = 0.45, empties only its own
    // axis; the other keeps its size.
    const Case cases[] = {
        {{0.5f, 1, 0.5f}, {4, 4}},    // 4.5 rounds to even
        {{1.5f, 1, 1.5f}, {14, 14}},  // 13.5 rounds to even
        {{5, 1, 5}, {45, 45}},       {{20, 7, 20}, {180, 180}}, {{5, 1, 0.5f}, {45, 4}}, {{0, 1, 5}, {0, 45}},
        {{-1, 1, 1}, {0, 9}},        {{0.05f, 1, 1}, {0, 9}},   {{kNaN, 1, 1}, {0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale.x << ", " << c.scale.z);
        logLines.clear();
        grid().SetUp(c.scale, Log());
        EXPECT_EQ(grid().gridSize(), c.size);
        EXPECT_EQ(logLines, std::vector<std::string>{"grid: " + std::to_string(c.size.x) + " x " +
                                                     std::to_string(c.size.z) + " cells"});
    }
}

TEST_F(GridTest, SetUpForgetsTheOldGrid) {
    Filed({0, 0, 0});
    // The grid grows to 45 x 45, where the origin lies in cell (22, 22). That is where the old
    // element would show up if it were carried over.
    grid().SetUp(Vec3(5.0f));
    EXPECT_EQ(grid().FiledCount(), 0u);
    EXPECT_TRUE(List(22, 22).empty());
    EXPECT_EQ(grid().CheckInvariant(), "");
}

TEST_F(GridTest, OversizedGroundGetsNoCells) {
    // One infinite or huge axis takes both axes to 0, unlike a NaN or negative scale, and the log
    // line gives the scale as the reason.
    for (const Vec3& scale : {Vec3(1e6f, 1, 1e6f), Vec3(kInf, 1, 1), Vec3(1, 1, 1e30f)}) {
        SCOPED_TRACE(testing::Message() << scale.x << " x " << scale.z);
        logLines.clear();
        grid().SetUp(scale, Log());
        EXPECT_EQ(grid().gridSize(), (CellIndex{0, 0}));
        // An assertion that stops the test, because the next line reads logLines[0].
        ASSERT_EQ(logLines.size(), 1u);
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(logLines[0].rfind("grid: 0 x 0 cells (a ground scale of ", 0), 0u) << logLines[0];
        Filed({0, 0, 0});
        EXPECT_EQ(grid().FiledCount(), 0u);
        EXPECT_TRUE(grid().QueryCells({0, 0, 0}, 5, false).empty());
    }
}

TEST_F(GridTest, AxesStayApartOnANonSquareGrid) {
    grid().SetUp({5, 1, 0.5f});  // 45 x 4: x in [-22, 23), z in [-2, 2)
    // The offsets are 22 along x and 2 along z, giving cell (20 + 22, 1 + 2). Swapped axes would
    // put z = 42 far outside the 4 rows, which the checks below would catch.
    GridElement& e = Filed({20.5f, 0, 1.5f});
    EXPECT_EQ(grid().CellOf(e.worldPosition), (CellIndex{42, 3}));
    EXPECT_EQ(List(42, 3), std::vector<GridElement*>{&e});
    EXPECT_FALSE(grid().IsCellOutside(44, 3));
    EXPECT_TRUE(grid().IsCellOutside(3, 42));
    EXPECT_TRUE(grid().IsCellOutside(44, 4));
    // The query stands in cell (41, 2), so the element is a diagonal neighbour and is found with
    // radius 1.
    EXPECT_EQ(grid().QueryCells({19.5f, 0, 0.5f}, 1, false), std::vector<GridElement*>{&e});
}

TEST_F(GridTest, NoCellsMeansEverythingIsOutside) {
    grid().SetUp({0, 1, 5});
    GridElement& e = Filed({0, 0, 0});
    EXPECT_EQ(grid().FiledCount(), 0u);
    // Move records the position even when there is no cell to file into. An element's place in the
    // world does not depend on the grid.
    grid().Move(e, {0.5f, 0, 0.5f});
    EXPECT_EQ(e.worldPosition, Vec3(0.5f, 0, 0.5f));
    EXPECT_EQ(grid().FiledCount(), 0u);
    // With no columns there is no border cell to clamp to, so even the largest radius must return
    // nothing instead of reaching into an empty table.
    for (int32_t r : {0, 1, 100, std::numeric_limits<int32_t>::max()})
        EXPECT_TRUE(grid().QueryCells({0, 0, 0}, r, false).empty());
    EXPECT_TRUE(grid().QueryCells({-30, 0, -30}, 0, false).empty());
    EXPECT_TRUE(List(0, 0).empty());
    EXPECT_EQ(grid().CheckInvariant(), "");
}

TEST_F(GridTest, RemoveClosesTheGapAndFixesIndices) {
    std::vector<GridElement*> five;
    // All five x values, 0 to 0.4, fall in cell (4, 4), so the list order is the order of filing
    // and the stored index equals i.
    for (int i = 0; i < 5; ++i) five.push_back(&Filed({0.1f * static_cast<float>(i), 0, 0.2f}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(five[i]->idInGridList, i);

    // Taking out the middle entry shifts the later ones down by one, and each must be renumbered.
    // A stale index would make that element's next removal miss its entry.
    grid().Remove(*five[2]);
    EXPECT_EQ(List(4, 4), (std::vector<GridElement*>{five[0], five[1], five[3], five[4]}));
    EXPECT_EQ(five[0]->idInGridList, 0);
    EXPECT_EQ(five[1]->idInGridList, 1);
    EXPECT_EQ(five[3]->idInGridList, 2);
    EXPECT_EQ(five[4]->idInGridList, 3);
    EXPECT_EQ(five[2]->idInGridList, GridElement::kRemovedIndex);
    EXPECT_EQ(five[2]->worldPosition, Vec3(0.2f, 0, 0.2f));  // Remove keeps the position
    EXPECT_EQ(grid().FiledCount(), 4u);
    EXPECT_EQ(grid().CheckInvariant(), "");

    grid().Remove(*five[2]);  // a second removal finds nothing to take out
    EXPECT_EQ(List(4, 4).size(), 4u);
}

TEST_F(GridTest, MoveAlwaysEndsLastInItsCell) {
    GridElement& a = Filed({0.1f, 0, 0.1f});
    GridElement& b = Filed({0.2f, 0, 0.2f});
    GridElement& c = Filed({0.3f, 0, 0.3f});

    // A move within one cell still takes the element out and appends it, so a is renumbered from 0
    // to 2. The y of 2 is stored but has no part in choosing the cell.
    grid().Move(a, {0.9f, 2.0f, 0.9f});  // same cell (4, 4)
    EXPECT_EQ(List(4, 4), (std::vector<GridElement*>{&b, &c, &a}));
    EXPECT_EQ(b.idInGridList, 0);
    EXPECT_EQ(c.idInGridList, 1);
    EXPECT_EQ(a.idInGridList, 2);
    EXPECT_EQ(a.worldPosition, Vec3(0.9f, 2.0f, 0.9f));

    grid().Move(c, {c.worldPosition});  // not even moving still re-files it
    EXPECT_EQ(List(4, 4), (std::vector<GridElement*>{&b, &a, &c}));

    grid().Move(b, {1.5f, 0, 0.5f});
    EXPECT_EQ(List(4, 4), (std::vector<GridElement*>{&a, &c}));
    EXPECT_EQ(List(5, 4), std::vector<GridElement*>{&b});
    EXPECT_EQ(b.idInGridList, 0);
    EXPECT_EQ(grid().CheckInvariant(), "");
}

TEST_F(GridTest, LeavingAndReenteringTheGrid) {
    GridElement& a = Filed({0, 0, 0});
    // x = 7 would be cell 11, so Move takes the element out of its old list and files it nowhere.
    // The removed marker shows that it was filed before.
    grid().Move(a, {7, 0, 0});
    EXPECT_EQ(a.worldPosition, Vec3(7, 0, 0));
    EXPECT_EQ(a.idInGridList, GridElement::kRemovedIndex);
    EXPECT_EQ(grid().FiledCount(), 0u);
    grid().Remove(a);  // outside: nothing to do
    EXPECT_EQ(a.idInGridList, GridElement::kRemovedIndex);
    grid().Move(a, {-3.5f, 0, 4.5f});
    EXPECT_EQ(List(0, 8), std::vector<GridElement*>{&a});
    EXPECT_EQ(a.idInGridList, 0);
    EXPECT_EQ(grid().CheckInvariant(), "");
}

TEST_F(GridTest, NonFiniteAndHugePositionsAreNeverFiled) {
    // These cover NaN, infinities, values such as 3e9 that do not fit a 32-bit integer, and the
    // floats next to its limits. Converting an out-of-range float to an integer is undefined in
    // C++, so they have to be caught before any cell index is computed.
    const Vec3 positions[] = {{kNaN, 0, 0},       {0, 0, kNaN},          {kInf, 0, 0},          {-kInf, 0, 0},
                              {0, 0, kInf},       {3e9f, 0, 0},          {-3e9f, 0, 0},         {0, 0, 3e9f},
                              {1e38f, 0, -1e38f}, {2147483520.0f, 0, 0}, {-2147483648.0f, 0, 0}};
    GridElement& inside = Filed({0.5f, 0, 0.5f});
    for (const Vec3& p : positions) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.z);
        const CellIndex c = grid().CellOf(p);
        EXPECT_TRUE(grid().IsCellOutside(c.x, c.z));
        GridElement& e = Element(p);
        grid().Add(e);
        grid().Remove(e);
        // The index a new element starts with is 0, which is also a valid list position. Neither
        // call may act on it or change it while the position is outside.
        EXPECT_EQ(e.idInGridList, 0);
        grid().Move(inside, p);
        EXPECT_EQ(inside.idInGridList, GridElement::kRemovedIndex);
        EXPECT_EQ(grid().FiledCount(), 0u);
        grid().Move(inside, {0.5f, 0, 0.5f});
        EXPECT_EQ(List(4, 4), std::vector<GridElement*>{&inside});
        EXPECT_EQ(grid().CheckInvariant(), "");
    }
    // A non-finite query point has no nearest border; a huge finite one collapses onto it.
    GridElement& border = Filed({4.5f, 0, 0.5f});
    EXPECT_TRUE(grid().QueryCells({kNaN, 0, 0}, 100, false).empty());
    EXPECT_TRUE(grid().QueryCells({kInf, 0, 0}, 100, false).empty());
    EXPECT_EQ(grid().QueryCells({3e9f, 0, 0.5f}, 1, false), std::vector<GridElement*>{&border});
}

TEST_F(GridTest, BadStoredIndexLeavesTheCellAlone) {
    // The values cover negative indices, 3 as one past the end, 999 far beyond it, and 1, which is
    // in range but holds b. The last one means Remove must check that the entry is the element
    // itself; a range check alone would take out b.
    for (int bad : {-1, 3, 1, 999, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(bad);
        grid().SetUp(Vec3(1.0f));
        GridElement& a = Filed({0.1f, 0, 0.1f});
        GridElement& b = Filed({0.2f, 0, 0.2f});
        GridElement& c = Filed({0.3f, 0, 0.3f});
        a.idInGridList = bad;

        grid().Remove(a);
        EXPECT_EQ(List(4, 4), (std::vector<GridElement*>{&a, &b, &c}));
        EXPECT_EQ(a.idInGridList, bad);
        EXPECT_EQ(b.idInGridList, 1);
        EXPECT_EQ(c.idInGridList, 2);

        // Move cannot find the old entry but still files the element at its destination. The old
        // entry in cell (4, 4) stays behind, which is why the invariant check must report
        // something.
        grid().Move(a, {2.5f, 0, 0.5f});
        EXPECT_EQ(List(4, 4), (std::vector<GridElement*>{&a, &b, &c}));
        EXPECT_EQ(List(6, 4), std::vector<GridElement*>{&a});
        EXPECT_EQ(a.idInGridList, 0);
        EXPECT_EQ(a.worldPosition, Vec3(2.5f, 0, 0.5f));
        EXPECT_NE(grid().CheckInvariant(), "");  // a now stands in two cells
    }
}

TEST_F(GridTest, InvariantCheckNamesTheFirstProblem) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*corrupt)(CellGrid& grid, GridElement& victim, GridElement& other);
        const char* expected;
    };
    // The expected text is compared in full, so a changed message format fails here. The victim is
    // filed second, hence index 1. In the swapped row both indices are wrong and the report names
    // index 0, the earlier entry.
    const Case cases[] = {
        {"index", [](CellGrid&, GridElement& v, GridElement&) { v.idInGridList = 7; },
         "cell (4, 4) index 1: element \"victim\" has idInGridList 7"},
        {"position",
         [](CellGrid&, GridElement& v, GridElement&) {
             // Writing worldPosition directly skips the re-filing that Move does: x = 3.5 belongs
             // to cell 7 while the entry stays in cell 4. Code that moves a filed element has to
             // go through Move.
             v.worldPosition = {3.5f, 0, 0.5f};
         },
         "cell (4, 4) index 1: element \"victim\" has worldPosition (3.5, 0, 0.5) of cell (7, 4)"},
        {"twice", [](CellGrid& g, GridElement& v, GridElement&) { g.Add(v); },
         "cell (4, 4) index 2: element \"victim\" is filed a second time (first at cell (4, 4) index 1)"},
        {"swapped",
         [](CellGrid&, GridElement& v, GridElement& o) { std::swap(v.idInGridList, o.idInGridList); },
         "cell (4, 4) index 0: element \"other\" has idInGridList 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid().SetUp(Vec3(1.0f));
        GridElement& other = Filed({0.5f, 0, 0.5f}, false, "other");
        GridElement& victim = Filed({0.6f, 0, 0.6f}, false, "victim");
        // A correct entry in cell (0, 0), so the check must pass over another cell without
        // complaint before it reaches the damaged one.
        Filed({-3.5f, 0, -3.5f}, true, "food");
        EXPECT_EQ(grid().CheckInvariant(), "");
        c.corrupt(grid(), victim, other);
        EXPECT_EQ(grid().CheckInvariant(), c.expected);
    }
}

// A query takes an element by its food flag as it is when it asks, and an element that changed
// kind while filed leaves cleanly.
TEST_F(GridTest, QueriesReadTheFoodFlagAtQueryTime) {
    GridElement& part = Filed({1.5f, 0, 0.5f});
    GridElement& item = Filed({1.6f, 0, 0.6f}, true);
    GridElement& other = Filed({1.7f, 0, 0.7f});
    const Vec3 from(0.5f, 0, 0.5f);
    // The flags change directly, with no call to the grid, so any record of kinds made at filing
    // time is out of date from here on. Queries and removals must still come out right.
    part.food = true;  // became food while filed
    item.food = false;
    EXPECT_EQ(grid().QueryCells(from, 1, true), std::vector<GridElement*>{&part});
    EXPECT_EQ(grid().QueryCells(from, 1, false), (std::vector<GridElement*>{&item, &other}));
    grid().Remove(part);
    grid().Remove(item);
    EXPECT_EQ(grid().QueryCells(from, 1, true), std::vector<GridElement*>{});
    EXPECT_EQ(grid().QueryCells(from, 1, false), std::vector<GridElement*>{&other});
    EXPECT_EQ(grid().FiledCount(), 1u);
    EXPECT_EQ(grid().CheckInvariant(), "");
}

TEST_F(GridTest, DestroyedElementLeavesTheGrid) {
    GridElement& a = Filed({0.5f, 0, 0.5f});
    GridElement& b = Filed({0.6f, 0, 0.6f});
    engine.Destroy(a.gameObject());
    // The object behind a may be gone after this flush, so only b is read below. It has moved up
    // from index 1 to 0.
    engine.FlushDestroyed();
    EXPECT_EQ(List(4, 4), std::vector<GridElement*>{&b});
    EXPECT_EQ(b.idInGridList, 0);
    EXPECT_EQ(grid().CheckInvariant(), "");
}

// ---------------------------------------------------------------------------------- queries

using Cells = std::vector<CellIndex>;

// Turns a query result into the cells it came from, in result order. That shows where a query went
// only while every worldPosition matches the cell the element is filed in.
Cells CellsOf(const CellGrid& grid, const std::vector<GridElement*>& found) {
    Cells out;
    for (const GridElement* e : found) out.push_back(grid.CellOf(e->worldPosition));
    return out;
}

TEST_F(GridTest, QueryScansTheClampedSquareWithoutItsOwnCell) {
    // One snake part and one food item in every cell.
    for (int x = 0; x < 9; ++x)
        for (int z = 0; z < 9; ++z) {
            Filed(CellCentre(x, z), true, "food");
            // The shift of 0.25 keeps the part in the same cell as the food. With one element of
            // each kind per cell, a query for one kind returns exactly one element per scanned
            // cell.
            Filed(CellCentre(x, z) + Vec3(0.25f, 0, 0.25f), false, "part");
        }
    struct Case {
        const char* what;
        Vec3 at;
        int32_t radius;
        Cells expected;
    };
    // Both ends of the square are clamped to the grid and the query's own cell is skipped. x =
    // -4.5 is cell -1: it clamps to column 0, and since (0, 4) is not the query's cell it is
    // returned even at radius 0. For x = -13.5, cell -10 with radius 2 spans -12 to -8 and
    // collapses to column 0 as well. A negative radius gives an empty square.
    const Case cases[] = {
        {"radius 0 inside", CellCentre(4, 4), 0, {}},
        {"radius 0 just outside scans the border cell", {-4.5f, 0, 0.5f}, 0, {{0, 4}}},
        {"corner block",
         CellCentre(0, 0),
         2,
         {{0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
        {"ring", CellCentre(4, 4), 1, {{3, 3}, {3, 4}, {3, 5}, {4, 3}, {4, 5}, {5, 3}, {5, 4}, {5, 5}}},
        {"far corner", {4.99f, 0, 4.99f}, 1, {{7, 7}, {7, 8}, {8, 7}}},
        {"far outside collapses onto column 0",
         {-13.5f, 0, 0.5f},
         2,
         {{0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}}},
        {"outside a corner", {-6, 0, 7}, 2, {{0, 8}}},
        {"too far outside to reach", {-13.5f, 0, 0.5f}, 0, {{0, 4}}},
        {"negative radius", CellCentre(4, 4), -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool food : {false, true}) {
            const auto found = grid().QueryCells(c.at, c.radius, food);
            EXPECT_EQ(CellsOf(grid(), found), c.expected) << "food " << food;
            for (const GridElement* e : found) EXPECT_EQ(e->food, food);
        }
    }
    // The largest radius must not overflow when it is added to the cell index. It covers all 81
    // cells, less the query's own, which leaves 80.
    const auto all = grid().QueryCells(CellCentre(2, 6), std::numeric_limits<int32_t>::max(), false);
    EXPECT_EQ(all.size(), 80u);
    // Only 8 parts can match around the origin, so a capacity of 20 shows that room is reserved up
    // front.
    EXPECT_GE(grid().QueryCells({}, 1, false).capacity(), 20u);
}

TEST_F(GridTest, QueryOrderIsCellXThenZThenListOrder) {
    // Filing order is deliberately different from cell order: p1 in cell (5, 5) comes first, yet r
    // in (3, 3) must lead the result. Inside a cell, filing order decides, so p1 precedes p2.
    GridElement& p1 = Filed(CellCentre(5, 5));
    GridElement& q = Filed(CellCentre(3, 5));
    Filed(CellCentre(5, 5), true);
    GridElement& p2 = Filed(CellCentre(5, 5) + Vec3(0.1f, 0, 0));
    GridElement& r = Filed(CellCentre(3, 3));
    GridElement& s = Filed(CellCentre(4, 5));
    // Skipping goes by cell, not by position or identity, so an element that merely shares the
    // query's cell is left out at any radius.
    GridElement& mine = Filed(CellCentre(4, 4) + Vec3(0.01f, 0, 0));  // same cell as the query
    GridElement& far = Filed(CellCentre(6, 4));
    EXPECT_EQ(grid().QueryCells(CellCentre(4, 4), 1, false),
              (std::vector<GridElement*>{&r, &q, &s, &p1, &p2}));
    auto wider = grid().QueryCells(CellCentre(4, 4), 2, false);
    EXPECT_EQ(wider, (std::vector<GridElement*>{&r, &q, &s, &p1, &p2, &far}));
    EXPECT_EQ(std::count(wider.begin(), wider.end(), &mine), 0);

    // The position does not change, but the re-filing alters the order of the results. Callers
    // that depend on the order see the effect of every Move.
    grid().Move(p1, p1.worldPosition);  // now behind p2 in its cell
    EXPECT_EQ(grid().QueryCells(CellCentre(4, 4), 1, false),
              (std::vector<GridElement*>{&r, &q, &s, &p2, &p1}));
}

TEST_F(GridTest, QueryKeepsListOrderInCellsOfOneKindAndMixedOnes) {
    GridElement& a1 = Filed(CellCentre(3, 4));  // parts only
    GridElement& a2 = Filed(CellCentre(3, 4));
    GridElement& f1 = Filed(CellCentre(4, 5), true);  // food only
    GridElement& f2 = Filed(CellCentre(4, 5), true);
    GridElement& m1 = Filed(CellCentre(5, 5), true);  // mixed
    GridElement& m2 = Filed(CellCentre(5, 5));
    GridElement& m3 = Filed(CellCentre(5, 5), true);
    GridElement& m4 = Filed(CellCentre(5, 5));
    EXPECT_EQ(grid().QueryCells(CellCentre(4, 4), 1, false), (std::vector<GridElement*>{&a1, &a2, &m2, &m4}));
    EXPECT_EQ(grid().QueryCells(CellCentre(4, 4), 1, true), (std::vector<GridElement*>{&f1, &f2, &m1, &m3}));

    // Moves and removals keep the counts: the mixed cell turns food only, the food cell mixed.
    grid().Move(m2, CellCentre(4, 5));
    grid().Remove(m4);
    grid().Move(a1, a1.worldPosition);
    EXPECT_EQ(grid().QueryCells(CellCentre(4, 4), 1, false), (std::vector<GridElement*>{&a2, &a1, &m2}));
    EXPECT_EQ(grid().QueryCells(CellCentre(4, 4), 1, true), (std::vector<GridElement*>{&f1, &f2, &m1, &m3}));
    // The buffer starts with an element that is also a match. If the query appended without
    // clearing, f1 would appear twice.
    std::vector<GridElement*> out{&f1};  // the buffer form starts from empty
    grid().QueryCells(CellCentre(4, 4), 1, true, out);
    EXPECT_EQ(out, (std::vector<GridElement*>{&f1, &f2, &m1, &m3}));
    EXPECT_EQ(grid().CheckInvariant(), "");
}

TEST_F(GridTest, WorldRadiusPicksTheCellRadius) {
    struct Case {
        float radius;
        int32_t cells;
    };
    // The ordinary rows fit radius + 0.5 rounded with ties to even: 2 becomes 2.5 and then 2,
    // while 3 becomes 3.5 and then 4. NaN counts as 0, and values too large for an int32_t stop at
    // its limits.
    const Case cases[] = {{0, 0},
                          {0.4f, 1},
                          {0.5f, 1},
                          {1, 2},
                          {1.5f, 2},
                          {2, 2},
                          {2.5f, 3},
                          {3, 4},
                          {-0.5f, 0},
                          {-1.5f, -1},
                          {kNaN, 0},
                          {1e30f, INT32_MAX},
                          {kInf, INT32_MAX},
                          {-kInf, INT32_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(CellGrid::CellRadiusFor(c.radius), c.cells) << "radius " << c.radius;

    GridElement& near = Filed(CellCentre(5, 4));
    GridElement& twoAway = Filed(CellCentre(6, 4));
    // Radius 0 becomes a cell radius of 0, which leaves only the query's own cell, and that one is
    // skipped.
    EXPECT_TRUE(grid().QueryRadius(CellCentre(4, 4), 0.0f, false).empty());
    EXPECT_EQ(grid().QueryRadius(CellCentre(4, 4), 0.4f, false), std::vector<GridElement*>{&near});
    EXPECT_EQ(grid().QueryRadius(CellCentre(4, 4), 1.0f, false),
              (std::vector<GridElement*>{&near, &twoAway}));
    EXPECT_EQ(grid().QueryRadius(CellCentre(4, 4), kInf, false).size(), 2u);
}

// Random walks, exits and withdrawals: the invariant holds after every step, and queries return
// exactly the filed elements of the square, in cell order.
TEST_F(GridTest, RandomTrafficKeepsTheInvariant) {
    // x runs over [-9, 9) and z over [-7, 7), while positions are drawn from -12 to 12, so
    // elements regularly start, land or walk outside.
    grid().SetUp({2, 1, 1.5f});  // 18 x 14
    // The fixed seed repeats the same run each time with a given standard library, so a step
    // number in a failure message can be reached again.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> anywhere(-12.0f, 12.0f);
    std::uniform_real_distribution<float> step(-0.6f, 0.6f);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<GridElement*> elements;
    // Remembers which elements were taken out by Remove. Their worldPosition may still lie inside
    // the grid, so position alone cannot tell whether they are filed.
    std::vector<bool> withdrawn;
    for (int i = 0; i < 100; ++i) {
        elements.push_back(&Filed({anywhere(rng), 0, anywhere(rng)}, i % 3 == 0));
        withdrawn.push_back(false);
    }
    // The model the grid is measured against: an element is filed when it has not been withdrawn
    // and its position lies in a cell. Both Move branches below clear the withdrawn flag, because
    // Move files an element again even after Remove.
    auto filed = [&](size_t i) {
        const CellIndex c = grid().CellOf(elements[i]->worldPosition);
        return !withdrawn[i] && !grid().IsCellOutside(c.x, c.z);
    };
    for (int stepNo = 0; stepNo < 3000; ++stepNo) {
        const size_t i = static_cast<size_t>(pick(rng));
        GridElement& e = *elements[i];
        const int op = pick(rng);
        if (op < 80) {
            grid().Move(e, e.worldPosition + Vec3(step(rng), 0, step(rng)));
            withdrawn[i] = false;
        } else if (op < 88) {
            // One value in a hundred sends z to NaN. Small steps keep it NaN, so such an element
            // stays unfiled until another jump gives it a finite position.
            grid().Move(e, {anywhere(rng), 0, op == 80 ? kNaN : anywhere(rng)});
            withdrawn[i] = false;
        } else if (op < 94) {
            grid().Remove(e);
            withdrawn[i] = true;
        } else if (withdrawn[i]) {
            // Add is called only for withdrawn elements, because adding one that is already filed
            // would enter it a second time and break the invariant.
            grid().Add(e);
            withdrawn[i] = false;
        }
        ASSERT_EQ(grid().CheckInvariant(), "") << "step " << stepNo;
        size_t expectedFiled = 0;
        for (size_t k = 0; k < elements.size(); ++k) expectedFiled += filed(k) ? 1 : 0;
        ASSERT_EQ(grid().FiledCount(), expectedFiled) << "step " << stepNo;

        if (stepNo % 50 != 0) continue;
        const Vec3 at{anywhere(rng), 0, anywhere(rng)};
        const int32_t r = pick(rng) % 4;
        // Queries run every 50 steps, so this alternates: food at multiples of 100 and parts at
        // the steps halfway between.
        const bool food = stepNo % 100 == 0;
        const auto found = grid().QueryCells(at, r, food);
        const CellIndex c = grid().CellOf(at);
        const CellIndex size = grid().gridSize();
        // Repeats the clamped square independently of the grid. For example, c.x = -3 with r = 1
        // gives -4 and -2, and both clamp to column 0. std::clamp needs its lower bound not above
        // the upper one, which holds because this grid has cells on both axes.
        const int x0 = std::clamp(c.x - r, 0, size.x - 1), x1 = std::clamp(c.x + r, 0, size.x - 1);
        const int z0 = std::clamp(c.z - r, 0, size.z - 1), z1 = std::clamp(c.z + r, 0, size.z - 1);
        std::vector<GridElement*> expected;
        for (size_t k = 0; k < elements.size(); ++k) {
            const CellIndex ec = grid().CellOf(elements[k]->worldPosition);
            // When the query point is outside, no filed element can share its cell, so the last
            // condition excludes nothing.
            if (filed(k) && elements[k]->food == food && ec.x >= x0 && ec.x <= x1 && ec.z >= z0 &&
                ec.z <= z1 && !(ec == c))
                expected.push_back(elements[k]);
        }
        // The expected list is in element order and the result in cell order, so both are sorted
        // by address to compare membership only. The cell order is checked separately, on the
        // unsorted result.
        auto sorted = found;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(sorted, expected) << "step " << stepNo;
        for (size_t k = 1; k < found.size(); ++k) {
            const CellIndex a = grid().CellOf(found[k - 1]->worldPosition),
                            b = grid().CellOf(found[k]->worldPosition);
            // Compares x first and then z. Equal cells are allowed because several elements can
            // share one.
            ASSERT_LE(std::tie(a.x, a.z), std::tie(b.x, b.z));
        }
    }
}

}  // namespace
}  // namespace coil
