// The numbers of the axes: round steps and clean labels, and for any finite
// data a finite range with a few ticks, also at the edges of a double
// (-1e308 .. 1e308, 1e-320) where the span itself would overflow.
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <limits>

#include "PlotAxis.h"
#include "axisLabels.h"

namespace {

const double INF = std::numeric_limits<double>::infinity();
const double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

ValueRange rangeOf(std::initializer_list<double> values)
{
    ValueRange range;
    for (double v : values) {
        range.add(v);
    }
    return range;
}

TEST(PlotAxis, LogAxisStepsKeepLabelsFew)
{
    EXPECT_EQ(PlotAxis_logBase(1e-3, 1e3), 10.0);
    EXPECT_EQ(PlotAxis_logBase(1.0, 1e16), 100.0);
    EXPECT_EQ(PlotAxis_logBase(1e-10, 1e20), 1e4);
    EXPECT_EQ(PlotAxis_logBase(0.0, 1.0), 10.0);
    EXPECT_EQ(PlotAxis_logBase(1.0, INF), 10.0);
    EXPECT_DOUBLE_EQ(PlotAxis_tickStep(100.6), 20.0);
    EXPECT_DOUBLE_EQ(PlotAxis_tickStep(0.7), 0.2);
    EXPECT_DOUBLE_EQ(PlotAxis_tickStep(0.03), 0.005);
    EXPECT_DOUBLE_EQ(PlotAxis_tickStep(6.0), 1.0);
    EXPECT_DOUBLE_EQ(PlotAxis_tickStep(INF), 1.0);
}

TEST(PlotAxis, TickLabelsReadCleanly)
{
    const struct {
        double value, step;
        int exponent;
        const char* label;
    } cases[] = {{-3 * 0.2 + 3 * 0.2, 0.2, 0, "0"},
                 {1e-17, 0.2, 0, "0"},
                 {-0.4, 0.2, 0, "-0.4"},
                 {0.6, 0.2, 0, "0.6"},
                 {100, 20, 0, "100"},
                 {4.5e-8, 5e-9, 0, "4.5×10⁻⁸"},
                 {3e15, 1e15, 0, "3×10¹⁵"},
                 {0.005, 0.005, 0, "0.005"},
                 {-2e-4, 1e-4, 0, "-2×10⁻⁴"},
                 // In units of a power of ten: the value the tick stands for.
                 {2, 1, 307, "2×10³⁰⁷"},
                 {-1.5, 0.5, 308, "-1.5×10³⁰⁸"},
                 {5, 5, -321, "5×10⁻³²¹"},
                 {0, 1, 308, "0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlotAxis_tickLabel(c.value, c.step, c.exponent), c.label)
            << c.value << "e" << c.exponent;
    }
}

TEST(PlotAxis, EverydayDataKeepsItsValuesAndRoundTicks)
{
    const AxisNumbers axis = PlotAxis_linear(rangeOf({-0.0294, 0.0015}), false);
    EXPECT_EQ(axis.unit, 1.0);
    EXPECT_DOUBLE_EQ(axis.low, -0.03);
    EXPECT_DOUBLE_EQ(axis.high, 0.01);
    EXPECT_EQ(axis.labels, (std::vector<std::string>{"-0.03", "-0.02", "-0.01", "0", "0.01"}));
    // A position axis spans exactly the device.
    const AxisNumbers z = PlotAxis_linear(rangeOf({0.0, 2.37}), true);
    EXPECT_EQ(z.low, 0.0);
    EXPECT_EQ(z.high, 2.37);
    EXPECT_EQ(z.labels.back(), "2.0");
}

// Any finite data: a finite range and span holding the data, between two
// and a few dozen ticks inside it, labels without "inf" or "nan".
TEST(PlotAxis, ExtremeRangesStayFiniteWithFewTicks)
{
    const struct {
        const char* name;
        ValueRange range;
    } cases[] = {
        {"one J of 5e306", rangeOf({-0.02, 5e306})},
        {"-1e308 .. 1e308", rangeOf({-1e308, 1e308})},
        {"-DBL_MAX .. DBL_MAX", rangeOf({-DBL_MAX, DBL_MAX})},
        {"DBL_MAX alone", rangeOf({DBL_MAX})},
        {"-DBL_MAX alone", rangeOf({-DBL_MAX})},
        {"1e300 .. 1.000000001e300", rangeOf({1e300, 1.000000001e300})},
        {"denormals", rangeOf({-4.9e-324, 1e-320})},
        {"1e-200 .. 3e-200", rangeOf({1e-200, 3e-200})},
        {"all identical", rangeOf({0.7, 0.7, 0.7})},
        {"all zero", rangeOf({0.0, 0.0})},
        {"identical huge", rangeOf({-1e308, -1e308})},
        {"nearly identical", rangeOf({1.0, 1.0 + 1e-15})},
        {"large offset, small span", rangeOf({1e15, 1e15 + 1.0})},
        {"empty", ValueRange{}},
        {"only non-finite", rangeOf({INF, -INF, NAN_VALUE})},
        {"non-finite among finite", rangeOf({INF, 1.0, NAN_VALUE, 3.0})},
    };
    for (const auto& c : cases) {
        for (bool tight : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (tight ? " (tight)" : ""));
            const AxisNumbers axis = PlotAxis_linear(c.range, tight);
            ASSERT_TRUE(std::isfinite(axis.unit) && axis.unit > 0.0);
            ASSERT_TRUE(std::isfinite(axis.low) && std::isfinite(axis.high));
            ASSERT_TRUE(std::isfinite(axis.high - axis.low));
            ASSERT_GT(axis.high, axis.low);
            // What a chart computes from the span (pixels per unit) is finite too.
            ASSERT_TRUE(std::isfinite(1000.0 / (axis.high - axis.low)));
            if (!c.range.empty()) {
                // Within a rounding of the span: -0.02 beside 5e306 is drawn at 0.
                const double slack = 1e-9 * (axis.high - axis.low);
                EXPECT_LE(axis.low, c.range.low / axis.unit + slack);
                EXPECT_GE(axis.high, c.range.high / axis.unit - slack);
            }
            ASSERT_EQ(axis.ticks.size(), axis.labels.size());
            EXPECT_GE(axis.ticks.size(), tight ? 1u : 2u);
            EXPECT_LE(axis.ticks.size(), 12u);
            for (size_t i = 0; i < axis.ticks.size(); ++i) {
                EXPECT_GE(axis.ticks[i], axis.low - 1e-9 * (axis.high - axis.low));
                EXPECT_LE(axis.ticks[i], axis.high + 1e-9 * (axis.high - axis.low));
                EXPECT_FALSE(axis.labels[i].empty());
                EXPECT_EQ(axis.labels[i].find("inf"), std::string::npos) << axis.labels[i];
                EXPECT_EQ(axis.labels[i].find("nan"), std::string::npos) << axis.labels[i];
            }
        }
    }
}

TEST(PlotAxis, HugeSpanCountsInAPowerOfTen)
{
    const AxisNumbers axis = PlotAxis_linear(rangeOf({-1e308, 1e308}), false);
    EXPECT_EQ(axis.exponent, 308);
    EXPECT_EQ(axis.unit, 1e308);
    EXPECT_EQ(axis.labels.front(), "-1.0");
    EXPECT_EQ(axis.labels.back(), "1.0");
    EXPECT_NE(std::find(axis.labels.begin(), axis.labels.end(), "0"), axis.labels.end());
    EXPECT_EQ(PlotAxis_title("J (A/cm²)", axis), "J (×10³⁰⁸ A/cm²)");
    EXPECT_EQ(PlotAxis_title("EQE", axis), "EQE (×10³⁰⁸)");
    // Everyday values keep their own numbers and title.
    const AxisNumbers plain = PlotAxis_linear(rangeOf({-0.0294, 0.0015}), false);
    EXPECT_EQ(PlotAxis_title("J (A/cm²)", plain), "J (A/cm²)");
}

// Every label names the value at its tick, inside the shown range, and the
// view has at least two of them.
void expectLabelsMatchTheView(const AxisNumbers& axis)
{
    ASSERT_GE(axis.ticks.size(), 2u);
    ASSERT_EQ(axis.ticks.size(), axis.labels.size());
    const double span = axis.high - axis.low;
    // The chart library takes spans of about 1e-12 and below for none.
    ASSERT_GE(span, 1e-9);
    ASSERT_TRUE(std::isfinite(span));
    for (size_t i = 0; i < axis.ticks.size(); ++i) {
        const double tick = axis.ticks[i];
        EXPECT_GE(tick, axis.low - 1e-9 * span) << axis.labels[i];
        EXPECT_LE(tick, axis.high + 1e-9 * span) << axis.labels[i];
        const double step = i > 0 ? tick - axis.ticks[i - 1] : axis.ticks[1] - tick;
        // Within a thousandth of the step to the next tick.
        EXPECT_NEAR(labelCoordinate(axis.labels[i], axis.log), tick, std::fabs(step) * 1e-3)
            << axis.labels[i];
    }
    // No wide stretch of the view without a label.
    EXPECT_LE(axis.ticks.front() - axis.low, span / 2 + 1e-9 * span);
    EXPECT_LE(axis.high - axis.ticks.back(), span / 2 + 1e-9 * span);
}

// Every magnitude a double holds: a table of offsets and spans from 1e-300
// to 1e300, each read back from its axis's labels and power of ten.
TEST(PlotAxis, EverySpanAndOffsetGetsLabelsThatNameItsValues)
{
    const double offsets[] = {0.0,  -1e-300, 1e-200, -1e-100, 1e-14,  -1.0,
                              1e14, 1e100,   -1e200, 1e300,   1.7e308};
    const double spans[] = {1e-300, 1e-200, 1e-100, 1e-20, 5.7e-14, 1.5e-12, 1e-11,
                            1e-6,   1.0,    1e6,    1e100, 1e200,   1e300};
    for (double offset : offsets) {
        for (double span : spans) {
            const double top = offset + span;
            if (!std::isfinite(top)) {
                continue;
            }
            for (bool tight : {false, true}) {
                char text[80];
                std::snprintf(text, sizeof text, "offset %g span %g%s", offset, span,
                              tight ? " tight" : "");
                SCOPED_TRACE(text);
                const AxisNumbers axis = PlotAxis_linear(rangeOf({offset, top}), tight);
                expectLabelsMatchTheView(axis);
                // The data lies in the shown range.
                const double slack = 1e-9 * (axis.high - axis.low);
                EXPECT_LE(axis.low, offset / axis.unit + slack);
                EXPECT_GE(axis.high, top / axis.unit - slack);
                // A span the data has is shown as a span, not as a constant,
                // when a double tells its ends apart by a billionth.
                if (span >= 1e-8 * std::fabs(offset)) {
                    EXPECT_LE(axis.high - axis.low, 10.0 * span / axis.unit) << text;
                }
            }
        }
    }
}

// The dark current of a wide-gap cell: 0 to 5.7e-14 A/cm², on a linear axis
// in units of 1e-14 and on a log axis in decades.
TEST(PlotAxis, DarkCurrentGetsAScale)
{
    const AxisNumbers linear = PlotAxis_linear(rangeOf({0.0, 5.7e-14}), false);
    EXPECT_EQ(linear.exponent, -14);
    EXPECT_EQ(PlotAxis_title("J (A/cm²)", linear), "J (×10⁻¹⁴ A/cm²)");
    EXPECT_EQ(linear.labels.front(), "0");
    EXPECT_EQ(linear.labels.back(), "6");
    // The smallest value, at a whole decade, stays off the frame.
    const AxisNumbers log = PlotAxis_log(rangeOf({1e-18, 5.7e-14}));
    EXPECT_TRUE(log.log);
    EXPECT_EQ(log.low, -19.0);
    EXPECT_EQ(log.high, -13.0);
    EXPECT_EQ(log.labels.front(), "10⁻¹⁹");
    EXPECT_EQ(log.labels.back(), "10⁻¹³");
    expectLabelsMatchTheView(log);
}

// Views of data of every kind, and zoom rectangles of every depth inside
// them: each view has ticks and labels of its own, naming the values there.
TEST(PlotAxis, EveryViewGetsTicksOfItsOwn)
{
    const struct {
        const char* name;
        ValueRange range;
        bool log;
    } data[] = {
        {"band diagram z 0..100 um", rangeOf({0.0, 100.0}), false},
        {"J-V around Jsc", rangeOf({-0.036, 0.036}), false},
        {"dark J 0..5.7e-14", rangeOf({0.0, 5.7e-14}), false},
        {"1/C² 4e14..1e15", rangeOf({4e14, 1e15}), false},
        {"-1e308..1e308", rangeOf({-1e308, 1e308}), false},
        {"densities 46..1e18", rangeOf({46.1, 1e18}), true},
        {"|J| 1e-18..5.7e-14", rangeOf({1e-18, 5.7e-14}), true},
        {"denormals to DBL_MAX", rangeOf({4.9e-324, DBL_MAX}), true},
    };
    // Zoom rectangles as parts of the shown span: from - to.
    const double parts[][2] = {{0.004, 0.08}, {0.5, 0.68},   {0.3, 0.3000001},  {0.0, 1.0},
                               {0.9, 1.0},    {0.25, 0.251}, {0.1, 0.1 + 1e-12}};
    for (const auto& d : data) {
        const AxisNumbers whole = d.log ? PlotAxis_log(d.range) : PlotAxis_linear(d.range, false);
        for (const auto& part : parts) {
            char text[120];
            std::snprintf(text, sizeof text, "%s, view %g..%g", d.name, part[0], part[1]);
            SCOPED_TRACE(text);
            const double span = whole.high - whole.low;
            const double low = whole.low + span * part[0], high = whole.low + span * part[1];
            const AxisNumbers view = PlotAxis_view(whole, low, high);
            expectLabelsMatchTheView(view);
            // The view is the rectangle (or, deeper than a double can
            // label, widened about its centre).
            const double scale = whole.unit / view.unit;
            const double centre = (low + high) / 2 * scale;
            EXPECT_NEAR((view.low + view.high) / 2, centre, 1e-6 * (view.high - view.low));
            if ((high - low) > 1e-6 * std::max(std::fabs(low), std::fabs(high))) {
                EXPECT_NEAR(view.low, low * scale, 1e-9 * (view.high - view.low));
                EXPECT_NEAR(view.high, high * scale, 1e-9 * (view.high - view.low));
            }
            // Zooming further into the view, again and again, keeps labels.
            AxisNumbers deeper = view;
            for (int i = 0; i < 60; ++i) {
                const double s = deeper.high - deeper.low;
                deeper = PlotAxis_view(deeper, deeper.low + 0.3 * s, deeper.low + 0.4 * s);
                expectLabelsMatchTheView(deeper);
            }
        }
    }
}

TEST(PlotAxis, LogRangeStaysInsideTheDecadesOfADouble)
{
    const struct {
        const char* name;
        ValueRange range;
    } cases[] = {
        {"|J| up to 5e306", rangeOf({1e-12, 5e306})},
        {"DBL_MAX", rangeOf({1.0, DBL_MAX})},
        {"DBL_MAX alone", rangeOf({DBL_MAX})},
        {"denormal", rangeOf({4.9e-324, 1e-320})},
        {"one value", rangeOf({3e15})},
        {"densities", rangeOf({46.1, 1e18})},
        {"empty", ValueRange{}},
        {"non-positive", rangeOf({-5.0, 0.0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisNumbers axis = PlotAxis_log(c.range);
        ASSERT_TRUE(axis.log);
        ASSERT_TRUE(std::isfinite(axis.low) && std::isfinite(axis.high));
        ASSERT_GT(axis.high, axis.low);
        ASSERT_GE(axis.low, -324.0);
        ASSERT_LE(axis.high, 309.0);
        // At most about eight labels over the range.
        EXPECT_LE(axis.ticks.size(), 10u);
        expectLabelsMatchTheView(axis);
        if (!c.range.empty() && c.range.low > 0.0) {
            EXPECT_GE(axis.high, std::log10(c.range.high) - 1e-12);
            EXPECT_LE(axis.low, std::log10(c.range.high));
        }
    }
    // The largest density, 1e18, a step below the top rather than on it.
    const AxisNumbers densities = PlotAxis_log(rangeOf({46.1, 1e18}));
    EXPECT_EQ(densities.low, 0.0);
    EXPECT_EQ(densities.high, 21.0);
    EXPECT_EQ(densities.labels, (std::vector<std::string>{"10⁰", "10³", "10⁶", "10⁹", "10¹²",
                                                          "10¹⁵", "10¹⁸", "10²¹"}));
}

// The largest value of a log chart, and its smallest above the floor, lie
// inside the axis, never on its ends, where the frame would hide a plateau
// or a dot: a doping of 1e18 that is the largest density, a constant, a
// lone value, data at whole decades. Values inside stay where they were.
TEST(PlotAxis, LogAxisKeepsTheDataOffItsEnds)
{
    const struct {
        const char* name;
        ValueRange range;
        double low, high;  // the axis expected, in decades; NaN: not fixed
    } cases[] = {
        {"doping plateau 1e18 the largest", rangeOf({46.1, 1e18}), 0, 21},
        {"ionised doping 9.93e17 the largest", rangeOf({46.1, 9.93e17}), 0, 21},
        {"doping plateau 1e16 over two points", rangeOf({1e8, 1e16}), 6, 18},
        {"|J| of 0.01 to 0.03 A/cm²", rangeOf({0.01, 0.03}), -3, -1},
        {"constant 1", rangeOf({1.0, 1.0 + 1e-13}), -1, 1},
        {"lone 1e300", rangeOf({1e300}), 299, 301},
        {"lone 0.02", rangeOf({0.02}), -2, -1},
        {"DBL_MAX alone", rangeOf({DBL_MAX}), 308, 309},
        {"smallest double", rangeOf({4.9e-324}), -324, -323},
        {"dark current from 1e-18", rangeOf({1e-18, 5.7e-14}), -19, -13},
        {"under the floor: the floor is an end", rangeOf({1e-30, 1e18}), -3, 21},
        {"inside: unchanged", rangeOf({2.5e-19, 5.7e-14}), -19, -13},
        {"inside, wide: unchanged", rangeOf({3e2, 5e17}), 2, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisNumbers axis = PlotAxis_log(c.range);
        EXPECT_EQ(axis.low, c.low);
        EXPECT_EQ(axis.high, c.high);
        // A pixel of an axis 250 pixels long at least.
        const double pixel = (axis.high - axis.low) / 250;
        EXPECT_GT(axis.high, std::log10(c.range.high) + pixel);
        if (std::log10(c.range.low) > axis.low) {
            EXPECT_LT(axis.low, std::log10(c.range.low) - pixel);
        }
        expectLabelsMatchTheView(axis);
    }
}

// A log axis reaches twenty decades below the largest value, in whole
// steps: values below that floor are not drawn.
TEST(PlotAxis, LogFloorLiesTwentyDecadesBelowTheLargest)
{
    EXPECT_EQ(PlotAxis_logFloor(rangeOf({1.8e-8, 1e18})), 1e-3);
    EXPECT_EQ(PlotAxis_logFloor(rangeOf({46.1, 1e18})), 1.0);
    // Data within the twenty decades: the floor lies below its smallest
    // value (1e-12, kept off the frame), in whole steps of two decades.
    EXPECT_EQ(PlotAxis_logFloor(rangeOf({1e-12, 1e-3})), 1e-14);
    EXPECT_LE(PlotAxis_logFloor(rangeOf({1e-40, 1e-3})), 1e-23);
    EXPECT_GE(PlotAxis_logFloor(rangeOf({1e-40, 1e-3})), 1e-27);
}

}  // namespace
