// Every function of the grammar against its exact value over its whole
// domain (near 0, near overflow and underflow, exact angles, close
// arguments, beside the zeros of Bessel functions and of log|Γ|, far
// beyond the range of a Γ alone, at orders of a Bessel function far beyond
// the argument): each answer lies within a few units in the last place of
// the reference, and each case beyond the domain or the largest double is
// refused with that reason in its words. The references come from
// function_references.py (mpmath).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <string>

#include "functionReferences.h"
#include "kovbase.h"
#include "kovParser.h"

namespace {

// Doubles in their order as integers, so that the distance of two keys is
// the number of doubles between the two values (subnormals included).
int64_t orderKey(double v)
{
    int64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits < 0 ? std::numeric_limits<int64_t>::min() - bits : bits;
}

uint64_t ulpsBetween(double a, double b)
{
    const int64_t ka = orderKey(a), kb = orderKey(b);
    return ka < kb ? static_cast<uint64_t>(kb) - static_cast<uint64_t>(ka)
                   : static_cast<uint64_t>(ka) - static_cast<uint64_t>(kb);
}

// Units in the last place allowed: the functions are computed with guard
// digits and rounded once, so two cover the last roundings of the C
// library underneath.
constexpr uint64_t ULPS = 2;

TEST(KovFunctionAccuracy, EveryFunctionAgreesWithItsReferenceOverItsDomain)
{
    kov_Parser* parser = kov_ParserCreate();
    ASSERT_NE(parser, nullptr);
    std::string unit;
    int failures = 0;
    for (const functionReferences::Case& c : functionReferences::CASES) {
        char answer[KOV_PARSER_LINE] = "";
        if (unit != c.unit) {
            unit = c.unit;
            ASSERT_EQ(kov_ParserRun(("unit:" + unit).c_str(), answer, parser), 1) << unit;
        }
        const int r = kov_ParserRun(c.expression, answer, parser);
        if (std::isnan(c.reference)) {
            // Refused with the true reason: the domain named by its
            // function, an overflow as one, never the one for the other.
            const bool refused = r == 0 && std::string(answer).rfind(c.refusal, 0) == 0;
            EXPECT_TRUE(refused) << unit << " " << c.expression << " -> " << answer << " (" << r
                                 << "), where a refusal beginning \"" << c.refusal << "\" is due";
            failures += !refused;
            continue;
        }
        char* end = nullptr;
        const double got = kov_strtod(answer, &end);
        const bool close = ulpsBetween(got, c.reference) <= ULPS;
        const bool ok = r == 1 && *end == '\0' && close;
        EXPECT_TRUE(ok) << unit << " " << c.expression << " -> " << answer << " (" << r
                        << "), reference " << std::hexfloat << c.reference << " = "
                        << std::defaultfloat << std::setprecision(17) << c.reference;
        failures += !ok;
    }
    EXPECT_EQ(failures, 0);
    kov_ParserDelete(&parser);
}

// The two functions without a fixed value: rand() lies in [0, 1), time()
// is the clock's second.
TEST(KovFunctionAccuracy, RandAndTimeGiveTheirRanges)
{
    kov_Parser* parser = kov_ParserCreate();
    ASSERT_NE(parser, nullptr);
    char answer[KOV_PARSER_LINE] = "";
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(kov_ParserRun("rand()", answer, parser), 1) << answer;
        const double v = kov_strtod(answer, nullptr);
        EXPECT_TRUE(v >= 0.0 && v < 1.0) << answer;
    }
    const double before = static_cast<double>(std::time(nullptr));
    ASSERT_EQ(kov_ParserRun("time()", answer, parser), 1) << answer;
    const double after = static_cast<double>(std::time(nullptr));
    const double t = kov_strtod(answer, nullptr);
    EXPECT_TRUE(t >= before && t <= after) << answer;
    kov_ParserDelete(&parser);
}

}  // namespace
