// The numbers of a chart's axes, apart from the drawing: the shown range,
// the tick positions and their labels, for the whole data and for any view
// of it a zoom asks for.
//
// The chart library maps values to pixels through the span of an axis, and
// takes a span below about 1e-12 for none (a dark current of 1e-14 A/cm²
// would lose its axis), while a span beyond the largest double overflows.
// So a chart never draws the values themselves: it draws coordinates near 1.
// On a linear axis a coordinate is the value over a power of ten, which the
// axis title names ("J (×10⁻¹⁴ A/cm²)"); on a logarithmic axis it is the
// decimal logarithm of the value, and the labels name the values ("10⁻¹⁴").
// Any finite data and any view thus get a finite range with a few ticks.
#pragma once

#include <string>
#include <vector>

#include "PlotRecipe.h"

// The finite values of a series or an axis; empty while low > high.
struct ValueRange {
    double low = 1.0;
    double high = 0.0;
    bool empty() const { return !(low <= high); }
    void add(double value);  // ignores values that are not finite
};

// One axis as the chart draws it.
struct AxisNumbers {
    bool log = false;  // coordinates are log10 of the values
    int exponent = 0;  // linear: coordinates are the values over unit = 10^exponent
    double unit = 1.0;
    double low = 0.0;  // shown range, in coordinates
    double high = 1.0;
    std::vector<double> ticks;        // tick positions, in coordinates
    std::vector<std::string> labels;  // one per tick: "0.2", "-150", "10⁻¹⁴", "2×10⁻¹⁴"
};

// The axes of a chart: x linear over the device or the sweep, exactly; y
// linear over the data or the chart's window, or logarithmic.
struct ChartAxes {
    AxisNumbers x;
    AxisNumbers y;
};
ChartAxes PlotAxis_forChart(const PlotChart& chart);

// The linear axis over range: the data's span widened to the next labels,
// or exactly the span when tight (a position axis spans the device, a zoom
// its rectangle). An empty range gives 0 .. 1; a constant one, values
// closer than a billionth of their size, a span around it.
AxisNumbers PlotAxis_linear(ValueRange range, bool tight);

// The log axis over the positive values of range (an empty or non-positive
// range gives 1 .. 10): whole steps of decades around the data, reaching at
// most twenty decades below the largest value. The largest value, and the
// smallest above that floor, stay off the ends (a plateau at 1e18 is not
// drawn on the frame).
AxisNumbers PlotAxis_log(ValueRange range);

// The smallest value the log axis over range shows: values below it (and
// zeros) are not drawn.
double PlotAxis_logFloor(ValueRange range);

// The axis for a view from low to high, in the coordinates of axis (a zoom
// rectangle): ticks and labels computed for that view. A view narrower than
// a double can label (a ten-millionth of its values) is widened about its
// centre to that.
AxisNumbers PlotAxis_view(const AxisNumbers& axis, double low, double high);

// A value's coordinate on the axis; not finite where the axis cannot show
// the value (zero or negative on a log axis).
double PlotAxis_toCoordinate(const AxisNumbers& axis, double value);

// The axis title with the power of ten its coordinates are counted in:
// "J (A/cm²)" -> "J (×10⁻¹⁴ A/cm²)", "EQE" -> "EQE (×10⁻³)".
std::string PlotAxis_title(const std::string& title, const AxisNumbers& axis);

// The tick interval of a linear axis over a span: 1, 2 or 5 times a power
// of ten, at most six intervals.
double PlotAxis_tickStep(double span);

// The label of a tick at value on an axis of that step, both counted in
// units of 10^exponent: "0.2", "-150", "0", "4.5×10⁻⁸".
std::string PlotAxis_tickLabel(double value, double step, int exponent = 0);

// The decade step of a log axis over [low, high] (both positive) so that it
// carries at most about eight labels: 10, 100, 1000 ...
double PlotAxis_logBase(double low, double high);
