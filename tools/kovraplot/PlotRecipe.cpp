// Charts for each kind of result file.
#include "PlotRecipe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PlotAxis.h"

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Replaces the unit symbol only where it stands as a word ("um", not "sum").
void replaceWord(std::string& text, std::string_view from, std::string_view to)
{
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + 1)) {
        const bool before = pos > 0 && isWordChar(text[pos - 1]);
        const bool after = pos + from.size() < text.size() && isWordChar(text[pos + from.size()]);
        if (!before && !after) {
            text.replace(pos, from.size(), to);
        }
    }
}

// Long names of the engine's column names, for legends.
std::string describe(const std::string& name)
{
    static const struct {
        const char* name;
        const char* text;
    } names[] = {
        {"Fn", "Fn (electrons)"},         {"Fp", "Fp (holes)"},
        {"Nax", "Na⁻ (ionised)"},         {"Ndx", "Nd⁺ (ionised)"},
        {"Ntax", "Nt⁻ (acceptor traps)"}, {"Ntdx", "Nt⁺ (donor traps)"},
        {"En", "En (electrons)"},         {"Ep", "Ep (holes)"},
        {"EQE", "External QE"},           {"IQE", "Internal QE"},
    };
    for (const auto& entry : names) {
        if (name == entry.name) {
            return entry.text;
        }
    }
    return name;
}

const std::vector<double>* columnOf(const ResultTable& table, size_t index)
{
    return index < table.values.size() ? &table.values[index] : nullptr;
}

// A series of y(x), leaving out values that are not finite, and on a log
// axis values at or below floor too. The curve is broken where they were:
// a dopant that is zero in a middle layer leaves a gap there, and a row the
// engine wrote as nan is no value to draw a line through.
PlotSeries makeSeries(const std::string& name, const std::vector<double>& x,
                      const std::vector<double>& y, bool logY, bool absolute = false,
                      double floor = 0.0)
{
    PlotSeries series;
    series.name = name;
    bool gap = false;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        const double value = absolute ? std::fabs(y[i]) : y[i];
        if (!std::isfinite(x[i]) || !std::isfinite(value)) {
            gap = true;
            continue;
        }
        if (logY && (value <= 0.0 || value < floor)) {
            gap = true;
            continue;
        }
        if (gap && !series.x.empty()) {
            series.breaks.push_back(series.x.size());
        }
        gap = false;
        series.x.push_back(x[i]);
        series.y.push_back(value);
    }
    return series;
}

// The lowest value a log chart over these columns shows.
double logFloorOf(const std::vector<const std::vector<double>*>& columns, bool absolute)
{
    ValueRange range;
    for (const std::vector<double>* values : columns) {
        for (double v : *values) {
            const double value = absolute ? std::fabs(v) : v;
            if (value > 0.0) {
                range.add(value);
            }
        }
    }
    return PlotAxis_logFloor(range);
}

// Notes the column's positive values below the floor of its log chart.
void noteBelowFloor(const std::string& column, const std::vector<double>& values, bool absolute,
                    double floor, std::vector<std::string>& notes)
{
    const size_t count =
        static_cast<size_t>(std::count_if(values.begin(), values.end(), [&](double v) {
            const double value = absolute ? std::fabs(v) : v;
            return std::isfinite(value) && value > 0.0 && value < floor;
        }));
    if (count > 0) {
        notes.push_back(PlotRecipe_floorNote(column, count, floor));
    }
}

bool hasPositive(const std::vector<double>& values)
{
    for (double v : values) {
        if (std::isfinite(v) && v > 0.0) {
            return true;
        }
    }
    return false;
}

std::string withDevice(const std::string& title, const ResultTable& table)
{
    return table.deviceName.empty() ? title : title + " — " + table.deviceName;
}

// Under light the curve runs through the power quadrant, where V and J have
// opposite signs and the cell delivers power: at positive bias for a cell
// whose p side is the anode, at negative bias for one whose n side is. The
// sign of J there is that of the photocurrent; 0 for a dark curve. A
// current at 0 V delivers no power (V J = 0) and tells nothing alone: a
// dark curve may show one (a leak, a solver's residue). A point that
// delivers power counts when a point nearer 0 V bears it out (a current of
// the same sign, at least half as large: the photocurrent flows at 0 V
// too), however weak beside the forward current (Jsc 1.6e-9 A/cm2 read
// beside 0.49 A/cm2 at 0.7 V); alone, it counts only above the rounding of
// the sweep's largest current (leastShare of it): a dark curve written
// with J = -1e-15 at 0.01 V beside J = 0 at 0 V stays dark. When the run is
// known to be lit (leastShare 0) every point that delivers power counts.
int photocurrentSign(const PlotSeries& jv, double leastShare)
{
    const size_t n = std::min(jv.x.size(), jv.y.size());
    double largest = 0.0;
    for (size_t i = 0; i < n; ++i) {
        largest = std::max(largest, std::fabs(jv.y[i]));
    }
    const auto borneOut = [&](size_t i) {
        for (size_t k = 0; k < n; ++k) {
            if (k != i && std::fabs(jv.x[k]) < std::fabs(jv.x[i]) && !(jv.x[k] * jv.x[i] < 0.0) &&
                std::signbit(jv.y[k]) == std::signbit(jv.y[i]) &&
                std::fabs(jv.y[k]) >= 0.5 * std::fabs(jv.y[i])) {
                return true;
            }
        }
        return false;
    };
    double photocurrent = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double v = jv.x[i], j = jv.y[i];
        const bool delivers = (v > 0.0 && j < 0.0) || (v < 0.0 && j > 0.0);
        if (delivers && (std::fabs(j) > largest * leastShare || borneOut(i)) &&
            std::fabs(j) > std::fabs(photocurrent)) {
            photocurrent = j;
        }
    }
    return photocurrent < 0.0 ? -1 : photocurrent > 0.0 ? 1 : 0;
}

void jvCharts(const ResultTable& table, PlotTab& tab, PlotLight light)
{
    tab.title = "J-V";
    const auto* v = columnOf(table, 0);
    const auto* j = columnOf(table, 1);
    if (v == nullptr || j == nullptr) {
        return;
    }
    const ResultColumn& jc = table.columns[1];
    PlotChart linear{withDevice("J-V characteristic", table),
                     PlotRecipe_axisTitle(table.columns[0]),
                     PlotRecipe_axisTitle(jc),
                     false,
                     {makeSeries(jc.name, *v, *j, false)}};
    // What the run says decides; a file read alone is told by its curve.
    const int shapeSign =
        photocurrentSign(linear.series[0], light == PlotLight::UNKNOWN ? 1e-6 : 0.0);
    const bool lit = light == PlotLight::LIT || (light == PlotLight::UNKNOWN && shapeSign != 0);
    tab.title = lit ? "J-V (light)" : "J-V (dark)";
    // A lit photodiode swept in reverse only delivers no power: no window.
    const int sign = lit ? shapeSign : 0;
    // Under light a forward current many times Jsc would leave the power
    // quadrant a flat line, so the linear plot shows -Jsc to +Jsc with a
    // margin, whichever sign the photocurrent has (the log plot keeps the
    // whole span).
    double photocurrent = 0.0, forward = 0.0;
    for (double value : linear.series[0].y) {
        double& side = (value > 0.0) == (sign > 0) ? photocurrent : forward;
        side = std::max(side, std::fabs(value));
    }
    if (sign != 0 && forward > 5.0 * photocurrent) {
        linear.yWindow = true;
        linear.yLow = -1.2 * photocurrent;
        linear.yHigh = 1.2 * photocurrent;
        linear.title += " (around Jsc)";
    }
    ResultColumn absolute = jc;
    absolute.name = "|" + jc.name + "|";
    const double floor = logFloorOf({j}, true);
    noteBelowFloor(absolute.name, *j, true, floor, tab.notes);
    PlotChart log{"Current density magnitude (log scale)",
                  PlotRecipe_axisTitle(table.columns[0]),
                  PlotRecipe_axisTitle(absolute),
                  true,
                  {makeSeries(absolute.name, *v, *j, true, true, floor)}};
    tab.charts = {linear, log};
}

void cvCharts(const ResultTable& table, PlotTab& tab)
{
    tab.title = "C-V";
    const int c = table.columnIndex("C") >= 0 ? table.columnIndex("C")
                                              : static_cast<int>(table.columns.size()) - 1;
    const auto* v = columnOf(table, 0);
    if (v == nullptr || c < 1) {
        return;
    }
    const ResultColumn& cc = table.columns[static_cast<size_t>(c)];
    const std::vector<double>& cap = table.values[static_cast<size_t>(c)];
    PlotChart capacitance{withDevice("Capacitance-voltage characteristic", table),
                          PlotRecipe_axisTitle(table.columns[0]),
                          PlotRecipe_axisTitle(cc),
                          false,
                          {makeSeries(cc.name, *v, cap, false)}};
    // 1/C^2 against V is the Mott-Schottky plot: a straight line whose slope
    // gives the doping and whose intercept the built-in voltage.
    std::vector<double> inverse(cap.size());
    for (size_t i = 0; i < cap.size(); ++i) {
        inverse[i] = cap[i] != 0.0 ? 1.0 / (cap[i] * cap[i]) : NAN;
    }
    ResultColumn ic;
    ic.name = "1/" + cc.name + "²";
    if (cc.unit == "F/cm2") {
        ic.unit = "cm4/F2";
    } else if (!cc.unit.empty()) {
        ic.unit = "1/(" + cc.unit + ")2";
    }
    PlotChart mott{"Mott-Schottky plot",
                   PlotRecipe_axisTitle(table.columns[0]),
                   PlotRecipe_axisTitle(ic),
                   false,
                   {makeSeries(ic.name, *v, inverse, false)}};
    tab.charts = {capacitance, mott};
}

void qwCharts(const ResultTable& table, PlotTab& tab)
{
    tab.title = "EQE / IQE";
    const auto* wl = columnOf(table, 0);
    if (wl == nullptr) {
        return;
    }
    PlotChart chart{withDevice("Quantum efficiency", table),
                    PlotRecipe_axisTitle(table.columns[0]),
                    "Quantum efficiency",
                    false,
                    {}};
    for (size_t c = 1; c < table.columns.size(); ++c) {
        chart.series.push_back(
            makeSeries(describe(table.columns[c].name), *wl, table.values[c], false));
    }
    tab.charts = {chart};
}

// How many finite values below zero the values hold.
size_t negativeCount(const std::vector<double>& values)
{
    return static_cast<size_t>(std::count_if(values.begin(), values.end(),
                                             [](double v) { return std::isfinite(v) && v < 0.0; }));
}

// Adds y(z) series of the named columns that exist; the axis title is the
// given quantity with the unit of the first column found. On a log axis,
// negative values (a density the solver left below zero) cannot be drawn:
// each column that holds some gets a note, as they are not drawn.
PlotChart distChart(const ResultTable& table, const std::string& title, const std::string& quantity,
                    std::initializer_list<const char*> names, bool logY,
                    std::vector<std::string>& notes)
{
    PlotChart chart{title, PlotRecipe_axisTitle(table.columns[0]), quantity, logY, {}};
    std::vector<const std::vector<double>*> columns;
    for (const char* name : names) {
        if (const int c = table.columnIndex(name); c >= 1) {
            columns.push_back(&table.values[static_cast<size_t>(c)]);
        }
    }
    const double floor = logY ? logFloorOf(columns, false) : 0.0;
    std::string unit;
    for (const char* name : names) {
        const int c = table.columnIndex(name);
        if (c < 1) {
            continue;
        }
        const auto& values = table.values[static_cast<size_t>(c)];
        if (const size_t negative = logY ? negativeCount(values) : 0) {
            notes.push_back(PlotRecipe_negativeNote(name, negative));
        }
        if (logY) {
            noteBelowFloor(name, values, false, floor, notes);
        }
        // A density that is zero everywhere (no traps, no acceptors in the
        // device) has no place on a log axis.
        if (logY && !hasPositive(values)) {
            continue;
        }
        if (unit.empty()) {
            unit = table.columns[static_cast<size_t>(c)].unit;
        }
        PlotSeries series = makeSeries(describe(name), table.values[0], values, logY, false, floor);
        series.dashed = std::string_view(name).substr(0, 1) == "N";
        chart.series.push_back(std::move(series));
    }
    if (!unit.empty()) {
        chart.yTitle += " (" + PlotRecipe_prettyUnit(unit) + ")";
    }
    return chart;
}

// The number after key in the state line, up to unit: "0.7" of
// "Voltage = 0.7 V   Current = ..."; empty when the line lacks it.
std::string stateValue(const std::string& state, const std::string& key, const std::string& unit)
{
    const size_t at = state.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = at + key.size();
    const size_t end = state.find(unit, start);
    return end == std::string::npos ? std::string() : state.substr(start, end - start);
}

void distCharts(const ResultTable& table, PlotTab& tab)
{
    if (table.kind == ResultKind::EE) {
        tab.title = "Band diagram (equilibrium)";
    } else {
        tab.title = "Band diagram";
        // A distribution of a quantum-efficiency sweep is told apart by its
        // wavelength (its bias is the same for all), others by their bias.
        const std::string wavelength = stateValue(table.state, "Wavelength = ", " um");
        const std::string voltage = stateValue(table.state, "Voltage = ", " V");
        if (!wavelength.empty()) {
            tab.title += " (λ = " + wavelength + " µm)";
        } else if (!voltage.empty()) {
            tab.title += " (V = " + voltage + " V)";
        }
    }
    if (table.columns.empty()) {
        return;
    }
    tab.charts.push_back(distChart(table, withDevice("Band diagram", table), "Energy",
                                   {"EC", "EV", "Fn", "Fp"}, false, tab.notes));
    tab.charts.push_back(distChart(table, "Carrier and ionised dopant densities", "Density",
                                   {"n", "p", "Nax", "Ndx", "Ntax", "Ntdx"}, true, tab.notes));
    tab.charts.push_back(
        distChart(table, "Electric field", "Field", {"En", "Ep"}, false, tab.notes));
    tab.charts.push_back(
        distChart(table, "Electrostatic potential", "Potential", {"V"}, false, tab.notes));
}

void genericCharts(const ResultTable& table, PlotTab& tab)
{
    if (table.columns.size() < 2) {
        return;
    }
    for (size_t c = 1; c < table.columns.size(); ++c) {
        tab.charts.push_back(
            {table.columns[c].name,
             PlotRecipe_axisTitle(table.columns[0]),
             PlotRecipe_axisTitle(table.columns[c]),
             false,
             {makeSeries(table.columns[c].name, table.values[0], table.values[c], false)}});
        if (tab.charts.size() == 4) {
            break;  // a generic file shows its first columns; the rest would be unreadable
        }
    }
}

}  // namespace

std::string PlotRecipe_prettyUnit(std::string_view unit)
{
    std::string text(unit);
    replaceAll(text, "Ohms.cm2", "Ω·cm²");
    replaceAll(text, "cm2", "cm²");
    replaceAll(text, "cm3", "cm³");
    replaceAll(text, "cm4", "cm⁴");
    replaceAll(text, "F2", "F²");
    replaceAll(text, ")2", ")²");
    replaceWord(text, "um", "µm");
    return text;
}

std::string PlotRecipe_axisTitle(const ResultColumn& column)
{
    if (column.unit.empty()) {
        return column.name;
    }
    return column.name + " (" + PlotRecipe_prettyUnit(column.unit) + ")";
}

std::string PlotRecipe_nonFiniteNote(size_t count)
{
    return count == 1 ? "1 value is not a finite number (inf, nan) and is not drawn"
                      : std::to_string(count) +
                            " values are not finite numbers (inf, nan) and are not drawn";
}

std::string PlotRecipe_textsCutNote(size_t count)
{
    return (count == 1 ? std::string("1 text of the file (a title, unit or name) is")
                       : std::to_string(count) + " texts of the file (titles, units, names) are") +
           " longer than " + std::to_string(RESULT_TEXT_LIMIT) + " characters and shown cut";
}

std::string PlotRecipe_negativeNote(const std::string& column, size_t count)
{
    return column + ": " +
           (count == 1 ? "1 negative value is" : std::to_string(count) + " negative values are") +
           " not drawn on the log scale";
}

std::string PlotRecipe_floorNote(const std::string& column, size_t count, double floor)
{
    return column + ": " + (count == 1 ? "1 value" : std::to_string(count) + " values") +
           " under the log scale's floor of " + PlotAxis_tickLabel(floor, floor) +
           " (20 decades below the largest) " + (count == 1 ? "is" : "are") + " not drawn";
}

std::vector<std::string> PlotRecipe_figureLines(const ResultTable& table)
{
    std::vector<std::string> lines;
    for (const ResultFigure& f : table.figures) {
        char number[64];
        std::snprintf(number, sizeof number, "%.6g", f.value);
        std::string line = f.name + " = " + number;
        if (!f.unit.empty()) {
            line += ' ';
            line += PlotRecipe_prettyUnit(f.unit);
        }
        lines.push_back(line);
    }
    return lines;
}

PlotTab PlotRecipe_forTable(const ResultTable& table, PlotLight light)
{
    PlotTab tab;
    tab.path = table.path;
    switch (table.kind) {
    case ResultKind::JV: jvCharts(table, tab, light); break;
    case ResultKind::CV: cvCharts(table, tab); break;
    case ResultKind::QW: qwCharts(table, tab); break;
    case ResultKind::EE:
    case ResultKind::EN: distCharts(table, tab); break;
    case ResultKind::PHOTOVOLTAIC: tab.title = "Photovoltaic figures"; break;
    case ResultKind::PHOTOCURRENT: tab.title = "Photocurrent"; break;
    case ResultKind::UNKNOWN: genericCharts(table, tab); break;
    }
    if (tab.title.empty()) {
        const size_t slash = table.path.find_last_of("/\\");
        tab.title = slash == std::string::npos ? table.path : table.path.substr(slash + 1);
    }
    if (!table.values.empty()) {
        ValueRange xs;
        for (double x : table.values[0]) {
            xs.add(x);
        }
        for (PlotChart& chart : tab.charts) {
            chart.xFirst = xs.low;
            chart.xLast = xs.high;
        }
    }
    // The named figures first, then what the charts leave out.
    const std::vector<std::string> figures = PlotRecipe_figureLines(table);
    tab.notes.insert(tab.notes.begin(), figures.begin(), figures.end());
    if (table.nonFinite > 0) {
        tab.notes.push_back(PlotRecipe_nonFiniteNote(table.nonFinite));
    }
    if (table.textsCut > 0) {
        tab.notes.push_back(PlotRecipe_textsCutNote(table.textsCut));
    }
    return tab;
}
