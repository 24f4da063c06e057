// The root search behind the grammar's solve(f, x, x0).
#include "kovRootFinder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr double EPSILON = std::numeric_limits<double>::epsilon();

// The shortest digits that read back to v ("100", "1e+16", "0.3").
std::string numberText(double v)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

bool negative(double v) { return std::signbit(v); }

// Doubles in their order as integers: the midpoint of two keys halves the
// number of doubles between them, so a bracket closes to two neighbouring
// doubles in at most 64 halvings, whatever its ends' exponents.
int64_t orderKey(double v)
{
    int64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits < 0 ? std::numeric_limits<int64_t>::min() - bits : bits;
}

double fromOrderKey(int64_t key)
{
    const int64_t bits = key < 0 ? std::numeric_limits<int64_t>::min() - key : key;
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The key one beyond the largest finite double on either side: a search
// along the doubles stops at the last finite one.
const int64_t HIGHEST_KEY = orderKey(std::numeric_limits<double>::max());
const int64_t LOWEST_KEY = orderKey(-std::numeric_limits<double>::max());

// The key steps from key in direction (+1 or -1), held to the finite doubles.
int64_t keyStep(int64_t key, int direction, uint64_t steps)
{
    if (direction > 0) {
        const uint64_t room = static_cast<uint64_t>(HIGHEST_KEY) - static_cast<uint64_t>(key);
        return steps >= room ? HIGHEST_KEY
                             : static_cast<int64_t>(static_cast<uint64_t>(key) + steps);
    }
    const uint64_t room = static_cast<uint64_t>(key) - static_cast<uint64_t>(LOWEST_KEY);
    return steps >= room ? LOWEST_KEY : static_cast<int64_t>(static_cast<uint64_t>(key) - steps);
}

// The distance of two keys as an unsigned number: from the most negative
// double to the largest it exceeds the signed range.
uint64_t keyDistance(int64_t from, int64_t to)
{
    return from < to ? static_cast<uint64_t>(to) - static_cast<uint64_t>(from)
                     : static_cast<uint64_t>(from) - static_cast<uint64_t>(to);
}

int64_t keyBetween(int64_t a, int64_t b)
{
    const uint64_t half = keyDistance(a, b) / 2;
    return a < b ? static_cast<int64_t>(static_cast<uint64_t>(a) + half)
                 : static_cast<int64_t>(static_cast<uint64_t>(a) - half);
}

struct Search {
    const kov_RootFunction& function;
    const std::string& name;
    std::string* error;

    bool f(double x, double* value) { return function(x, value); }

    // The level below which |f(x)| is rounding: where x is only known to a
    // few units in its last place, f is only known to the change those
    // units make in it. It tells Newton's steps that they are done and a
    // jump from a pole or a step; it never makes a point a root. It is
    // the change of f over four units in the last place of x, from the last
    // slope found (rise and run). Below the normal range x is known to the
    // spacing of the subnormals only (1 part in 85 at 4.2e-322), not to its
    // 16 digits; the slope is not formed, as it may pass the largest double
    // there.
    double roundingLevel(double x) const
    {
        const double spacing = std::nextafter(std::fabs(x), INFINITY) - std::fabs(x);
        const double unit = std::fmax(EPSILON * std::fabs(x), spacing);
        return 4.0 * std::fabs(rise) * (unit / std::fabs(run));
    }

    std::string at(double x) const { return name + " = " + numberText(x); }

    // The difference behind the last slope found, rise over run: the
    // slope itself may pass the largest double where the spacing of the
    // doubles is coarse (ln x at 4.2e-322 rises 2.4e321 per unit).
    double rise = 0.0, run = 1.0;

    // A difference that shows a change of f: its slope (held to the largest
    // double), kept with rise and run.
    bool takeSlope(double r, double d, double* result)
    {
        if (r == 0.0 || !std::isfinite(r) || !(d != 0.0) || !std::isfinite(d)) {
            return false;
        }
        const double quotient = r / d;
        if (quotient == 0.0) {
            return false;  // underflowed: a wider step shows more
        }
        rise = r;
        run = d;
        *result = std::isfinite(quotient)
                      ? quotient
                      : std::copysign(std::numeric_limits<double>::max(), quotient);
        return true;
    }

    // A probe of the slope that found f at 0, or of the other sign than at
    // x: where the slope reads 0 at every step (exp(x) - 1e300 at 0 reads
    // -1e300 up to 654 and overflows beyond 709.8), the probes themselves
    // bracket the root.
    bool probeFound = false;
    double probeX = 0.0, probeF = 0.0;

    // Why a sign change met by the probes was no root (a pole, a step),
    // when the search went on past it.
    std::string jumpMet{};

    void noteProbe(double fx, double y, double fy)
    {
        if (!probeFound && (fy == 0.0 || negative(fy) != negative(fx))) {
            probeFound = true;
            probeX = y;
            probeF = fy;
        }
    }

    // Between a probe where f is defined and one beyond where it is not
    // (it overflowed), halves towards the end of its domain: the values
    // that differ most from f(x) lie there.
    void probeDomainEnd(double fx, double defined, double undefined)
    {
        for (int i = 0; i < 2100 && !probeFound; ++i) {
            const double m = 0.5 * defined + 0.5 * undefined;
            if (m == defined || m == undefined) {
                return;
            }
            double v = 0.0;
            if (function(m, &v)) {
                noteProbe(fx, m, v);
                defined = m;
            } else {
                undefined = m;
            }
        }
    }

    // The difference slope at x. The step starts a millionth of |x| and
    // grows while the values read the same, up to the largest double: beside
    // a large value (x - 1e107 at x = 1) a small step is lost in the
    // rounding and would read as a zero slope. Where the two sides read the
    // same although f moved (x^2 - 1e250 at 1 with a step of 1e125, where
    // 1 + h and 1 - h are h and -h), a one-sided difference gives it. The
    // probes are not the search's path; one that brackets a root is noted
    // (probeFound) for a slope that reads 0.
    // With side -1 or 1 the slope is taken on that side of x alone: beside a
    // step a difference across it would read the step as a steep slope.
    bool slope(double x, double fx, double* result, int side = 0)
    {
        probeFound = false;
        bool flat = true, defined = false;   // every probe read f(x); some had a value
        double lastPlus = x, lastMinus = x;  // the outermost probes where f is defined
        bool endPlus = false, endMinus = false;
        // Beside a subnormal x a millionth of it is 0, and a step of 0 would
        // never grow: the least step is the spacing of the doubles there.
        const double spacing = std::nextafter(std::fabs(x), INFINITY) - std::fabs(x);
        for (double h = x != 0.0 ? std::fmax(1e-6 * std::fabs(x), spacing) : 1e-6;; h *= 16.0) {
            const double xp = x + h, xm = x - h;
            if (!std::isfinite(xp) || !std::isfinite(xm) || !std::isfinite(xp - xm)) {
                break;
            }
            double fp = 0.0, fm = 0.0;
            const bool okPlus = function(xp, &fp);
            const bool okMinus = function(xm, &fm);
            flat = flat && (!okPlus || fp == fx) && (!okMinus || fm == fx);
            defined = defined || okPlus || okMinus;
            if (okPlus) {
                noteProbe(fx, xp, fp);
                lastPlus = xp;
            } else if (!endPlus) {
                endPlus = true;
                probeDomainEnd(fx, lastPlus, xp);
            }
            if (okMinus) {
                noteProbe(fx, xm, fm);
                lastMinus = xm;
            } else if (!endMinus) {
                endMinus = true;
                probeDomainEnd(fx, lastMinus, xm);
            }
            if (!okPlus && !okMinus) {
                break;
            }
            if (side == 0 && okPlus && okMinus && takeSlope(fp - fm, xp - xm, result)) {
                return true;
            }
            // One side of a domain edge, or an even function seen from afar;
            // with a side given, that side alone (a difference across to the
            // other would read a step, or the far side of a bracket, as f's
            // slope).
            const bool useForward = okPlus && side >= 0;
            const bool useBackward = okMinus && side <= 0;
            const double forward = useForward ? (fp - fx) / (xp - x) : 0.0;
            const double backward = useBackward ? (fx - fm) / (x - xm) : 0.0;
            const bool forwardFirst =
                useForward && (!useBackward || std::fabs(forward) >= std::fabs(backward));
            if (forwardFirst ? takeSlope(fp - fx, xp - x, result)
                             : useBackward && takeSlope(fx - fm, x - xm, result)) {
                return true;
            }
        }
        // The steps ran out at the end of the doubles: f there, and at the
        // end of its domain short of it, may still bracket a root.
        const double max = std::numeric_limits<double>::max();
        for (const double end : {max, -max}) {
            double v = 0.0;
            const double last = end > 0.0 ? lastPlus : lastMinus;
            if (function(end, &v)) {
                noteProbe(fx, end, v);
            } else if (!(end > 0.0 ? endPlus : endMinus)) {
                probeDomainEnd(fx, last, end);
            }
        }
        // A slope of 1 read as 0: 1/x - 1e300 at x = 1 reads -1e300 up to
        // 1e-284, so no step of its probes shows a change.
        *error = flat && defined ? "solve: no slope to follow at " + at(x) +
                                       ": the function reads " + numberText(fx) +
                                       " at every step tried around it (a change lost in the "
                                       "rounding of its value reads so too)"
                                 : "solve: zero or undefined slope at " + at(x);
        return false;
    }

    // The difference slope over the doubles beside x: from the next one on,
    // growing up to the millionth of x where slope() begins, the first
    // that shows a change of f. Beside a pole closer than that millionth it
    // reads f's own slope, where the wider one reads across the pole.
    bool localSlope(double x, double* result)
    {
        const double spacing = std::nextafter(std::fabs(x), INFINITY) - std::fabs(x);
        const double widest = x != 0.0 ? 1e-6 * std::fabs(x) : 1e-6;
        double fx = 0.0;
        if (!function(x, &fx)) {
            return false;
        }
        for (double h = spacing; h < widest; h *= 16.0) {
            double fp = 0.0, fm = 0.0;
            const bool okPlus = function(x + h, &fp), okMinus = function(x - h, &fm);
            // The pole itself may be the next double: the slope on the
            // other side alone.
            const bool taken = okPlus && okMinus ? takeSlope(fp - fm, (x + h) - (x - h), result)
                               : okPlus          ? takeSlope(fp - fx, (x + h) - x, result)
                               : okMinus         ? takeSlope(fx - fm, x - (x - h), result)
                                                 : false;
            if (!okPlus && !okMinus) {
                return false;
            }
            if (taken) {
                return true;
            }
        }
        return false;
    }

    // How f ends on one side of a point where it is 0.
    struct Edge {
        // SIGN: f has a value beyond the zeros; UNDEFINED: it has none;
        // UNBOUNDED: the zeros run to the end of the doubles; END: the zero
        // is the end of the doubles itself (x - 1.8e308 at 1.8e308).
        enum Kind { SIGN, UNDEFINED, UNBOUNDED, END } kind = UNBOUNDED;
        int64_t lastZero = 0;  // the key of the outermost 0 on this side
        int64_t outer = 0;     // the key next to it, where f is not 0 (SIGN)
        double outerValue = 0.0;
    };

    // Walks from a zero of f in direction along the doubles, in strides
    // that double, to the first point where f is not 0, then closes in on
    // the edge of the zeros by halving.
    Edge zeroEdge(int64_t key, int direction)
    {
        Edge edge;
        edge.lastZero = key;
        int64_t outer = key;
        // The stride doubles up to the whole range of the doubles, never past
        // it to 0 (f = max(x - 1, 0) reads 0 down to the most negative double).
        for (uint64_t stride = 1;; stride = stride > UINT64_MAX / 2 ? UINT64_MAX : 2 * stride) {
            if (edge.lastZero == (direction > 0 ? HIGHEST_KEY : LOWEST_KEY)) {
                if (edge.lastZero == key) {
                    edge.kind = Edge::END;
                }
                return edge;  // 0 up to the largest double
            }
            const int64_t next = keyStep(key, direction, stride);
            double v = 0.0;
            const bool ok = function(fromOrderKey(next), &v);
            if (!ok || v != 0.0) {
                outer = next;
                edge.kind = ok ? Edge::SIGN : Edge::UNDEFINED;
                edge.outerValue = v;
                break;
            }
            edge.lastZero = next;
        }
        while (keyDistance(edge.lastZero, outer) > 1) {
            const int64_t middle = keyBetween(edge.lastZero, outer);
            double v = 0.0;
            const bool ok = function(fromOrderKey(middle), &v);
            if (ok && v == 0.0) {
                edge.lastZero = middle;
            } else {
                outer = middle;
                edge.kind = ok ? Edge::SIGN : Edge::UNDEFINED;
                edge.outerValue = v;
            }
        }
        edge.outer = outer;
        return edge;
    }

    // Beside a range where f reads 0 around centre, whether f leaves 0 the
    // way no power of the distance does: from the edge of the range to
    // twice its distance from the centre, a root of order m grows 2^m times
    // (x^2: 4 times), while e^(-1/x^2), which underflows within 0.037 of 0
    // and has no root at all, grows 2^800 times there.
    bool leavesZeroFasterThanAnyPower(const Edge& edge, double centre)
    {
        const double at = fromOrderKey(edge.outer);
        const double far = centre + 2.0 * (at - centre);
        double v = 0.0;
        if (!std::isfinite(far) || !function(far, &v) || v == 0.0) {
            return false;
        }
        constexpr double HIGHEST_ORDER = 256.0;
        return std::log2(std::fabs(v)) - std::log2(std::fabs(edge.outerValue)) > HIGHEST_ORDER;
    }

    // f is 0 at x. That is a root unless f stays 0 from there to the end
    // of the doubles on one side: then it only reads 0 because its value
    // underflows or rounds away (e^-x beyond 745, atan(x) - pi/2 beyond
    // 6e15), and no point of it can be told a root. Where f is 0 over a
    // range of doubles (x^3 underflows within 1e-108 of 0), the middle of
    // the range is answered: f changes sign across it, or touches 0 there
    // as a power does (x^2, cos(x) - 1). A range that f leaves faster than
    // any power on both sides (e^(-1/x^2)) is 0 by underflow alone and is
    // refused too.
    bool settleZero(double x, double* root)
    {
        const int64_t key = orderKey(x);
        const Edge up = zeroEdge(key, 1);
        const Edge down = zeroEdge(key, -1);
        if (up.kind == Edge::UNBOUNDED && down.kind == Edge::UNBOUNDED) {
            *error = "solve: no root found: the function reads 0 everywhere it was tried";
            return false;
        }
        if (up.kind == Edge::UNBOUNDED || down.kind == Edge::UNBOUNDED) {
            const bool upward = up.kind == Edge::UNBOUNDED;
            *error = "solve: no root found: the function reads 0 from " +
                     at(fromOrderKey(upward ? down.lastZero : up.lastZero)) +
                     (upward ? " upward" : " downward") +
                     " to the end of the numbers, so no one point of it is a root (a value "
                     "that underflows or rounds to 0 reads so too)";
            return false;
        }
        const double low = fromOrderKey(down.lastZero), high = fromOrderKey(up.lastZero);
        const double middle = low == high ? low : 0.5 * low + 0.5 * high;
        // f touches 0 from one side over the range: a root of a power lies
        // in its middle (x^2, cos(x) - 1), where f may leave 0 only as
        // fast as a power does. A range with f undefined beyond one end
        // (sqrt(x)) or with a sign change across is a root in any case.
        const bool touching = up.kind == Edge::SIGN && down.kind == Edge::SIGN &&
                              negative(up.outerValue) == negative(down.outerValue);
        if (touching && leavesZeroFasterThanAnyPower(up, middle) &&
            leavesZeroFasterThanAnyPower(down, middle)) {
            *error = "solve: no root found: the function reads 0 from " + at(low) + " to " +
                     numberText(high) +
                     " only because its value underflows there: it leaves 0 faster than any "
                     "power of the distance";
            return false;
        }
        *root = simplestBetween(low, high, middle);
        return true;
    }

    // Every double from low to high is as much a root as any other (f reads
    // 0 on all of them): the one with the fewest digits is answered, 0 when
    // the range holds it (e^x - 1 reads 0 from -5.6e-17 to 1.1e-16, whose
    // middle 2.8e-17 would be a root that only rounding made), an integer
    // when it holds one (ceil(x) - 3 reads 0 on (2, 3]: 3, not 2.5).
    static double simplestBetween(double low, double high, double middle)
    {
        if (low <= 0.0 && high >= 0.0) {
            return 0.0;
        }
        if (high < 0.0) {
            return -simplestBetween(-high, -low, -middle);
        }
        // The coarsest power of ten with a multiple in [low, high] gives the
        // number of fewest digits, and of its multiples there (fewer than
        // ten) the one nearest the middle is answered. A multiple is read
        // from its decimal text, so the double answered is the one that
        // text names.
        const int top = static_cast<int>(std::floor(std::log10(high)));
        for (int e = top; e >= top - 17; --e) {
            const double unit = std::pow(10.0, e);
            const double nearest = std::round(middle / unit);
            for (int i = 0; i <= 24; ++i) {
                const double k = nearest + ((i % 2) ? (i + 1) / 2 : -(i / 2));
                if (k < 1.0) {
                    continue;
                }
                char text[48];
                std::snprintf(text, sizeof text, "%.0fe%d", k, e);
                double candidate = 0.0;
                std::from_chars(text, text + std::strlen(text), candidate);
                if (candidate >= low && candidate <= high) {
                    return candidate;
                }
            }
        }
        return middle;
    }

    // f changes sign between a and b: closes the bracket to two neighbouring
    // doubles and answers the one with the smaller |f| when that is at the
    // rounding level; otherwise f jumps across 0 there (a pole, a step),
    // and that is no root.
    bool closeBracket(double a, double fa, double b, double fb, double* root)
    {
        int64_t ka = orderKey(a), kb = orderKey(b);
        while (keyDistance(ka, kb) > 1) {
            const double m = fromOrderKey(keyBetween(ka, kb));
            double fm = 0.0;
            if (!f(m, &fm)) {
                // A pole or a gap in the domain between the two signs.
                *error = "solve: no root found: the function changes sign from " + numberText(fa) +
                         " to " + numberText(fb) + " across " + at(m) + ", where it is not defined";
                return false;
            }
            if (fm == 0.0) {
                return settleZero(m, root);
            }
            if (negative(fm) == negative(fa)) {
                ka = orderKey(m);
                fa = fm;
            } else {
                kb = orderKey(m);
                fb = fm;
            }
        }
        const bool aCloser = std::fabs(fa) <= std::fabs(fb);
        const double best = aCloser ? fromOrderKey(ka) : fromOrderKey(kb);
        const double fBest = aCloser ? fa : fb;
        const double other = aCloser ? fromOrderKey(kb) : fromOrderKey(ka);
        const double fOther = aCloser ? fb : fa;
        double slopeThere = 0.0;
        const std::string kept = *error;
        // The slope on best's own side, away from the other end: a step
        // between them is no slope of f. Where f has no value on that side
        // (sqrt(x) - 1e-162 at 0, the end of its domain), the slope on the
        // other end's own side tells how fast f changes there.
        const bool bestBelow = best < other;
        if (!slope(best, fBest, &slopeThere, bestBelow ? -1 : 1) &&
            !slope(other, fOther, &slopeThere, bestBelow ? 1 : -1)) {
            rise = 0.0;
        }
        *error = kept;
        // The level is f's change over a few units in the last place of
        // the point, where f is measured: the largest value met on the way
        // says nothing of it (floor(x) - 0.5 from 1e300 met 1e300, and its
        // step of 1 at x = 1 once passed for a root).
        const double level = roundingLevel(best);
        if (std::fabs(fBest) > level && !continuesOutward(ka, kb, aCloser) &&
            !continuesOutward(ka, kb, !aCloser) && !risesAwayFromBoth(ka, fa, kb, fb)) {
            *error = "solve: no root found: the function jumps across 0 at " + at(best) +
                     " (from " + numberText(fBest) + " to " + numberText(fOther) + ")";
            return false;
        }
        *root = best;
        return true;
    }

    // The bracket [a, b] of neighbouring doubles is closed; whether f, seen
    // from the end chosen (a when fromA) outward, away from the other end,
    // grows steadily as a continuous function does beyond its root: at 1,
    // 2, 4, 8 and 16 doubles out it keeps its sign, |f| rises at each, and at
    // 16 it is at least 3 times its value at the end (a straight line
    // through the two would meet 0 within 8 doubles). A pole between the
    // ends falls away from it (1/(x-p): |f| drops) and a step stays flat
    // (x + sign(x) - 0.5 rises from -0.5 at 0 to -1.5 and stays there), so
    // neither passes. The slope behind the rounding level is read over a
    // millionth of x and says nothing where a pole lies closer than that
    // (1/(1-x) - 1e12 at 1 - 1e-12); this test reads f over a few doubles
    // only, so it holds at any distance from the pole.
    bool continuesOutward(int64_t ka, int64_t kb, bool fromA)
    {
        const int64_t end = fromA ? ka : kb;
        const int way = (end < (fromA ? kb : ka)) ? -1 : 1;
        double atEnd = 0.0;
        if (!function(fromOrderKey(end), &atEnd)) {
            return false;
        }
        double previous = atEnd;
        for (const uint64_t keys : {1, 2, 4, 8, 16}) {
            double v = 0.0;
            if (!function(fromOrderKey(keyStep(end, way, keys)), &v) ||
                negative(v) != negative(atEnd) || !(std::fabs(v) > std::fabs(previous))) {
                return false;
            }
            previous = v;
        }
        return std::fabs(previous) >= 3.0 * std::fabs(atEnd);
    }

    // How f goes on one double beyond an end of a closed bracket, away from
    // the other end: NONE where it has no value there (a pole or the end of
    // its domain right beside the bracket), RISES where it keeps its sign
    // and |f| grows (*rise: by how much), else FALLS (a sign change, |f|
    // falling as a pole between the ends makes it, or f flat as beyond a
    // step).
    enum class Beyond { NONE, RISES, FALLS };
    Beyond beyond(int64_t end, int way, double atEnd, double* rise)
    {
        double v = 0.0;
        if (!function(fromOrderKey(keyStep(end, way, 1)), &v)) {
            return Beyond::NONE;
        }
        *rise = std::fabs(v) - std::fabs(atEnd);
        return negative(v) == negative(atEnd) && *rise > 0.0 ? Beyond::RISES : Beyond::FALLS;
    }

    // The bracket [a, b] of neighbouring doubles, both where f is defined:
    // a root lies between them when |f| grows away from both, as beside any
    // root, with the pole (if any) outside: on one side |f| rises by at
    // least an eighth of its value at that end (a straight line through the
    // two meets 0 within eight doubles), and on the other it rises too or f
    // has no value (the pole itself is the next double). This holds a root
    // one double from a pole, where |f| runs to infinity on one side within
    // a few doubles; a pole between the ends makes |f| fall away from both,
    // and a step stays flat or rises by a rounding only.
    bool risesAwayFromBoth(int64_t ka, double fa, int64_t kb, double fb)
    {
        const int wayA = ka < kb ? -1 : 1;
        double riseA = 0.0, riseB = 0.0;
        const Beyond fromA = beyond(ka, wayA, fa, &riseA);
        const Beyond fromB = beyond(kb, -wayA, fb, &riseB);
        const bool steepA = fromA == Beyond::RISES && 8.0 * riseA >= std::fabs(fa);
        const bool steepB = fromB == Beyond::RISES && 8.0 * riseB >= std::fabs(fb);
        return (steepA && fromB != Beyond::FALLS) || (steepB && fromA != Beyond::FALLS);
    }

    // The way along the doubles from start in which |f| falls, or f meets 0
    // or changes sign: looked for in strides that double on both sides at
    // once, from neighbours on, as far as f reads the same as at start on
    // both (|x - 1e-300| reads 1e-300 for 4e7 doubles around 0). The slope
    // Newton's steps carry gives the way where both sides say the same; it
    // may be the slope of the point before the last step, across a kink of
    // f (abs(x - 2) is left of 2 at one step, right of it at the next).
    int descent(int64_t start, double fx, int slopeWay)
    {
        const auto falls = [&](int way, uint64_t stride, bool* rises) {
            double v = 0.0;
            const bool ok = f(fromOrderKey(keyStep(start, way, stride)), &v);
            *rises = !ok || std::fabs(v) > std::fabs(fx);
            return ok && (std::fabs(v) < std::fabs(fx) || negative(v) != negative(fx));
        };
        for (uint64_t stride = 1; stride != 0; stride *= 2) {
            bool alongRises = false, backRises = false;
            const bool along = falls(slopeWay, stride, &alongRises);
            const bool back = falls(-slopeWay, stride, &backRises);
            if (along || back) {
                return along ? slopeWay : -slopeWay;
            }
            if (alongRises || backRises) {
                return alongRises && !backRises ? -slopeWay : slopeWay;
            }
        }
        return slopeWay;
    }

    // Newton's steps have done what they can at x: a small |f| there is no
    // root yet. Looks along the doubles beside x, first in the direction
    // of the step, for a point where f is 0 or has the other sign: strides
    // that double while |f| falls, then a search by thirds for the least
    // |f| between the last strides. A root of f lies there if anywhere
    // near; without one, the least |f| found is reported.
    bool finish(double x, double fx, double slopeAtX, double* root)
    {
        const int64_t start = orderKey(x);
        const int direction = descent(start, fx, (fx / slopeAtX > 0.0) ? -1 : 1);
        // Checks one point: true when it settles the search (a zero or a
        // sign change, with the answer in *found and *settled).
        bool settled = false;
        bool found = false;
        const auto check = [&](int64_t key, double* value) -> bool {
            const double y = fromOrderKey(key);
            if (!f(y, value)) {
                return false;
            }
            if (*value == 0.0) {
                settled = true;
                found = settleZero(y, root);
            } else if (negative(*value) != negative(fx)) {
                settled = true;
                found = closeBracket(x, fx, y, *value, root);
            }
            return true;
        };
        int64_t bestKey = start, before = keyStep(start, -direction, 1), after = start;
        double best = std::fabs(fx);
        for (uint64_t stride = 1; stride != 0; stride *= 2) {
            const int64_t key = keyStep(start, direction, stride);
            double v = 0.0;
            if (!check(key, &v)) {
                after = key;
                break;
            }
            if (settled) {
                return found;
            }
            after = key;
            if (std::fabs(v) > best) {
                break;
            }
            // Across a range where f reads the same the walk goes on: the
            // descent lies beyond it.
            if (std::fabs(v) < best) {
                before = bestKey;
                bestKey = key;
                best = std::fabs(v);
            }
            if (key == HIGHEST_KEY || key == LOWEST_KEY) {
                break;
            }
        }
        // The least |f| lies between before and after (as far as f is
        // unimodal there): narrow down by thirds.
        int64_t low = std::min(before, after), high = std::max(before, after);
        while (keyDistance(low, high) > 2) {
            const uint64_t third = keyDistance(low, high) / 3;
            const int64_t m1 = static_cast<int64_t>(static_cast<uint64_t>(low) + third);
            const int64_t m2 = static_cast<int64_t>(static_cast<uint64_t>(high) - third);
            double v1 = 0.0, v2 = 0.0;
            const bool ok1 = check(m1, &v1);
            if (settled) {
                return found;
            }
            const bool ok2 = check(m2, &v2);
            if (settled) {
                return found;
            }
            // A probe with no value marks the end of f's domain (or a
            // pole) on the side the walk went: the least |f| lies short of
            // it, often right at its edge (ln(x - 1) + 36.7 at 1 + 2^-52).
            if (!ok1 || !ok2) {
                const int64_t undefinedKey = !ok1 ? m1 : m2;
                (after == high ? high : low) = undefinedKey;
                continue;
            }
            if (std::fabs(v1) < best) {
                best = std::fabs(v1), bestKey = m1;
            }
            if (std::fabs(v2) < best) {
                best = std::fabs(v2), bestKey = m2;
            }
            if (std::fabs(v1) <= std::fabs(v2)) {
                high = m2;
            } else {
                low = m1;
            }
        }
        for (int64_t key = low; key <= high && keyDistance(low, key) <= 2; ++key) {
            double v = 0.0;
            if (check(key, &v) && !settled && std::fabs(v) < best) {
                best = std::fabs(v), bestKey = key;
            }
            if (settled) {
                return found;
            }
        }
        // The narrowing takes |f| as falling to one least value; beside a
        // pole or the end of the domain it is not, and it may stop short of
        // the least |f| or step over a sign change (1/(x - 3) + 1.1e15, 0 two
        // doubles below 3). From the best point so far, strides that double
        // while |f| falls, and start again at one double where it does not,
        // go on until neither neighbour is closer to 0.
        for (bool moved = true; moved;) {
            moved = false;
            for (const int way : {-1, 1}) {
                for (uint64_t stride = 1; stride != 0;) {
                    const int64_t key = keyStep(bestKey, way, stride);
                    double v = 0.0;
                    const bool ok = key != bestKey && check(key, &v);
                    if (settled) {
                        return found;
                    }
                    if (!ok || !(std::fabs(v) < best)) {
                        stride = stride == 1 ? 0 : 1;
                        continue;
                    }
                    bestKey = key;
                    best = std::fabs(v);
                    moved = true;
                    stride = stride > UINT64_MAX / 2 ? UINT64_MAX : 2 * stride;
                }
            }
        }
        double fBest = fx;
        function(fromOrderKey(bestKey), &fBest);
        *error = "solve: no root found: the function comes closest to 0 at " +
                 at(fromOrderKey(bestKey)) + ", where it is " + numberText(fBest);
        return false;
    }
};

}  // namespace

namespace {

bool newtonSearch(Search& search, double x0, int iterations, double tolerance, double* root);

}  // namespace

bool kov_findRoot(const kov_RootFunction& f, double x0, int iterations, double tolerance,
                  const std::string& name, double* root, std::string* error)
{
    Search search{f, name, error};
    if (newtonSearch(search, x0, iterations, tolerance, root)) {
        return true;
    }
    // A pole or a step met on the way says more than where the steps ended
    // after it (1/(x - 0.1) from 0.2 changes sign across 0.1 and has no
    // root at all).
    if (!search.jumpMet.empty()) {
        *error = search.jumpMet;
    }
    return false;
}

namespace {

bool newtonSearch(Search& search, double x0, int iterations, double tolerance, double* root)
{
    std::string* error = search.error;
    double previousStep = 0.0;
    double x = x0;
    double fx = 0.0;
    if (!search.f(x, &fx)) {
        *error = "solve: the function is not defined at the start value";
        return false;
    }
    for (int i = 0; i < iterations; ++i) {
        if (fx == 0.0) {
            return search.settleZero(x, root);
        }
        double slope = 0.0;
        bool sloped = search.slope(x, fx, &slope);
        if (search.probeFound) {
            // A probe of the slope met 0 or the other sign: a root lies
            // between, however flat f reads at x (exp(x) - 1e-74 at -658
            // reads -1e-74 out to -170, where Newton's steps stall).
            if (search.probeF == 0.0) {
                return search.settleZero(search.probeX, root);
            }
            if (search.closeBracket(x, fx, search.probeX, search.probeF, root)) {
                return true;
            }
            // The probes reach a millionth of x and beyond: the sign change
            // they met may lie across a pole or a step (1/(x - a) + c with
            // its root 1/c below a, probed from between the two), and the
            // slope across it is none of f's. Newton's steps go on with the
            // slope over the doubles beside x.
            search.jumpMet = *error;
            sloped = search.localSlope(x, &slope);
        }
        if (!sloped) {
            return false;
        }
        if (std::fabs(fx) <= search.roundingLevel(x)) {
            return search.finish(x, fx, slope, root);
        }
        // Newton's step, halved while it does not bring |f| down or leaves
        // the function's domain (as often as it takes to come back from an
        // overflow). A point of the other sign on the way brackets a root.
        // A step beyond the largest double (-1.8e308 / 0.95) is held to it:
        // halved, an infinite step would stay infinite.
        const double largestStep = std::numeric_limits<double>::max();
        const double newtonStep = std::fmax(-largestStep, std::fmin(largestStep, fx / slope));
        double step = newtonStep;
        // Near a root of multiplicity m Newton's steps shrink by (m-1)/m
        // each time instead of squaring: m times the step lands on it.
        const double ratio = previousStep != 0.0 ? newtonStep / previousStep : 0.0;
        if (ratio >= 0.3 && ratio <= 0.95) {
            step *= std::round(1.0 / (1.0 - ratio));
        }
        double next = x - step;
        double fnext = 0.0;
        bool ok = search.f(next, &fnext);
        for (int k = 0; k < 2200 && next != x && (!ok || std::fabs(fnext) >= std::fabs(fx)); ++k) {
            if (ok && negative(fnext) != negative(fx)) {
                break;
            }
            step *= 0.5;
            next = x - step;
            ok = search.f(next, &fnext);
        }
        if (!ok) {
            *error = "solve: the function is not defined near " + search.at(x);
            return false;
        }
        if (fnext == 0.0) {
            return search.settleZero(next, root);
        }
        if (negative(fnext) != negative(fx)) {
            if (search.closeBracket(x, fx, next, fnext, root)) {
                return true;
            }
            // A pole or a step lies between x and the step's end; a root may
            // still lie on x's side of it, however close (1/(x - 1) + 6e15
            // from 1 - 2^-53, whose Newton step lands beyond the pole). The
            // steps go on short of the jump.
            search.jumpMet = *error;
            while (next != x && (!ok || negative(fnext) != negative(fx))) {
                step *= 0.5;
                next = x - step;
                ok = search.f(next, &fnext);
            }
            if (ok && fnext == 0.0) {
                return search.settleZero(next, root);
            }
        }
        if (!ok || std::fabs(fnext) >= std::fabs(fx) || next == x) {
            return search.finish(x, fx, slope, root);  // stalled
        }
        const bool tiny = std::fabs(step) <= tolerance * std::fabs(next);
        previousStep = newtonStep;
        x = next;
        fx = fnext;
        if (tiny) {
            return search.finish(x, fx, slope, root);
        }
    }
    *error = "solve: no root found in " + std::to_string(iterations) + " iterations";
    return false;
}

}  // namespace
