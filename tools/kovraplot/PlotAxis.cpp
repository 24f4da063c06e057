// Axis ranges, ticks and labels.
#include "PlotAxis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Linear coordinates are the values themselves while the values' magnitude
// lies in these bounds and their span is wide enough for the chart; the
// labels then read "0.005" to "90000".
constexpr double PLAIN_SMALLEST = 1e-2;
constexpr double PLAIN_LARGEST = 1e5;
constexpr double PLAIN_SPAN = 1e-6;

// A relative span below this is a constant series (a chart takes two ends
// closer than about 1e-12 of their size for one).
constexpr double FLAT_SPAN = 1e-9;

// A zoom goes no deeper than this part of its values: below it the ticks
// would need more digits than a double holds.
constexpr double DEEPEST_ZOOM = 1e-7;

// The most ticks an axis ever gets; the step gives about six.
constexpr int MOST_TICKS = 64;

// The decades a log axis may reach: 4.9e-324 is the smallest double
// (denormal), 1.8e308 the largest.
constexpr int HIGHEST_DECADE = 309;
constexpr int LOWEST_DECADE = -324;

// Twenty decades below the largest value are plenty: a density that falls
// to 1e-22 at a wide-gap contact would squeeze everything else.
constexpr double LOG_DEPTH = 20.0;

// How far, in decades, the largest and smallest values stay from the ends
// of a log axis: a part of the data's decades, and at least a few per cent
// of one. A doping plateau at 1e18 that is also the largest density would
// otherwise run along the frame, hidden by it, as would a constant or a
// lone dot at a whole decade.
constexpr double LOG_MARGIN = 0.005;
constexpr double LEAST_LOG_MARGIN = 0.01;

// The narrowest log view, in decades, and the most decade labels.
constexpr double THINNEST_LOG_VIEW = 1e-6;
constexpr double MOST_DECADE_LABELS = 8.0;

// 10^exponent for the exponents of doubles (1e-320 is denormal).
double powerOfTen(int exponent) { return std::pow(10.0, std::clamp(exponent, -320, 308)); }

int decadeOf(double magnitude)
{
    return std::clamp(static_cast<int>(std::floor(std::log10(magnitude) + 1e-12)), -320, 308);
}

ValueRange rangeOf(const PlotChart& chart, bool yAxis)
{
    ValueRange r;
    for (const PlotSeries& s : chart.series) {
        for (double v : yAxis ? s.y : s.x) {
            r.add(v);
        }
    }
    return r;
}

// True when every piece of every series is a single point: nothing but dots.
bool dotsOnly(const PlotChart& chart)
{
    return std::all_of(chart.series.begin(), chart.series.end(), [](const PlotSeries& s) {
        size_t start = 0;
        for (size_t end : s.breaks) {
            if (end - start > 1) {
                return false;
            }
            start = end;
        }
        return s.x.size() - start <= 1;
    });
}

// The range widened by a part of its span on each side, in halves so that
// the span cannot overflow.
ValueRange widened(ValueRange range, double part)
{
    if (range.empty()) {
        return range;
    }
    const double margin = (range.high / 2 - range.low / 2) * 2 * part;
    return {range.low - margin, range.high + margin};
}

std::string superscript(int number)
{
    static const char* const DIGITS[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string text = number < 0 ? "⁻" : "";
    for (char digit : std::to_string(std::abs(number))) {
        text += DIGITS[digit - '0'];
    }
    return text;
}

// Ticks of a log view from low to high decades: every step-th decade
// ("10⁻¹⁴") over a few decades; 1, 2 and 5 times a power of ten over one to
// two; 1 to 9 times one below that; round values of the view's own span
// ("1.15×10⁻¹⁴") where even those are too far apart.
void logTicks(AxisNumbers& axis, int step)
{
    const double low = axis.low, high = axis.high, span = high - low;
    auto put = [&](double position, const std::string& label) {
        if (position >= low - 1e-9 * span && position <= high + 1e-9 * span &&
            axis.ticks.size() < MOST_TICKS) {
            axis.ticks.push_back(position);
            axis.labels.push_back(label);
        }
    };
    if (span >= 2.0) {
        for (double k = std::ceil(low / step - 1e-9); k * step <= high + 1e-9; k += 1.0) {
            put(k * step, "10" + superscript(static_cast<int>(k) * step));
        }
        return;
    }
    if (span >= 0.48) {
        static const int ALL[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        static const int ROUND[] = {1, 2, 5};
        const bool round = span >= 1.0;
        for (int decade = static_cast<int>(std::floor(low)); decade <= std::ceil(high); ++decade) {
            for (int m : round ? std::vector<int>(std::begin(ROUND), std::end(ROUND))
                               : std::vector<int>(std::begin(ALL), std::end(ALL))) {
                const std::string label = m == 1 ? "10" + superscript(decade)
                                                 : std::to_string(m) + "×10" + superscript(decade);
                put(decade + std::log10(static_cast<double>(m)), label);
            }
        }
        return;
    }
    // Less than a factor of three: round values, counted from the view's
    // lower end so that 10^low never overflows or underflows alone.
    const int base = static_cast<int>(std::floor(low));
    const double from = std::pow(10.0, low - base), to = std::pow(10.0, high - base);
    const double valueStep = PlotAxis_tickStep(to - from);
    for (double k = std::ceil(from / valueStep - 1e-9); k * valueStep <= to * (1 + 1e-12);
         k += 1.0) {
        const double value = k * valueStep;
        put(base + std::log10(value), PlotAxis_tickLabel(value, valueStep, base));
    }
}

// The log axis over a view from low to high decades, ticks every step-th
// decade when the view spans several.
AxisNumbers logView(double low, double high, int step)
{
    AxisNumbers axis;
    axis.log = true;
    axis.low = low;
    axis.high = high;
    logTicks(axis, step);
    return axis;
}

int decadeStep(double decades)
{
    return std::max(1, static_cast<int>(std::ceil(decades / MOST_DECADE_LABELS - 1e-9)));
}

}  // namespace

void ValueRange::add(double value)
{
    if (!std::isfinite(value)) {
        return;
    }
    if (empty()) {
        low = high = value;
    } else {
        low = std::min(low, value);
        high = std::max(high, value);
    }
}

ChartAxes PlotAxis_forChart(const PlotChart& chart)
{
    ChartAxes axes;
    // The x axis spans the file's whole x column, as the other charts of
    // the file do.
    ValueRange x = rangeOf(chart, false);
    if (chart.xFirst <= chart.xLast) {
        x.add(chart.xFirst);
        x.add(chart.xLast);
    }
    axes.x = PlotAxis_linear(x, true);
    if (chart.logY) {
        axes.y = PlotAxis_log(rangeOf(chart, true));
    } else {
        // Lone points are drawn as dots: a margin keeps those at the top and
        // bottom off the frame (the EQE and IQE of one wavelength, a J-V
        // whose every other row is nan).
        const ValueRange y =
            chart.yWindow ? ValueRange{chart.yLow, chart.yHigh} : rangeOf(chart, true);
        axes.y = PlotAxis_linear(dotsOnly(chart) && !chart.yWindow ? widened(y, 0.1) : y, false);
    }
    return axes;
}

AxisNumbers PlotAxis_linear(ValueRange range, bool tight)
{
    AxisNumbers axis;
    if (range.empty() || !std::isfinite(range.low) || !std::isfinite(range.high)) {
        range = {0.0, 1.0};
    }
    // Counted in a power of ten near the values first, so that neither the
    // span nor the padding below can overflow.
    const double magnitude = std::max(std::fabs(range.low), std::fabs(range.high));
    int exponent = magnitude > 0.0 ? decadeOf(magnitude) : 0;
    double low = range.low / powerOfTen(exponent);
    double high = range.high / powerOfTen(exponent);
    const double size = std::max(std::fabs(low), std::fabs(high));
    if (high - low <= size * FLAT_SPAN) {
        // A constant series (a flat potential, a zero field) still needs a span.
        const double pad = size == 0.0 ? 1.0 : size * 0.1;
        low -= pad;
        high += pad;
    }
    // Everyday values keep their own numbers: "0.02", "350".
    const double shown = std::max(std::fabs(low), std::fabs(high)) * powerOfTen(exponent);
    if (shown >= PLAIN_SMALLEST && shown < PLAIN_LARGEST &&
        (high - low) * powerOfTen(exponent) >= PLAIN_SPAN) {
        low *= powerOfTen(exponent);
        high *= powerOfTen(exponent);
        exponent = 0;
    }
    axis.exponent = exponent;
    axis.unit = powerOfTen(exponent);
    const double step = PlotAxis_tickStep(high - low);
    if (!tight) {
        low = std::floor(low / step + 1e-9) * step;
        high = std::ceil(high / step - 1e-9) * step;
    }
    axis.low = low;
    axis.high = high;
    // Each tick is computed on its own from its index, so a zero reads "0",
    // never a rounding remainder such as -5.6e-17.
    const double first = std::ceil(low / step - 1e-9);
    const double last = std::floor(high / step + 1e-9);
    for (double k = first; k <= last && axis.ticks.size() < MOST_TICKS; k += 1.0) {
        axis.ticks.push_back(k * step);
        axis.labels.push_back(PlotAxis_tickLabel(k * step, step));
    }
    return axis;
}

AxisNumbers PlotAxis_log(ValueRange range)
{
    if (range.empty() || !(range.high > 0.0) || !std::isfinite(range.high)) {
        return logView(0.0, 1.0, 1);
    }
    const double top = std::log10(range.high);
    // Values more than LOG_DEPTH decades below the largest are cut off: the
    // floor is then an end of the axis, with no margin below it.
    const bool cut = !(range.low > 0.0) || std::log10(range.low) < top - LOG_DEPTH;
    const double bottom = cut ? top - LOG_DEPTH : std::log10(range.low);
    const double margin = std::max(LOG_MARGIN * (top - bottom), LEAST_LOG_MARGIN);
    const double upper = top + margin;
    const double lower = cut ? bottom : bottom - margin;
    const int step = decadeStep(upper - lower);
    // Whole steps of decades around the data, so that labels are round,
    // kept inside the decades a double holds.
    int lowDecade = static_cast<int>(std::floor(lower / step + 1e-12)) * step;
    int highDecade = static_cast<int>(std::ceil(upper / step - 1e-12)) * step;
    if (highDecade <= lowDecade) {
        highDecade = lowDecade + step;
    }
    highDecade = std::min(highDecade, HIGHEST_DECADE);
    lowDecade = std::clamp(lowDecade, LOWEST_DECADE, highDecade - 1);
    return logView(lowDecade, highDecade, step);
}

double PlotAxis_logFloor(ValueRange range) { return std::pow(10.0, PlotAxis_log(range).low); }

AxisNumbers PlotAxis_view(const AxisNumbers& axis, double low, double high)
{
    if (!std::isfinite(low) || !std::isfinite(high)) {
        return axis;
    }
    if (low > high) {
        std::swap(low, high);
    }
    const double centre = low / 2 + high / 2;
    if (axis.log) {
        const double half = std::max((high - low) / 2, THINNEST_LOG_VIEW / 2);
        low = std::max(centre - half, double(LOWEST_DECADE));
        high = std::min(centre + half, double(HIGHEST_DECADE));
        return logView(low, high, decadeStep(high - low));
    }
    const double thinnest = DEEPEST_ZOOM * std::max(std::fabs(low), std::fabs(high));
    if (high - low < thinnest || high == low) {
        const double half = std::max(thinnest, std::fabs(centre) * DEEPEST_ZOOM) / 2;
        low = centre - (half > 0.0 ? half : 0.5);
        high = centre + (half > 0.0 ? half : 0.5);
    }
    return PlotAxis_linear({low * axis.unit, high * axis.unit}, true);
}

double PlotAxis_toCoordinate(const AxisNumbers& axis, double value)
{
    if (!std::isfinite(value)) {
        return NAN;
    }
    if (axis.log) {
        return value > 0.0 ? std::log10(value) : NAN;
    }
    return value / axis.unit;
}

std::string PlotAxis_title(const std::string& title, const AxisNumbers& axis)
{
    if (axis.log || axis.exponent == 0) {
        return title;
    }
    const std::string factor = "×10" + superscript(axis.exponent);
    // The factor goes in front of the unit in the closing parentheses.
    const size_t open = title.rfind('(');
    if (!title.empty() && title.back() == ')' && open != std::string::npos) {
        return title.substr(0, open + 1) + factor + " " + title.substr(open + 1);
    }
    return title + " (" + factor + ")";
}

std::string PlotAxis_tickLabel(double value, double step, int exponent)
{
    if (value == 0.0 || std::fabs(value) < step * 1e-6) {
        return "0";
    }
    const int valueDecade = static_cast<int>(std::floor(std::log10(std::fabs(value)) + 1e-9));
    const int stepDecade = static_cast<int>(std::floor(std::log10(step) + 1e-9)) + exponent;
    const int decade = valueDecade + exponent;
    char text[64];
    if (decade >= -3 && decade < 5) {
        std::snprintf(text, sizeof text, "%.*f", std::max(0, -stepDecade),
                      value * std::pow(10.0, exponent));
        return text;
    }
    // Large and small values as a mantissa times a power of ten.
    std::snprintf(text, sizeof text, "%.*f", std::max(0, decade - stepDecade),
                  value / std::pow(10.0, valueDecade));
    return std::string(text) + "×10" + superscript(decade);
}

double PlotAxis_tickStep(double span)
{
    if (!(span > 0.0) || !std::isfinite(span)) {
        return 1.0;
    }
    // 1, 2 or 5 times a power of ten, giving at most six intervals.
    const double magnitude = std::pow(10.0, std::floor(std::log10(span / 6.0)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (span / (factor * magnitude) <= 6.0 + 1e-9) {
            return factor * magnitude;
        }
    }
    return 10.0 * magnitude;
}

double PlotAxis_logBase(double low, double high)
{
    if (!(low > 0.0) || !(high > low) || !std::isfinite(high)) {
        return 10.0;
    }
    return std::pow(10.0, decadeStep(std::log10(high) - std::log10(low)));
}
