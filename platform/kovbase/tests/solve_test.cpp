// solve(f, x, x0) answers a root or says that it found none: every answer
// is checked against the root's closed form, every refusal by its words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "kovbase.h"
#include "kovParser.h"

namespace {

struct Root {
    const char* line;
    double root;    // the closed form
    double within;  // relative distance allowed (absolute at a root of 0)
};

// Roots far from 1 and beside large or tiny values, next to ordinary ones.
const Root roots[] = {
    {"solve(x^2-1e-24,x,1)", 1e-12, 4e-16},
    {"solve(1e30*(x^2-1e-30),x,1)", 1e-15, 4e-16},
    {"solve(sin(x*1e12),x,3e-12)", M_PI * 1e-12, 4e-16},
    {"solve(x-1e20,x,1)", 1e20, 0.0},
    {"solve(x^2-1e12,x,1)", 1e6, 0.0},
    {"solve(x+1e-300,x,1)", -1e-300, 0.0},
    {"solve(x^2-2,x,1)", M_SQRT2, 2.3e-16},
    {"solve(x^2-2,x,-1e3)", -M_SQRT2, 2.3e-16},
    {"solve(exp(x)-10,x,0)", M_LN10, 2.3e-16},
    {"solve(cos(x)-x,x,1)", 0.7390851332151607, 2.3e-16},
    {"solve(1e-12*(exp(v/0.025852)-1)-0.03,v,0.5)", 0.025852 * std::log1p(0.03 / 1e-12), 1e-15},
    {"solve((x-1)^2,x,2)", 1.0, 2.3e-16},  // a double root
    {"solve(x^3,x,1)", 0.0, 1e-300},       // a triple root at 0
    {"solve(x^2,x,0)", 0.0, 0.0},
    // Newton's step overshoots a cube root threefold: from -1e300 to 2e300,
    // a sign change whose bracket spans nearly every double.
    {"solve(sign(x-0.25)*abs(x-0.25)^(1/3),x,-1e300)", 0.25, 0.0},
    // Beside values so large that a step of a millionth of x is lost in
    // their rounding, or that the step overflows: slopes 1 and 2.
    {"solve(x-1e107,x,1)", 1e107, 0.0},
    {"solve(x^2-1e250,x,1)", 1e125, 2.3e-16},
    {"solve(x-1e300,x,0)", 1e300, 0.0},
    {"solve(x^2-1e-300,x,1)", 1e-150, 2.3e-16},
    // f is exactly 0 at one double only, with one sign on both sides.
    {"solve((x-1e16)^2-4,x,1e16+8)", 1e16 + 2, 0.0},
    {"solve((x-3)^2,x,5)", 3.0, 0.0},
    {"solve((x-1)^3,x,2)", 1.0, 2.3e-16},
    // f underflows or rounds to 0 over a range of doubles around the root:
    // the middle of the range.
    {"solve(x^5,x,1)", 0.0, 1e-300},
    {"solve(cos(x)-1,x,0.5)", 0.0, 1e-300},
    {"solve(x^3-2,x,1e5)", std::cbrt(2.0), 2.3e-16},
    {"solve(tanh(x)-0.5,x,0)", std::atanh(0.5), 2.3e-16},
    {"solve(1e-300*x-1e-301,x,1)", 0.1, 2.3e-16},
    // Roots whose only change before an overflow lies in a narrow window
    // far from the start (exp(x) - 1e300 reads -1e300 up to 654 and is
    // inf beyond 709.8), or at the largest double itself.
    {"solve(exp(x)-1e300,x,0)", 300.0 * M_LN10, 2.3e-16},
    {"solve(exp(x)-1.7e308,x,0)", std::log(1.7e308), 2.3e-16},
    {"solve(10^x-1e300,x,0)", 300.0, 2.3e-16},
    // Reads -1e-74 from -658 out to -170, where Newton's steps stalled: the
    // probes of the slope that met the other sign bracket the root.
    {"solve(exp(x)-1e-74,x,-658)", std::log(1e-74), 2.3e-16},
    {"solve(exp(x)-1e300,x,300)", 300.0 * M_LN10, 2.3e-16},
    {"solve(x-1.7976931348623157e308,x,0)", 1.7976931348623157e308, 0.0},
    {"solve(x+1.7976931348623157e308,x,1)", -1.7976931348623157e308, 0.0},
    // Roots among the subnormals, where the doubles lie 4.9e-324 apart and
    // ln x changes by 1/85 from one to the next.
    {"solve(ln(x)+740,x,1e-300)", std::exp(-740.0), 4.95e-324 / std::exp(-740.0)},
    {"solve(x-1e-320,x,1)", 1e-320, 0.0},
    {"solve(x^3-1e-300,x,1)", 1e-100, 2.3e-16},
    // A kink at the root: Newton's steps hop from side to side of it, and
    // the slope they carry is the one from the other side; the search
    // beside the last point goes the way |f| falls.
    {"solve(abs(x-2),x,0)", 2.0, 0.0},
    {"solve(abs(x-0.5),x,0)", 0.5, 0.0},
    {"solve(abs(x+3),x,10)", -3.0, 0.0},
    {"solve(abs(x-1e-300),x,1)", 1e-300, 0.0},
    // A root at the end of the function's domain, between two neighbouring
    // doubles (1e-324 lies between 0 and 4.9e-324 and rounds to 0): f has
    // no value below 0, so its slope is read on the far side of the pair.
    {"solve(sqrt(x)-1e-162,x,1)", 0.0, 0.0},
    {"solve(sqrt(x)-1e-161,x,1)", 1e-322, 4.95e-324 / 1e-322},
};

TEST(KovSolve, AnswersOnlyRootsAndFindsThemAtAnyScale)
{
    kov_Parser* parser = kov_ParserCreate();
    ASSERT_NE(parser, nullptr);
    for (const Root& r : roots) {
        char answer[KOV_PARSER_LINE] = "";
        ASSERT_EQ(kov_ParserRun(r.line, answer, parser), 1) << r.line << " -> " << answer;
        const double got = kov_strtod(answer, nullptr);
        const double allowed = r.root != 0.0 ? r.within * std::fabs(r.root) : r.within;
        EXPECT_LE(std::fabs(got - r.root), allowed) << r.line << " -> " << answer;
    }
    kov_ParserDelete(&parser);
}

struct Refusal {
    const char* line;
    const char* answerBegins;
};

// The line is refused, in words that begin as given.
void expectRefused(kov_Parser* parser, const Refusal& r)
{
    char answer[KOV_PARSER_LINE] = "";
    EXPECT_EQ(kov_ParserRun(r.line, answer, parser), 0) << r.line << " -> " << answer;
    EXPECT_EQ(std::strncmp(answer, r.answerBegins, std::strlen(r.answerBegins)), 0)
        << r.line << " -> " << answer;
}

// Functions without a root, where a small |f| far from 0 once passed for
// one: beside a minimum of 1 at x = 1e16, where x alone is known to 2, or
// of 1e-40 at x = 2; or where f reads 0 only because e^-x underflows or
// atan(x) rounds to pi/2. Each says where f comes closest to 0.
const Refusal noRoots[] = {
    {"solve((x-1e16)^2+1,x,1e16+8)",
     "solve: no root found: the function comes closest to 0 at x = 1e+16, where it is 1"},
    {"solve((x-1e17)^2+100,x,1e17+64)",
     "solve: no root found: the function comes closest to 0 at x = 1e+17, where it is 100"},
    {"solve((x-3e15)^2+0.3,x,3e15+3)",
     "solve: no root found: the function comes closest to 0 at x = 3e+15, where it is 0.3"},
    {"solve((x-2)^4+1e-40,x,3)", "solve: no root found: the function comes closest to 0 at x = "},
    {"solve(x^2+1e-300,x,1)", "solve: no root found: the function comes closest to 0 at x = "},
    {"solve(cosh(x),x,3)", "solve: no root found: the function comes closest to 0 at x = "},
    {"solve(exp(-x),x,1)",
     "solve: no root found: the function reads 0 from x = 745.1332191019412 upward to the end of "
     "the numbers, so no one point of it is a root"},
    {"solve(exp(x),x,0)", "solve: no root found: the function reads 0 from x = -745.13321910194"},
    // 0 over a range by underflow alone: e^(-1/x^2) leaves it 2^800 times
    // from 0.037 to 0.073, where no power comes close.
    {"solve(exp(-1/x^2),x,1)",
     "solve: no root found: the function reads 0 from x = -0.036633890026877586 to "
     "0.036633890026877586 only because its value underflows there"},
    {"solve(exp(-1/abs(x)),x,0.5)", "solve: no root found: the function reads 0 from x = "},
    // A root beside the subnormals, once a search without end (a step of
    // a millionth of 4.2e-322 is 0).
    {"solve(ln(x)+745.2,x,1)", "solve: no root found"},
    {"solve(atan(x)-pi/2,x,10)", "solve: no root found: the function reads 0 from x = "},
    {"solve(1/x,x,1)", "solve: no root found"},
    // f falls towards the end of its domain without reaching 0: the
    // closest point is the last double where it is defined.
    {"solve(ln(x-1)+36.7368005696771,x,2)",
     "solve: no root found: the function comes closest to 0 at x = 1.0000000000000002, where it "
     "is 0.69"},
    {"solve(ln(3-x)+37,x,2)",
     "solve: no root found: the function comes closest to 0 at x = 2.9999999999999996, where it "
     "is 1.64"},
    {"solve(ln(1-x)+40,x,0.5)",
     "solve: no root found: the function comes closest to 0 at x = 0.9999999999999999, where it "
     "is 3.26"},
    {"solve(1e-3+sqrt(x+2),x,5)",
     "solve: no root found: the function comes closest to 0 at x = -2, where it is 0.001"},
    // The sign changes across the pole, where f has no value.
    {"solve(1/(x-0.1),x,0.2)",
     "solve: no root found: the function changes sign from 72057594037927936 to "
     "-36028797018963968 across x = 0.1, where it is not defined"},
};

// With iterations enough for Newton's steps to walk all the way.
TEST(KovSolve, SaysNoRootWhereFOnlyComesCloseToZeroOrUnderflows)
{
    kov_Parser* parser = kov_ParserCreate();
    ASSERT_NE(parser, nullptr);
    char answer[KOV_PARSER_LINE] = "";
    ASSERT_EQ(kov_ParserRun("iter:2000", answer, parser), 1);
    for (const Refusal& r : noRoots) {
        expectRefused(parser, r);
    }
    kov_ParserDelete(&parser);
}

// No root, or none the search can reach: said in words, never a point
// where f is far from 0.
const Refusal refusals[] = {
    {"solve(x^2+1,x,1)", "solve: no root found"},
    {"solve(1/(x-1),x,0.5)", "solve: no root found"},
    {"solve(floor(x)-0.5,x,0.3)", "solve: no root found"},
    // A step across 0 between the neighbours 1 and 1 + 2^-52 is no root.
    {"solve(x+(x>1)-1.5,x,0)",
     "solve: no root found: the function jumps across 0 at x = 1 (from -0.5 to 0.5"},
    // The same steps reached from far: the values met on the way (1e300)
    // say nothing of how f rounds at the step.
    {"solve(floor(x)-0.5,x,1e300)",
     "solve: no root found: the function jumps across 0 at x = 1 (from 0.5 to -0.5)"},
    {"solve(x+(x>1)-1.5,x,1e300)", "solve: no root found: the function jumps across 0 at x = 1"},
    // A step at 2 whose lower side ends 1e-12 short of 0: the slope across
    // the step is no slope of f there, whose own slope is 1.
    {"solve(x+(x>2)*1e9-2.000000000001,x,0)",
     "solve: no root found: the function jumps across 0 at x = 2 (from -1.000088900582341e-12 to "
     "1e+09)"},
    {"solve(x-2.000000000001+(x>2),x,-5)",
     "solve: no root found: the function jumps across 0 at x = 2"},
    {"solve(x^3+(x>0)*1e-20-(x<=0)*1e-20,x,1)",
     "solve: no root found: the function jumps across 0 at x = 5e-324"},
    {"solve(1,x,0)", "solve: no slope to follow at x = 0: the function reads 1 at every step"},
    // A slope of -1 lost in the rounding of -1e300 at every step tried.
    {"solve(1/x-1e300,x,1)",
     "solve: no slope to follow at x = 1: the function reads -1e+300 at every step tried"},
    // 0 from 1 down to the most negative double: a search once without end.
    {"solve(max(x-1,0),x,3)",
     "solve: no root found: the function reads 0 from x = 1 downward to the end of the numbers"},
    {"solve(min(x-1,0),x,-3)",
     "solve: no root found: the function reads 0 from x = 1 upward to the end of the numbers"},
    {"solve(sqrt(-x),x,1)", "solve: the function is not defined at the start value"},
};

TEST(KovSolve, SaysSoWhenNoRootIsFound)
{
    kov_Parser* parser = kov_ParserCreate();
    ASSERT_NE(parser, nullptr);
    for (const Refusal& r : refusals) {
        expectRefused(parser, r);
    }
    kov_ParserDelete(&parser);
}

// Roots a few doubles to a few million doubles away from a pole or from
// the end of the function's domain, where the slope over a millionth of x
// is far flatter than over the doubles beside the root. References by
// closed form in long double; the answer is one of the two doubles around
// the root, so within 2 units in the last place of it.
struct SingularRoot {
    const char* line;
    long double root;
};

const SingularRoot singularRoots[] = {
    {"solve(ln(1-x)+30,x,0.5)", 1.0L - std::exp(-30.0L)},
    {"solve(1/(1-x)-1e8,x,0.5)", 1.0L - 1e-8L},
    {"solve(1/(1-x)-1e12,x,0.5)", 1.0L - 1e-12L},
    {"solve(1/(x-2)^2-1e16,x,2.5)", 2.0L + 1e-8L},
    {"solve(1/sqrt(1-x)-1e7,x,0.5)", 1.0L - 1e-14L},
    {"solve(tan(x)-1e10,x,1.5)", std::atan(1e10L)},
    {"solve(1/(x+3)+1e11,x,-3.5)", -3.0L - 1e-11L},
    {"solve(sqrt(x-1)-1e-7,x,2)", 1.0L + 1e-14L},
};

double ulpOf(double x) { return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x); }

TEST(KovSolve, FindsRootsBesideAPoleOrTheEndOfTheDomain)
{
    kov_Parser* parser = kov_ParserCreate();
    ASSERT_NE(parser, nullptr);
    for (const SingularRoot& r : singularRoots) {
        char answer[KOV_PARSER_LINE] = "";
        ASSERT_EQ(kov_ParserRun(r.line, answer, parser), 1) << r.line << " -> " << answer;
        const double got = kov_strtod(answer, nullptr);
        const double expected = static_cast<double>(r.root);
        EXPECT_LE(std::fabs(got - expected), 2.0 * ulpOf(expected))
            << r.line << " -> " << answer << ", closed form " << expected;
    }
    kov_ParserDelete(&parser);
}

// Sign changes across a pole between two doubles, or across a step: no
// root however close the search comes, at any scale of the values.
const Refusal jumps[] = {
    {"solve(tan(x)-1e16,x,1.5)", "solve: no root found: the function jumps across 0 at x = 1.57"},
    {"solve(tan(x)-1e16,x,1.5707963)",
     "solve: no root found: the function jumps across 0 at x = 1.57"},
    // x^2 - 2 is never 0 on the doubles: the pole lies between two.
    {"solve(1/(x*x-2),x,1.41)", "solve: no root found: the function jumps across 0 at x = 1.414"},
    {"solve(x+sign(x)-0.5,x,3)", "solve: no root found: the function jumps across 0 at x = 5e-324"},
    {"solve(floor(x)-0.5,x,0.3)", "solve: no root found: the function jumps across 0 at x = 0.99"},
};

TEST(KovSolve, CallsAPoleOrAStepAJumpAndNoRoot)
{
    kov_Parser* parser = kov_ParserCreate();
    ASSERT_NE(parser, nullptr);
    for (const Refusal& r : jumps) {
        expectRefused(parser, r);
    }
    kov_ParserDelete(&parser);
}

// 1/(x - a) + c has its one root at a - 1/c, at any distance from the pole
// (|c| from 1 to 1e14): from a start between the root and the pole the
// search answers it, never a jump.
TEST(KovSolve, FindsTheRootOfAShiftedPoleAtAnyDistanceFromIt)
{
    kov_Parser* parser = kov_ParserCreate();
    ASSERT_NE(parser, nullptr);
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> pole(-10.0, 10.0), decades(0.0, 14.0);
    for (int i = 0; i < 150; ++i) {
        const double a = pole(random);
        const double c = (i % 2 ? 1.0 : -1.0) * std::pow(10.0, decades(random));
        const long double root = static_cast<long double>(a) - 1.0L / c;
        const double x0 = static_cast<double>(root + 0.5L * (a - root));
        char line[KOV_PARSER_LINE];
        std::snprintf(line, sizeof line, "solve(1/(x-%.17g)+%.17g,x,%.17g)", a, c, x0);
        char answer[KOV_PARSER_LINE] = "";
        ASSERT_EQ(kov_ParserRun(line, answer, parser), 1) << line << " -> " << answer;
        // x - a is rounded to the spacing of the doubles at a: the root of
        // the function as computed is known to that.
        const double got = kov_strtod(answer, nullptr);
        const double allowed = 2.0 * std::fmax(ulpOf(a), ulpOf(static_cast<double>(root)));
        EXPECT_LE(std::fabs(got - static_cast<double>(root)), allowed)
            << line << " -> " << answer << ", closed form " << static_cast<double>(root);
    }
    kov_ParserDelete(&parser);
}

// Every double in a range where f reads 0 is a root to the numbers; the
// answer is the simplest of them, an exact 0 when the range holds it.
const Root zeroRanges[] = {
    {"solve(exp(x)-1,x,1)", 0.0, 0.0},
    {"solve(ln(1+x),x,0.5)", 0.0, 0.0},
    {"solve(cos(x)-1,x,0.5)", 0.0, 0.0},
    {"solve((x-1)^2,x,2)", 1.0, 0.0},
    // Ranges of equal roots that hold a number of fewer digits than their
    // middle: the ends, an integer inside, a short decimal, large numbers.
    {"solve(ceil(x)-3,x,0)", 3.0, 0.0},
    {"solve(ceil(x)-1,x,0.3)", 1.0, 0.0},
    {"solve(floor(x)-2,x,2.7)", 2.0, 0.0},
    {"solve(floor(x)+3,x,-2.2)", -3.0, 0.0},
    {"solve(floor(x*10)-17,x,1.72)", 1.7, 0.0},
    {"solve(ceil(x*100)-1234,x,12.335)", 12.34, 0.0},
    {"solve(floor(x/1e20)-7,x,7.5e20)", 7e20, 0.0},
    {"solve(max(abs(x-2.5)-0.25,0),x,2.55)", 2.5, 0.0},
};

TEST(KovSolve, AnswersTheSimplestOfTheDoublesWhereFReadsZero)
{
    kov_Parser* parser = kov_ParserCreate();
    ASSERT_NE(parser, nullptr);
    for (const Root& r : zeroRanges) {
        char answer[KOV_PARSER_LINE] = "";
        ASSERT_EQ(kov_ParserRun(r.line, answer, parser), 1) << r.line << " -> " << answer;
        EXPECT_EQ(kov_strtod(answer, nullptr), r.root) << r.line << " -> " << answer;
    }
    kov_ParserDelete(&parser);
}

}  // namespace

namespace {

// 1/(x - p) - c with its root a given number of doubles from the pole p,
// on either side of it, reached from starts between the root and the pole,
// just beyond the root and far from both. Between two neighbouring doubles
// where f is defined and changes sign, with |f| rising away from both, lies
// a root however close the pole: the answer is one of those two doubles.
struct PoleSide {
    double pole;
    int side;  // +1: the root above the pole, -1: below it
};

const PoleSide poleSides[] = {{1.0, 1}, {1.0, -1}, {3.0, 1}, {3.0, -1}, {-2.5, 1}, {-2.5, -1}};
const double doublesFromPole[] = {1.02, 1.2, 1.5, 2.0, 2.5, 3.5, 7.5, 20.5, 99.5};
// Where the search starts, as a multiple of the root's distance from the
// pole (0.5: between them; 2: beyond the root; 1e6: far beyond).
const double startAt[] = {0.5, 2.0, 30.0, 1e6};

TEST(KovSolve, FindsARootAnyNumberOfDoublesFromAPole)
{
    kov_Parser* parser = kov_ParserCreate();
    ASSERT_NE(parser, nullptr);
    char answer[KOV_PARSER_LINE] = "";
    ASSERT_EQ(kov_ParserRun("iter:1000", answer, parser), 1);
    for (const PoleSide& ps : poleSides) {
        const double p = ps.pole;
        const double spacing =
            ps.side > 0 ? std::nextafter(p, INFINITY) - p : p - std::nextafter(p, -INFINITY);
        for (const double k : doublesFromPole) {
            const double c = 1.0 / (ps.side * k * spacing);
            // The root of f as computed: x - p is exact near p, so 1/(x - p)
            // meets c at p + 1/c.
            const long double root = static_cast<long double>(p) + 1.0L / c;
            for (const double s : startAt) {
                const double x0 = static_cast<double>(p + s * (root - p));
                char line[KOV_PARSER_LINE];
                std::snprintf(line, sizeof line, "solve(1/(x-(%.17g))%+.17g,x,%.17g)", p, -c, x0);
                answer[0] = '\0';
                EXPECT_EQ(kov_ParserRun(line, answer, parser), 1) << line << " -> " << answer;
                const double got = kov_strtod(answer, nullptr);
                EXPECT_LE(std::fabs(static_cast<long double>(got) - root), spacing)
                    << line << " -> " << answer << ", root " << static_cast<double>(root);
            }
        }
    }
    kov_ParserDelete(&parser);
}

}  // namespace
