#include "platform/math_functions.h"

#include <array>
#include <cmath>
#include <limits>

// Range reduction and series in double; frexp, ldexp, floor, nearbyint, fmod and sqrt are
// exact (or correctly rounded) by IEEE rule, so they are safe to take from the C library.

namespace engine::Mathf {
namespace {

constexpr double kPiOver2Hi = 1.5707963267341256e+00;  // first 33 bits of π/2
constexpr double kPiOver2Lo = 6.0771005065061922e-11;  // the next bits
constexpr double kPi = 3.141592653589793238;
constexpr double kPiOver2 = 1.570796326794896619;
constexpr double kPiOver6 = 0.523598775598298873;
constexpr double kSqrt3 = 1.732050807568877294;
constexpr double kLn2 = 0.693147180559945309;
constexpr double kLog2E = 1.442695040888963407;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 1/n for the series below, folded at compile time so that no loop divides.
constexpr auto kInverse = [] {
    std::array<double, 32> a{};
    for (int n = 1; n < 32; ++n) a[n] = 1.0 / n;
    return a;
}();

// sin and cos of r in [-π/4, π/4]: Taylor series, remainder below 1e-16 there.
double SinKernel(double r) {
    double r2 = r * r;
    double p = 1.0 / 1307674368000.0;  // 1/15!
    p = p * -r2 + 1.0 / 6227020800.0;
    p = p * -r2 + 1.0 / 39916800.0;
    p = p * -r2 + 1.0 / 362880.0;
    p = p * -r2 + 1.0 / 5040.0;
    p = p * -r2 + 1.0 / 120.0;
    p = p * -r2 + 1.0 / 6.0;
    return r - r * r2 * p;
}

double CosKernel(double r) {
    double r2 = r * r;
    double p = 1.0 / 20922789888000.0;  // 1/16!
    p = p * -r2 + 1.0 / 87178291200.0;
    p = p * -r2 + 1.0 / 479001600.0;
    p = p * -r2 + 1.0 / 3628800.0;
    p = p * -r2 + 1.0 / 40320.0;
    p = p * -r2 + 1.0 / 720.0;
    p = p * -r2 + 1.0 / 24.0;
    p = p * -r2 + 0.5;
    return 1.0 - r2 * p;
}

// x = quadrant × π/2 + r with r in [-π/4, π/4]. Below 2^20 the quadrant times the 33-bit head
// of π/2 is exact; a larger angle (meaningless as an angle anyway) is first folded by the exact
// fmod.
double Reduce(double x, long long& quadrant) {
    if (std::fabs(x) > 1048576.0) x = std::fmod(x, 2.0 * kPi);
    double k = std::nearbyint(x * (2.0 / kPi));
    quadrant = static_cast<long long>(k);
    return (x - k * kPiOver2Hi) - k * kPiOver2Lo;
}

// atan of t in [0, 1]: one reduction by π/6 and the series on |t| ≤ tan(π/12).
double AtanUnit(double t) {
    double offset = 0.0;
    if (t > 0.2679491924311227) {  // tan(π/12)
        t = (t * kSqrt3 - 1.0) / (t + kSqrt3);
        offset = kPiOver6;
    }
    double t2 = t * t;
    double sum = 0.0;
    for (int n = 31; n >= 3; n -= 2) sum = sum * -t2 + kInverse[n];  // 1/3 − t²/5 + …
    return offset + (t - t * t2 * sum);
}

}  // namespace

double SinD(double x) {
    if (!std::isfinite(x)) return kNaN;
    if (x == 0.0) return x;  // keeps the sign of a zero
    long long q;
    double r = Reduce(x, q);
    switch (q & 3) {
        case 0: return SinKernel(r);
        case 1: return CosKernel(r);
        case 2: return -SinKernel(r);
        default: return -CosKernel(r);
    }
}

double CosD(double x) {
    if (!std::isfinite(x)) return kNaN;
    long long q;
    double r = Reduce(x, q);
    switch (q & 3) {
        case 0: return CosKernel(r);
        case 1: return -SinKernel(r);
        case 2: return -CosKernel(r);
        default: return SinKernel(r);
    }
}

double AtanD(double v) {
    if (std::isnan(v)) return v;
    double a = std::fabs(v);
    double r = a <= 1.0 ? AtanUnit(a) : kPiOver2 - AtanUnit(1.0 / a);
    return v < 0 ? -r : r;
}

double Atan2D(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    double sy = std::signbit(y) ? -1.0 : 1.0;
    if (y == 0.0) return std::signbit(x) ? sy * kPi : y;  // ±0 or ±π
    if (std::isinf(x)) {
        if (std::isinf(y)) return sy * (x > 0 ? kPi / 4 : 3 * kPi / 4);
        return x > 0 ? sy * 0.0 : sy * kPi;
    }
    if (x == 0.0 || std::isinf(y)) return sy * kPiOver2;
    double ax = std::fabs(x), ay = std::fabs(y);
    // The smaller over the larger keeps the argument in [0, 1] without a division overflow.
    double a = ay <= ax ? AtanUnit(ay / ax) : kPiOver2 - AtanUnit(ax / ay);
    if (x < 0) a = kPi - a;
    return sy * a;
}

double Log2D(double v) {
    if (std::isnan(v) || v < 0) return kNaN;
    if (v == 0) return -std::numeric_limits<double>::infinity();
    if (std::isinf(v)) return v;
    int e;
    double m = std::frexp(v, &e);  // v = m × 2^e, m in [0.5, 1)
    if (m < 0.7071067811865476) {
        m *= 2.0;
        --e;
    }
    // ln m = 2 atanh(s), s = (m − 1)/(m + 1), |s| ≤ 0.172.
    double s = (m - 1.0) / (m + 1.0), s2 = s * s;
    double sum = 0.0;
    for (int n = 25; n >= 3; n -= 2) sum = sum * s2 + kInverse[n];
    double ln = 2.0 * (s + s * s2 * sum);
    return e + ln * kLog2E;
}

double Exp2D(double v) {
    if (std::isnan(v)) return v;
    if (v > 1100) return std::numeric_limits<double>::infinity();
    if (v < -1100) return 0.0;
    double n = std::floor(v + 0.5);
    double r = (v - n) * kLn2;  // |r| ≤ ln2 / 2
    // e^r − 1 as r(1 + r/2(1 + r/3(…))), the Taylor series to r^16/16!.
    double sum = 0.0;
    for (int k = 16; k >= 1; --k) sum = (sum + 1.0) * r * kInverse[k];
    return std::ldexp(1.0 + sum, static_cast<int>(n));
}

float Sin(float radians) { return static_cast<float>(SinD(radians)); }
float Cos(float radians) { return static_cast<float>(CosD(radians)); }

float Tan(float radians) {
    if (!std::isfinite(radians)) return static_cast<float>(kNaN);
    if (radians == 0.0f) return radians;
    long long q;
    double r = Reduce(radians, q);
    double s = SinKernel(r), c = CosKernel(r);
    return static_cast<float>((q & 1) ? -c / s : s / c);
}

float Asin(float v) {
    double d = v;
    if (!(std::fabs(d) <= 1.0)) return static_cast<float>(kNaN);
    return static_cast<float>(Atan2D(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

float Acos(float v) {
    double d = v;
    if (!(std::fabs(d) <= 1.0)) return static_cast<float>(kNaN);
    return static_cast<float>(Atan2D(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

float Atan(float v) { return static_cast<float>(AtanD(v)); }
float Atan2(float y, float x) { return static_cast<float>(Atan2D(y, x)); }
float Exp(float v) { return static_cast<float>(Exp2D(static_cast<double>(v) * kLog2E)); }
float Log2(float v) { return static_cast<float>(Log2D(v)); }

float Pow(float x, float y) {
    double dx = x, dy = y;
    if (dy == 0.0) return 1.0f;
    if (std::isnan(dx) || std::isnan(dy)) return static_cast<float>(kNaN);
    double sign = 1.0;
    if (dx < 0) {
        if (std::floor(dy) != dy) return static_cast<float>(kNaN);
        if (std::fmod(dy, 2.0) != 0.0) sign = -1.0;
        dx = -dx;
    }
    if (dx == 0.0) return static_cast<float>(sign * (dy > 0 ? 0.0 : std::numeric_limits<double>::infinity()));
    return static_cast<float>(sign * Exp2D(dy * Log2D(dx)));
}

}  // namespace engine::Mathf
