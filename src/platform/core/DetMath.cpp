/*
 * Computes sine, cosine, arctangent, exponential and logarithm in double by bringing the argument
 * into a small range, summing a series of fixed length there and undoing the reduction. The float
 * versions widen their input, use the double functions and round once at the end. Tangent, arcsine
 * and arccosine are built from Sin, Cos and Atan2, and Pow from Exp and Log unless the exponent is
 * a small whole number. The order of operations is part of the result: regrouping a sum or
 * changing a term count can change its last bits.
 */
#include "platform/core/DetMath.h"

#include <cmath>
#include <limits>

namespace coil::det {

namespace {

constexpr double kPi = 3.141592653589793238;
constexpr double kHalfPi = 1.570796326794896619;
constexpr double kQuarterPi = 0.785398163397448310;
// pi/2 in two parts, so that k * kHalfPiHi is exact for the k a float angle can give.
constexpr double kHalfPiHi = 1.5707963267341256;
constexpr double kHalfPiLo = 6.077100506506192e-11;
constexpr double kLn2 = 0.693147180559945309;
// ln 2 in two parts, used as the parts of pi/2 are: together they hold more digits than one
// double.
constexpr double kLn2Hi = 0.6931471803691238;
constexpr double kLn2Lo = 1.9082149292705877e-10;
constexpr double kSqrtHalf = 0.707106781186547524;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Taylor series on |r| <= pi/4, Horner's rule: the last term is below 1e-17.
double SinKernel(double r) {
    const double z = r * r;
    return r * (1.0 +
                z * (-1.0 / 6 +
                     z * (1.0 / 120 + z * (-1.0 / 5040 +
                                           z * (1.0 / 362880 + z * (-1.0 / 39916800 +
                                                                    z * (1.0 / 6227020800.0 +
                                                                         z * (-1.0 / 1307674368000.0))))))));
}
double CosKernel(double r) {
    const double z = r * r;
    return 1.0 + z * (-0.5 + z * (1.0 / 24 +
                                  z * (-1.0 / 720 +
                                       z * (1.0 / 40320 + z * (-1.0 / 3628800 +
                                                               z * (1.0 / 479001600.0 +
                                                                    z * (-1.0 / 87178291200.0 +
                                                                         z * (1.0 / 20922789888000.0))))))));
}

// r in [-pi/4, pi/4] and the quadrant of x.
double Reduce(double x, long& quadrant) {
    // k is the multiple of pi/2 nearest to x. For x = 2, 1.273 + 0.5 floors to 1, so r is 0.429 in
    // quadrant 1 and Sin(2) becomes CosKernel(0.429) = 0.909.
    const double k = std::floor(x / kHalfPi + 0.5);
    // The remainder is taken before the cast, so a huge k cannot overflow the long. fmod keeps the
    // sign: k = -1 gives -1, which turns into 3.
    quadrant = static_cast<long>(std::fmod(k, 4.0));
    if (quadrant < 0) quadrant += 4;
    // The high part must go first: it cancels most of x, and the low part then corrects the small
    // difference.
    return (x - k * kHalfPiHi) - k * kHalfPiLo;
}

// atan on [0, 1].
double AtanUnit(double x) {
    double offset = 0.0;
    // Uses atan(x) = pi/4 + atan((x - 1) / (x + 1)), which maps the rest of the range to [-0.415,
    // 0]; x = 1 gives exactly pi/4.
    if (x > 0.41421356237309503) {  // tan(pi/8): move the argument next to 0
        x = (x - 1.0) / (x + 1.0);
        offset = kQuarterPi;
    }
    const double z = x * x;
    double sum = 0.0;
    // Works inwards from the smallest term; the subtraction makes the signs alternate.
    for (int n = 27; n >= 1; n -= 2) sum = 1.0 / n - z * sum;  // |x| <= 0.415: 14 terms reach 1e-17
    return offset + x * sum;
}

}  // namespace

double Sin(double x) {
    if (!std::isfinite(x)) return kNaN;
    long q;
    const double r = Reduce(x, q);
    // Each quarter turn moves one step through sin, cos, -sin, -cos. Cos below walks the same
    // cycle one step ahead.
    switch (q) {
        case 0:
            return SinKernel(r);
        case 1:
            return CosKernel(r);
        case 2:
            return -SinKernel(r);
        default:
            return -CosKernel(r);
    }
}

double Cos(double x) {
    if (!std::isfinite(x)) return kNaN;
    long q;
    const double r = Reduce(x, q);
    switch (q) {
        case 0:
            return CosKernel(r);
        case 1:
            return -SinKernel(r);
        case 2:
            return -CosKernel(r);
        default:
            return SinKernel(r);
    }
}

// Finds the angle for the magnitudes, then mirrors it for a negative x and gives it the sign of y.
// For (1, -1) that is pi/4, then 3pi/4.
double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return kNaN;
    const double ax = std::fabs(x), ay = std::fabs(y);
    // 0/0 would be NaN, so the signs of the zeros choose between 0 and pi, positive or negative.
    if (ax == 0.0 && ay == 0.0) return std::signbit(x) ? std::copysign(kPi, y) : std::copysign(0.0, y);
    double a;
    if (std::isinf(ax) || std::isinf(ay)) {
        a = std::isinf(ax) ? (std::isinf(ay) ? kQuarterPi : 0.0) : kHalfPi;
    } else {
        // Dividing the smaller by the larger keeps the quotient within the [0, 1] that AtanUnit
        // needs.
        a = ay <= ax ? AtanUnit(ay / ax) : kHalfPi - AtanUnit(ax / ay);
    }
    if (std::signbit(x)) a = kPi - a;
    return std::copysign(a, y);
}

double Exp(double x) {
    if (std::isnan(x)) return kNaN;
    // These two cuts also keep k small enough for the cast to int below.
    if (x > 709.7) return kInf;
    if (x < -745.2) return 0.0;
    // Splits x into k * ln 2 + r, so that e^x = 2^k * e^r. For x = 1, k is 1 and r is 0.307; the
    // sum is 1.359, and doubled it is 2.718.
    const double k = std::floor(x / kLn2 + 0.5);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= ln2 / 2
    double sum = 1.0;
    // Dividing by n at each level builds up the factorials of the series.
    for (int n = 17; n >= 1; --n) sum = 1.0 + sum * r / n;
    return std::ldexp(sum, static_cast<int>(k));
}

double Log(double x) {
    if (std::isnan(x) || x < 0.0) return kNaN;
    if (x == 0.0) return -kInf;
    if (std::isinf(x)) return kInf;
    int e;
    double m = std::frexp(x, &e);  // exact: x = m * 2^e, m in [0.5, 1)
    // Centres m around 1, where the series is shortest. x = 1 arrives as 0.5 * 2^1, becomes 1 *
    // 2^0 and gives exactly 0.
    if (m < kSqrtHalf) {
        m *= 2.0;
        --e;
    }
    // ln m = 2 * (s + s^3/3 + s^5/5 + ...).
    const double s = (m - 1.0) / (m + 1.0);  // |s| <= 0.172
    const double z = s * s;
    double sum = 0.0;
    for (int n = 29; n >= 1; n -= 2) sum = 1.0 / n + z * sum;
    return 2.0 * s * sum + e * kLn2;
}

float Sin(float x) {
    return static_cast<float>(Sin(static_cast<double>(x)));
}
float Cos(float x) {
    return static_cast<float>(Cos(static_cast<double>(x)));
}
float Tan(float x) {
    const double d = x;
    return static_cast<float>(Sin(d) / Cos(d));
}
float Atan(float x) {
    return static_cast<float>(Atan2(static_cast<double>(x), 1.0));
}
float Atan2(float y, float x) {
    return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
float Asin(float x) {
    const double d = x;
    // Written as a negation so that NaN is caught as well.
    if (!(std::fabs(d) <= 1.0)) return static_cast<float>(kNaN);
    // The angle whose sine is d has the cosine sqrt(1 - d * d); Acos swaps the two arguments.
    return static_cast<float>(Atan2(d, std::sqrt((1.0 - d) * (1.0 + d))));
}
float Acos(float x) {
    const double d = x;
    if (!(std::fabs(d) <= 1.0)) return static_cast<float>(kNaN);
    return static_cast<float>(Atan2(std::sqrt((1.0 - d) * (1.0 + d)), d));
}
float Exp(float x) {
    return static_cast<float>(Exp(static_cast<double>(x)));
}
float Log(float x) {
    return static_cast<float>(Log(static_cast<double>(x)));
}

float Pow(float base, float exponent) {
    const double b = base, y = exponent;
    // Comes before the NaN test: even a NaN base to the power 0 is 1.
    if (y == 0.0) return 1.0f;
    if (std::isnan(b) || std::isnan(y)) return static_cast<float>(kNaN);
    if (y == std::floor(y) && std::fabs(y) <= 64.0) {
        // Whole powers by squaring: exact order, and negative bases work.
        long n = static_cast<long>(std::fabs(y));
        double result = 1.0, square = b;
        while (n > 0) {
            // Takes the squares that the bits of n name: for n = 5, binary 101, b and then b^4.
            // The limit of 64 means at most seven rounds.
            if (n & 1) result *= square;
            square *= square;
            n >>= 1;
        }
        return static_cast<float>(y < 0 ? 1.0 / result : result);
    }
    if (b < 0.0) return static_cast<float>(kNaN);
    if (b == 0.0) return y > 0 ? 0.0f : static_cast<float>(kInf);
    return static_cast<float>(Exp(y * Log(b)));
}

}  // namespace coil::det
