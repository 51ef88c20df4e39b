// The engine's own maths functions: as accurate as a float can hold across the ranges the game
// uses (compared with the C library in double), and sane at the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/core/DetMath.h"

namespace coil {
namespace {

// Within two float ulps of the double-precision reference (or 1e-7 absolute near zero).
void ExpectClose(float got, double want, const char* what, double at) {
    // The fixed 1e-7 decides while the reference is below about 0.42; above that the allowance
    // grows with it, so a result near 100 may be off by 2.4e-5.
    const double tolerance = std::max(1e-7, std::fabs(want) * 2.4e-7);
    EXPECT_NEAR(got, want, tolerance) << what << "(" << at << ")";
}

TEST(DetMath, MatchesTheLibraryOverTheGamesRanges) {
    struct Case {
        const char* name;
        std::function<float(float)> ours;
        std::function<double(double)> reference;
        double from, to;
    };
    // Each range keeps to where the function is defined and finite. The tangent stops at 1.5,
    // short of its pole near 1.5708, and the logarithm starts above 0. Cubes take negative bases
    // because the exponent is whole, while x^2.5 starts at 0. The exponential stops at 80, below
    // the point near 88.7 where a float overflows.
    const Case cases[] = {
        {"sin", [](float x) { return det::Sin(x); }, [](double x) { return std::sin(x); }, -100, 100},
        {"cos", [](float x) { return det::Cos(x); }, [](double x) { return std::cos(x); }, -100, 100},
        {"tan", [](float x) { return det::Tan(x); }, [](double x) { return std::tan(x); }, -1.5, 1.5},
        {"asin", [](float x) { return det::Asin(x); }, [](double x) { return std::asin(x); }, -1, 1},
        {"acos", [](float x) { return det::Acos(x); }, [](double x) { return std::acos(x); }, -1, 1},
        {"atan", [](float x) { return det::Atan(x); }, [](double x) { return std::atan(x); }, -50, 50},
        {"exp", [](float x) { return det::Exp(x); }, [](double x) { return std::exp(x); }, -80, 80},
        {"log", [](float x) { return det::Log(x); }, [](double x) { return std::log(x); }, 1e-6, 1e6},
        {"pow 2^x", [](float x) { return det::Pow(2.0f, x); }, [](double x) { return std::pow(2.0, x); }, -20,
         20},
        {"pow x^3", [](float x) { return det::Pow(x, 3.0f); }, [](double x) { return x * x * x; }, -3, 3},
        {"pow x^2.5", [](float x) { return det::Pow(x, 2.5f); }, [](double x) { return std::pow(x, 2.5); }, 0,
         9},
    };
    for (const Case& c : cases)
        for (int i = 0; i <= 4000; ++i) {
            // Rounded to float before either side sees it, so both get the same input and its
            // rounding doesn't count as an error. Both ends are included: for the sine, 4001
            // points, 0.05 apart.
            const float x = static_cast<float>(c.from + (c.to - c.from) * i / 4000.0);
            ExpectClose(c.ours(x), c.reference(x), c.name, x);
        }
    // Both signs and zero for each argument cover the four quadrants, the axes and the origin.
    for (float y : {-3.0f, -0.5f, 0.0f, 0.5f, 3.0f})
        for (float x : {-2.0f, -0.25f, 0.0f, 0.25f, 2.0f})
            ExpectClose(det::Atan2(y, x), std::atan2(y, x), "atan2", y);
}

TEST(DetMath, EdgesGiveWhatTheLibraryGives) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN never equals itself, so these results need isnan rather than an equality check.
    EXPECT_TRUE(std::isnan(det::Sin(inf)));
    EXPECT_TRUE(std::isnan(det::Cos(nan)));
    EXPECT_TRUE(std::isnan(det::Log(-1.0f)));
    EXPECT_TRUE(std::isnan(det::Asin(1.5f)));
    EXPECT_TRUE(std::isnan(det::Pow(-2.0f, 0.5f)));
    EXPECT_EQ(det::Log(0.0f), -inf);
    // e^100 is beyond the largest float and gives infinity; e^-200 is below the smallest and gives
    // zero.
    EXPECT_EQ(det::Exp(100.0f), inf);
    EXPECT_EQ(det::Exp(-200.0f), 0.0f);
    EXPECT_EQ(det::Exp(0.0f), 1.0f);
    EXPECT_EQ(det::Sin(0.0f), 0.0f);
    EXPECT_EQ(det::Cos(0.0f), 1.0f);
    // A negative base is allowed when the exponent is whole, and the result keeps its sign; the
    // same base with 0.5 gave NaN above.
    EXPECT_EQ(det::Pow(-2.0f, 3.0f), -8.0f);
    EXPECT_EQ(det::Pow(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(det::Pow(10.0f, -2.0f), 0.01f);
    // On the negative x axis with y at +0 the angle is +pi, not -pi.
    EXPECT_FLOAT_EQ(det::Atan2(0.0f, -1.0f), 3.14159265f);
    EXPECT_FLOAT_EQ(det::Atan2(-1.0f, 0.0f), -1.57079633f);
    EXPECT_EQ(det::Atan2(0.0f, 0.0f), 0.0f);
}

}  // namespace
}  // namespace coil
