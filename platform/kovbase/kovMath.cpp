// Special functions of the expression grammar.
//
// Each is computed in long double (64 significant bits and an exponent
// range far beyond the double's) and rounded to double once at the end:
// the eleven guard bits absorb the roundings of the intermediate steps, and
// squares and products of doubles (d*d in lorentz, Γ(a+b) in beta, x - y in
// dbern) can neither overflow nor underflow on the way.
#include "kovMath.h"

#include <cmath>
#include <limits>

#include <quadmath.h>

namespace {

using Real = long double;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr Real PI = 3.141592653589793238462643383279502884L;

// bern(t) = t / (e^t - 1).
Real bern(Real t)
{
    if (t == 0.0L) {
        return 1.0L;
    }
    if (t > 30.0L) {
        // t e^-t / (1 - e^-t): e^t would overflow; e^-t keeps its digits
        // down to where the result underflows a double anyway.
        return t * std::exp(-t) / -std::expm1(-t);
    }
    // expm1 keeps every digit of e^t - 1 for small t, so the quotient does
    // not cancel the way t / (exp(t) - 1) does.
    return t / std::expm1(t);
}

// bern'(t) = (e^t - 1 - t e^t) / (e^t - 1)^2.
Real bernDerivative(Real t)
{
    if (std::fabs(t) < 0.5L) {
        // Series about 0 in the Bernoulli numbers B2k / (2k-1)!: the closed
        // form cancels there (its numerator is -t^2/2 beside terms of size
        // t). Ten terms reach 1e-22 at |t| = 0.5.
        static const Real C[] = {1.0L / 6.0L,
                                 -1.0L / 180.0L,
                                 1.0L / 5040.0L,
                                 -1.0L / 151200.0L,
                                 1.0L / 4790016.0L,
                                 -691.0L / 108972864000.0L,
                                 1.0L / 5337446400.0L,
                                 -3617.0L / 666913927680000.0L,
                                 43867.0L / 283838567620608000.0L,
                                 -174611.0L / 40142883134914560000.0L};
        const Real t2 = t * t;
        Real sum = 0.0L;
        for (int k = 9; k >= 0; --k) {
            sum = sum * t2 + C[k];
        }
        return -0.5L + t * sum;
    }
    if (t > 30.0L) {
        // Numerator and denominator scaled by e^-2t.
        const Real e = std::exp(-t);
        const Real d = -std::expm1(-t);
        return (e * d - t * e) / (d * d);
    }
    const Real d = std::expm1(t);
    return (d - t * std::exp(t)) / (d * d);
}

// (bern(x) - bern(y)) / (x - y) for x + y >= 0, where bern lies in (0, 1].
Real dbernRight(Real x, Real y)
{
    const Real h = x - y;
    if (h == 0.0L) {
        return bernDerivative(x);
    }
    if (std::fabs(h) >= 1.0L) {
        // Far apart: bern(x) and bern(y) differ by a good part of their
        // size, so the quotient keeps its digits.
        return (bern(x) - bern(y)) / h;
    }
    // Close: the mean of bern' over [y, x] by 8-point Gauss-Legendre. bern'
    // is analytic within 2 pi of the real axis, so over an interval
    // shorter than 1 the rule is exact to far below a double's last digit;
    // its terms all have one sign, so nothing cancels.
    static const Real NODE[4] = {0.1834346424956498049394761L, 0.5255324099163289858177390L,
                                 0.7966664774136267395915539L, 0.9602898564975362316835609L};
    static const Real WEIGHT[4] = {0.3626837833783619829651504L, 0.3137066458778872873379622L,
                                   0.2223810344533744705443560L, 0.1012285362903762591525314L};
    const Real middle = 0.5L * (x + y);
    const Real half = 0.5L * h;
    Real sum = 0.0L;
    for (int i = 0; i < 4; ++i) {
        sum += WEIGHT[i] *
               (bernDerivative(middle + half * NODE[i]) + bernDerivative(middle - half * NODE[i]));
    }
    return 0.5L * sum;
}

// Stirling's remainder lgamma(a) - ((a - 1/2) ln a - a + ln(2 pi)/2), for
// a >= 20, where eight terms of its series reach 1e-21.
Real stirlingRemainder(Real a)
{
    static const Real C[] = {1.0L / 12.0L,    -1.0L / 360.0L,      1.0L / 1260.0L,
                             -1.0L / 1680.0L, 1.0L / 1188.0L,      -691.0L / 360360.0L,
                             1.0L / 156.0L,   -3617.0L / 122400.0L};
    const Real r = 1.0L / a;
    const Real r2 = r * r;
    Real sum = 0.0L;
    for (int k = 7; k >= 0; --k) {
        sum = sum * r2 + C[k];
    }
    return sum * r;
}

// ln(Γ(a) / Γ(a + b)) for a >= 20 and a + b >= 20, without forming either
// logarithm of a gamma function (for a = 1e300, b = 1 they agree in every
// digit): -(a - 1/2) ln(1 + b/a) - b ln(a + b) + b + the remainders.
Real logGammaRatio(Real a, Real b)
{
    const Real c = a + b;
    return -(a - 0.5L) * std::log1p(b / a) - b * std::log(c) + b + stirlingRemainder(a) -
           stirlingRemainder(c);
}

// A pole of Γ: 0 or a negative whole number (a + b of two doubles is exact
// in quadruple precision).
bool isPole(__float128 v) { return v <= 0 && v == floorq(v); }

}  // namespace

double kov_bern(double x) { return std::isnan(x) ? NaN : static_cast<double>(bern(x)); }

double kov_bernDerivative(double x)
{
    return std::isnan(x) ? NaN : static_cast<double>(bernDerivative(x));
}

double kov_dbern(double x, double y)
{
    if (std::isnan(x) || std::isnan(y)) {
        return NaN;
    }
    const Real X = x, Y = y;
    // bern(-t) = t + bern(t), so dbern(x, y) = -1 - dbern(-x, -y): the
    // midpoint is brought to the side where bern stays between 0 and 1
    // (on the other it grows like -t and a difference of two values would
    // cancel).
    if (X + Y < 0.0L) {
        return static_cast<double>(-1.0L - dbernRight(-X, -Y));
    }
    return static_cast<double>(dbernRight(X, Y));
}

double kov_gauss(double x, double mu, double sigma)
{
    if (!(sigma > 0.0)) {
        return NaN;
    }
    const Real z = (static_cast<Real>(x) - mu) / sigma;
    return static_cast<double>(std::exp(-0.5L * z * z) / (sigma * std::sqrt(2.0L * PI)));
}

double kov_lorentz(double x, double x0, double gamma)
{
    if (!(gamma > 0.0)) {
        return NaN;
    }
    const Real d = static_cast<Real>(x) - x0;
    const Real g = gamma;
    return static_cast<double>(g / (PI * (d * d + g * g)));
}

double kov_fact(double n)
{
    if (!(n >= 0.0) || n > 170.0 || n != std::floor(n)) {
        return NaN;
    }
    Real result = 1.0L;  // exact up to 20!, then one rounding of 2^-64 per factor
    for (int k = 2; k <= static_cast<int>(n); ++k) {
        result *= k;
    }
    return static_cast<double>(result);
}

namespace {

// B(a, b) with b far below 0 (or both below 0) in quadruple precision,
// from log|Γ| and the signs of Γ: a sum of two doubles is exact there (their
// exponents lie within 60 of each other wherever the value lies within the
// doubles' range, since a b of that kind is below 2^52 and a near -b), so
// the sharp slope of ln Γ at large arguments meets no rounded argument
// (a + b rounded in long double was 29 units off in beta(1.08, -4695)).
// Inf beyond the long double's range, 0 below it.
Real betaFromLogGamma(double a, double b)
{
    const __float128 qa = a, qb = b, qc = qa + qb;
    const auto gammaSign = [](__float128 x) { return x > 0 || fmodq(floorq(x), 2) == 0 ? 1 : -1; };
    const int sign = gammaSign(qa) * gammaSign(qb) * gammaSign(qc);
    if (qc - qa != qb) {
        // a beyond 2^60 times |b| (b at most -20): ln Γ(a) - ln Γ(a + b)
        // is |b| ln a or more, 42 |b| beyond ln |Γ(b)|: an overflow.
        return sign * std::numeric_limits<Real>::max();
    }
    const __float128 logB = lgammaq(qa) + lgammaq(qb) - lgammaq(qc);
    if (logB > 11356) {
        return sign * std::numeric_limits<Real>::max();  // an overflow when rounded to double
    }
    return sign * static_cast<Real>(expq(logB));
}

// B(a, b) with a >= b, neither a pole of Γ nor a + b; inf or 0 where it
// passes the long double's range.
Real betaOrdered(double a, double b)
{
    const Real A = a, B = b;
    const Real C = A + B;
    if (A >= 20.0L && B >= 20.0L) {
        // Both large: Stirling's formula for all three, its logarithms
        // written as ln(1 + small) so that nothing cancels.
        const Real logB = 0.5L * std::log(2.0L * PI / C) - (A - 0.5L) * std::log1p(B / A) -
                          (B - 0.5L) * std::log1p(A / B) + stirlingRemainder(A) +
                          stirlingRemainder(B) - stirlingRemainder(C);
        return std::exp(logB);
    }
    if (A >= 20.0L && C >= 20.0L && B > -20.0L) {
        // A large, B moderate: Γ(B) Γ(A) / Γ(A + B), the quotient from
        // Stirling's series. The long double Γ of a large argument is off
        // by some units of its last place per unit of the argument's
        // logarithm (Γ(1426)/Γ(1426.5) came out 3 units of a double off).
        return std::tgamma(B) * std::exp(logGammaRatio(A, B));
    }
    if (B > -20.0L && std::fabs(A) < 1700.0L && std::fabs(C) < 1700.0L) {
        // Every Γ lies within the long double's range.
        return std::tgamma(A) * std::tgamma(B) / std::tgamma(C);
    }
    // B far below 0: Γ(B) tiny and Γ of the others huge beyond the long
    // double's range (beta(2000, -1999.5) is 0.0396, beta(1820, -1699.5)
    // 3.4e190).
    return betaFromLogGamma(a, b);
}

}  // namespace

double kov_beta(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return NaN;
    }
    const double A = std::fmax(a, b), B = std::fmin(a, b);
    // Γ has poles at 0, -1, -2, ...: B(a, b) has no value at one of a or b,
    // and is 0 where only a + b lies on one (1/Γ(a+b) = 0 there).
    if (isPole(A) || isPole(B)) {
        return NaN;
    }
    if (isPole(static_cast<__float128>(A) + B)) {
        return 0.0;
    }
    return static_cast<double>(betaOrdered(A, B));
}

double kov_sign(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : (std::isnan(x) ? NaN : 0.0)); }
