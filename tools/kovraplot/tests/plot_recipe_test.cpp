// The charts of each result kind: series, derived quantities against their
// closed forms, axis titles with units, log axes holding only positive
// values.
#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>

#include "PlotAxis.h"
#include "PlotRecipe.h"
#include "ResultFile.h"
#include "resultFixtures.h"

namespace {

ResultTable parse(const std::string& text)
{
    ResultTable table;
    std::string error;
    EXPECT_TRUE(ResultFile_parse(text, "/run/simulout.txt", table, error)) << error;
    return table;
}

std::vector<std::string> names(const PlotChart& chart)
{
    std::vector<std::string> out;
    for (const PlotSeries& s : chart.series) {
        out.push_back(s.name);
    }
    return out;
}

TEST(PlotRecipe, UnitsAsAReportPrintsThem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"A/cm2", "A/cm²"},   {"1/cm3", "1/cm³"}, {"1/cm3/s", "1/cm³/s"},
        {"um", "µm"},         {"V/um", "V/µm"},   {"Ohms.cm2", "Ω·cm²"},
        {"cm4/F2", "cm⁴/F²"}, {"sum", "sum"},     {"eV", "eV"},
    };
    for (const auto& [raw, pretty] : cases) {
        EXPECT_EQ(PlotRecipe_prettyUnit(raw), pretty) << raw;
    }
    EXPECT_EQ(PlotRecipe_axisTitle(ResultFile_splitTitle("Voltage (V)")), "Voltage (V)");
    EXPECT_EQ(PlotRecipe_axisTitle(ResultFile_splitTitle("EQE")), "EQE");
}

TEST(PlotRecipe, JvLinearAndLogMagnitude)
{
    const PlotTab tab = PlotRecipe_forTable(parse(fixtures::JV));
    EXPECT_EQ(tab.title, "J-V (light)");
    ASSERT_EQ(tab.charts.size(), 2u);
    const PlotChart& linear = tab.charts[0];
    EXPECT_FALSE(linear.logY);
    EXPECT_EQ(linear.xTitle, "Voltage (V)");
    EXPECT_EQ(linear.yTitle, "J (A/cm²)");
    EXPECT_EQ(linear.series[0].y, (std::vector<double>{-0.0294, -0.0293, 0, 0.0015}));
    // |J| on a log axis: the zero at 0.2 V has no place there.
    const PlotChart& log = tab.charts[1];
    EXPECT_TRUE(log.logY);
    EXPECT_EQ(log.yTitle, "|J| (A/cm²)");
    EXPECT_EQ(log.series[0].x, (std::vector<double>{0, 0.1, 0.3}));
    EXPECT_EQ(log.series[0].y, (std::vector<double>{0.0294, 0.0293, 0.0015}));
}

TEST(PlotRecipe, IlluminatedJvShowsThePowerQuadrant)
{
    // Jsc 15 mA/cm2 and 1.5 A/cm2 at the last forward point: the linear
    // plot keeps to -1.2 Jsc .. +1.2 Jsc, the log plot to the whole span.
    const PlotTab tab = PlotRecipe_forTable(
        parse(fixtures::header("JV") +
              "# Voltage (V)\tJ (A/cm2)\n#\n0\t-0.015\n0.9\t-0.012\n1.0\t0.1\n1.1\t1.5\n"));
    const PlotChart& linear = tab.charts[0];
    EXPECT_TRUE(linear.yWindow);
    EXPECT_DOUBLE_EQ(linear.yLow, -0.018);
    EXPECT_DOUBLE_EQ(linear.yHigh, 0.018);
    EXPECT_EQ(linear.series[0].y.size(), 4u);  // every point is still drawn
    EXPECT_FALSE(tab.charts[1].yWindow);
    // A dark curve, or one whose forward current stays small, is shown whole.
    EXPECT_FALSE(PlotRecipe_forTable(parse(fixtures::JV)).charts[0].yWindow);
    EXPECT_FALSE(
        PlotRecipe_forTable(parse(fixtures::header("JV") + "# V (V)\tJ (A/cm2)\n0\t0\n1\t2\n"))
            .charts[0]
            .yWindow);
}

TEST(PlotRecipe, NegativeBiasCellZoomsOnItsPowerQuadrant)
{
    // The n side at the anode: power at negative bias, Jsc positive, the
    // forward current large and negative. The same window as for a cell of
    // the other polarity: -1.2 Jsc .. +1.2 Jsc.
    const PlotTab tab = PlotRecipe_forTable(
        parse(fixtures::header("JV") + "# Voltage (V)\tJ (A/cm2)\n#\n"
                                       "-1.1\t-2.5\n-1.0\t-0.1\n-0.9\t0.012\n0\t0.015\n"));
    EXPECT_EQ(tab.title, "J-V (light)");
    const PlotChart& linear = tab.charts[0];
    EXPECT_TRUE(linear.yWindow);
    EXPECT_DOUBLE_EQ(linear.yLow, -0.018);
    EXPECT_DOUBLE_EQ(linear.yHigh, 0.018);
    EXPECT_EQ(linear.series[0].y.size(), 4u);
}

TEST(PlotRecipe, DarkCurvesAreNamedAndShownWhole)
{
    // Through reverse bias the dark current is tiny and negative: no power
    // is delivered, so no window on it (it would show +-1.2e-9 A/cm2); a
    // rounding remainder of the wrong sign near 0 V does not make it light,
    // nor does a current at 0 V (it delivers no power: V J = 0 there) on a
    // curve whose V and J never have opposite signs.
    const std::string titles = "# Voltage (V)\tJ (A/cm2)\n#\n";
    const std::string darkCurves[] = {
        "-0.5\t-1e-9\n0\t0\n0.5\t1e-3\n1.0\t2.0\n",
        "0\t0\n0.01\t-1e-15\n0.5\t1e-3\n1.0\t2.0\n",
        "0\t-1e-17\n0.01\t-1e-15\n0.5\t1e-3\n1.0\t2.0\n",
        "0.01\t-1e-15\n0.5\t1e-3\n1.0\t2.0\n",
        "-1.0\t-2.0\n-0.5\t-1e-3\n0\t0\n0.5\t1e-9\n",  // n side at the anode
        "0\t1e-3\n0.5\t2e-3\n1.0\t2.0\n",              // forward only, J > 0 at 0 V
        "-1.0\t-2.0\n-0.5\t-2e-3\n0\t-1e-3\n",         // reverse only, J < 0 at 0 V
        "-0.5\t-1e-3\n0\t3e-4\n0.5\t1e-3\n",           // a leak through 0 V
    };
    for (const std::string& rows : darkCurves) {
        const PlotTab tab = PlotRecipe_forTable(parse(fixtures::header("JV") + titles + rows));
        EXPECT_EQ(tab.title, "J-V (dark)") << rows;
        EXPECT_FALSE(tab.charts[0].yWindow) << rows;
    }
    EXPECT_EQ(PlotRecipe_forTable(parse(fixtures::JV)).title, "J-V (light)");
}

// A J-V file read alone is lit when its curve delivers power at all (V and
// J of opposite signs), however weak the light beside the forward current
// at the far end of the sweep, for either polarity of the cell.
TEST(PlotRecipe, ACurveThatDeliversPowerIsLitHoweverWeak)
{
    const std::string titles = "# Voltage (V)\tJ (A/cm2)\n#\n";
    const std::string litCurves[] = {
        "0\t-1.6e-9\n0.1\t-1.2e-9\n0.2\t1e-9\n0.7\t0.49\n",
        "0\t-1e-12\n0.05\t-5e-13\n0.3\t1e-6\n1.0\t250\n",
        "-0.7\t-0.49\n-0.2\t-1e-9\n-0.1\t1.2e-9\n0\t1.6e-9\n",  // n side at the anode
        "-1\t-2e-9\n0\t-2e-9\n0.4\t-1e-9\n0.6\t3e-3\n0.9\t40\n",
    };
    for (const std::string& rows : litCurves) {
        const PlotTab tab = PlotRecipe_forTable(parse(fixtures::header("JV") + titles + rows));
        EXPECT_EQ(tab.title, "J-V (light)") << rows;
    }
}

// A J-V tab is named after the light of the run, as the run's files say,
// not after how its currents compare: a weakly lit silicon cell (Jsc
// 1.59e-6 A/cm2, 250 A/cm2 at 1 V) was "J-V (dark)" on a 0..250 A/cm2
// chart, the power quadrant flat. Lit, the linear chart keeps to its power
// quadrant's own points, -1.2 Jsc .. +1.2 Jsc.
TEST(PlotRecipe, TheRunsLightNamesAJvTabAndScalesItsPowerQuadrant)
{
    const std::string titles = fixtures::header("JV") + "# Voltage (V)\tJ (A/cm2)\n#\n";
    const struct {
        const char* what;
        std::string text;
        PlotLight light;
        const char* title;
        double window;  // the photocurrent the linear chart is held to, 0 for none
    } cases[] = {
        {"a weakly lit silicon cell", fixtures::weaklyLitJv(), PlotLight::LIT, "J-V (light)",
         fixtures::WEAK_JSC},
        {"the same curve of a dark run", fixtures::weaklyLitJv(), PlotLight::DARK, "J-V (dark)", 0},
        {"a lit photodiode swept in reverse", titles + "-5\t-2.1e-3\n-2\t-2.05e-3\n0\t-2e-3\n",
         PlotLight::LIT, "J-V (light)", 0},
        {"a lit cell with its n side at the anode",
         titles + "-1.1\t-2500\n-1.0\t-0.1\n-0.9\t1.2e-5\n0\t1.5e-5\n", PlotLight::LIT,
         "J-V (light)", 1.5e-5},
        {"a dark curve with a remainder of the other sign",
         titles + "0\t0\n0.01\t-1e-15\n0.5\t1e-3\n1.0\t2.0\n", PlotLight::DARK, "J-V (dark)", 0},
    };
    for (const auto& c : cases) {
        const PlotTab tab = PlotRecipe_forTable(parse(c.text), c.light);
        EXPECT_EQ(tab.title, c.title) << c.what;
        ASSERT_EQ(tab.charts.size(), 2u) << c.what;
        const PlotChart& linear = tab.charts[0];
        EXPECT_EQ(linear.yWindow, c.window > 0.0) << c.what;
        if (c.window > 0.0) {
            EXPECT_NEAR(linear.yLow, -1.2 * c.window, 1e-9 * c.window) << c.what;
            EXPECT_NEAR(linear.yHigh, 1.2 * c.window, 1e-9 * c.window) << c.what;
        }
        EXPECT_FALSE(tab.charts[1].yWindow) << c.what;  // the log chart keeps the whole span
    }
}

TEST(PlotRecipe, NonFiniteValuesAreLeftOutAndNoted)
{
    const PlotTab tab = PlotRecipe_forTable(
        parse(fixtures::header("JV") +
              "# Voltage (V)\tJ (A/cm2)\n#\n0\t-0.02\n0.1\tnan\ninf\t0.1\n0.3\t0.2\n"));
    EXPECT_EQ(tab.charts[0].series[0].x, (std::vector<double>{0, 0.3}));
    ASSERT_EQ(tab.notes.size(), 1u);
    EXPECT_EQ(tab.notes[0], "2 values are not finite numbers (inf, nan) and are not drawn");
    EXPECT_EQ(PlotRecipe_nonFiniteNote(1),
              "1 value is not a finite number (inf, nan) and is not drawn");
}

TEST(PlotRecipe, CvCapacitanceAndMottSchottky)
{
    const PlotTab tab = PlotRecipe_forTable(parse(fixtures::CV));
    EXPECT_EQ(tab.title, "C-V");
    ASSERT_EQ(tab.charts.size(), 2u);
    EXPECT_EQ(tab.charts[0].yTitle, "C (F/cm²)");
    EXPECT_EQ(tab.charts[0].series[0].y, (std::vector<double>{3.2e-08, 4e-08, 5e-08}));
    EXPECT_EQ(tab.charts[1].yTitle, "1/C² (cm⁴/F²)");
    const std::vector<double> c = {3.2e-08, 4e-08, 5e-08};
    ASSERT_EQ(tab.charts[1].series[0].y.size(), 3u);
    for (size_t i = 0; i < c.size(); ++i) {
        EXPECT_NEAR(tab.charts[1].series[0].y[i], 1.0 / (c[i] * c[i]), 1e-9 / (c[i] * c[i]));
    }
}

TEST(PlotRecipe, QuantumEfficiencyBothCurves)
{
    const PlotTab tab = PlotRecipe_forTable(parse(fixtures::QW));
    ASSERT_EQ(tab.charts.size(), 1u);
    EXPECT_EQ(tab.charts[0].xTitle, "Wavelength (µm)");
    EXPECT_EQ(names(tab.charts[0]), (std::vector<std::string>{"External QE", "Internal QE"}));
    EXPECT_EQ(tab.charts[0].series[1].y, (std::vector<double>{0.25, 0.9, 0.95}));
}

TEST(PlotRecipe, DistributionBandsDensitiesFieldPotential)
{
    const PlotTab ee = PlotRecipe_forTable(parse(fixtures::dist("EE")));
    EXPECT_EQ(ee.title, "Band diagram (equilibrium)");
    const PlotTab en = PlotRecipe_forTable(parse(fixtures::dist("EN")));
    EXPECT_EQ(en.title, "Band diagram (V = 0.7 V)");
    ASSERT_EQ(en.charts.size(), 4u);

    const PlotChart& bands = en.charts[0];
    EXPECT_EQ(bands.xTitle, "z (µm)");
    EXPECT_EQ(bands.yTitle, "Energy (eV)");
    EXPECT_EQ(names(bands), (std::vector<std::string>{"EC", "EV", "Fn (electrons)", "Fp (holes)"}));
    EXPECT_EQ(bands.series[1].y, (std::vector<double>{-1.033, -0.8, -0.25}));

    // Densities: log axis; dopants dashed; zeros left out; the trap
    // columns, zero everywhere, not drawn at all.
    const PlotChart& densities = en.charts[1];
    EXPECT_TRUE(densities.logY);
    EXPECT_EQ(densities.yTitle, "Density (1/cm³)");
    EXPECT_EQ(names(densities),
              (std::vector<std::string>{"n", "p", "Na⁻ (ionised)", "Nd⁺ (ionised)"}));
    EXPECT_FALSE(densities.series[0].dashed);
    EXPECT_TRUE(densities.series[2].dashed);
    EXPECT_EQ(densities.series[2].x, (std::vector<double>{0.5, 1}));
    for (const PlotSeries& s : densities.series) {
        for (double y : s.y) {
            EXPECT_GT(y, 0.0);
        }
    }
    EXPECT_EQ(en.charts[2].yTitle, "Field (V/µm)");
    EXPECT_EQ(en.charts[2].series[0].y, (std::vector<double>{0, -2.5, 0}));
    EXPECT_EQ(en.charts[3].yTitle, "Potential (V)");
    EXPECT_EQ(en.charts[3].series[0].y, (std::vector<double>{0.48, 0.2, -0.3}));
}

// A density below zero (left so by the solver) has no place on the log
// axis: it is left out, and the tab says so, per column.
TEST(PlotRecipe, NegativeDensitiesAreLeftOutAndNoted)
{
    std::string text = fixtures::header("EN") + fixtures::DIST_TITLES;
    const char* rows[] = {"0\t0\t0\t0\t0\t0\t0\t0\t-5\t1e10", "1\t0\t0\t0\t0\t0\t0\t0\t1e12\t-1",
                          "2\t0\t0\t0\t0\t0\t0\t0\t-1e3\t1e11"};
    for (const char* row : rows) {
        text += row;
        text += std::string(14, '\0');
        text += '\n';
    }
    // Fourteen zero columns follow the ten written out.
    for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at)) {
        text.replace(at, 1, "\t0");
    }
    const PlotTab tab = PlotRecipe_forTable(parse(text));
    const PlotChart& densities = tab.charts[1];
    ASSERT_EQ(names(densities), (std::vector<std::string>{"n", "p"}));
    EXPECT_EQ(densities.series[0].y, (std::vector<double>{1e12}));
    EXPECT_EQ(densities.series[1].y, (std::vector<double>{1e10, 1e11}));
    EXPECT_EQ(tab.notes,
              (std::vector<std::string>{"n: 2 negative values are not drawn on the log scale",
                                        "p: 1 negative value is not drawn on the log scale"}));
    // Negative values of linear charts (fields, potentials) are drawn: no note.
    EXPECT_TRUE(PlotRecipe_forTable(parse(fixtures::dist("EN"))).notes.empty());
}

TEST(PlotRecipe, SummaryGivesNotesOnly)
{
    ResultTable table;
    std::string error;
    ASSERT_TRUE(
        ResultFile_parse(fixtures::PHOTOVOLTAIC, "/r/simulout_photovoltaic.txt", table, error));
    const PlotTab tab = PlotRecipe_forTable(table);
    EXPECT_TRUE(tab.charts.empty());
    ASSERT_EQ(tab.notes.size(), 7u);
    EXPECT_EQ(tab.notes[0], "Eff = 14.3186 %");
    EXPECT_EQ(tab.notes[1], "Jsc = 0.029421 A/cm²");
    EXPECT_EQ(tab.notes[5], "RS = 1.1 Ω·cm²");
}

// A distribution of rows: z, then n, p, Nax, Ndx; the other 19 columns 0.
std::string distribution(const std::vector<std::vector<double>>& rows)
{
    std::string text = fixtures::header("EN") + fixtures::DIST_TITLES;
    for (const auto& row : rows) {
        char line[512];
        std::snprintf(line, sizeof line, "%g\t0\t0\t0\t0\t0\t0\t0\t%g\t%g\t%g\t%g", row[0], row[1],
                      row[2], row[3], row[4]);
        text += line;
        for (int c = 12; c < 24; ++c) {
            text += "\t0";
        }
        text += "\n";
    }
    return text;
}

// A p|n|p device: Na⁻ is zero over the middle layer. On the log axis its
// curve breaks there (no line across 1 .. 2 µm); on every log chart the
// points that cannot be shown break the curve, whatever their kind.
TEST(PlotRecipe, LogCurvesBreakWhereTheFileHoldsWhatTheAxisCannotShow)
{
    const PlotTab tab = PlotRecipe_forTable(parse(distribution({{0, 1e2, 1e17, 1e17, 0},
                                                                {1, 1e3, 1e16, 1e17, 0},
                                                                {1.5, 1e15, 1e5, 0, 1e16},
                                                                {2, 1e4, 1e16, 0, 1e16},
                                                                {2.01, 1e4, 1e16, 1e17, 0},
                                                                {3, 1e2, 1e17, 1e17, 0}})));
    const PlotChart& densities = tab.charts[1];
    ASSERT_EQ(names(densities),
              (std::vector<std::string>{"n", "p", "Na⁻ (ionised)", "Nd⁺ (ionised)"}));
    const PlotSeries& na = densities.series[2];
    EXPECT_EQ(na.x, (std::vector<double>{0, 1, 2.01, 3}));
    EXPECT_EQ(na.breaks, (std::vector<size_t>{2}));
    const PlotSeries& nd = densities.series[3];
    EXPECT_EQ(nd.x, (std::vector<double>{1.5, 2}));
    EXPECT_TRUE(nd.breaks.empty());  // the zeros are at its ends
    EXPECT_TRUE(densities.series[0].breaks.empty());

    // |J| of a J-V: the zero at 0.2 V breaks the log curve.
    const PlotTab jv = PlotRecipe_forTable(parse(fixtures::JV));
    EXPECT_EQ(jv.charts[1].series[0].breaks, (std::vector<size_t>{2}));
    // Linear charts draw every finite point, joined.
    EXPECT_TRUE(jv.charts[0].series[0].breaks.empty());
}

// A row the file holds as nan or inf breaks the curve on every chart, linear
// ones too: a line drawn across it would show values the file does not
// hold.
TEST(PlotRecipe, NonFiniteRowsBreakEveryCurve)
{
    const PlotTab jv = PlotRecipe_forTable(parse(fixtures::header("JV") +
                                                 "# Voltage (V)\tJ (A/cm2)\n#\n"
                                                 "0\t-0.03\n0.1\tnan\n0.2\t-0.029\n0.3\t-0.025\n"
                                                 "inf\t1\n0.4\t-0.02\n0.5\tinf\n0.6\t0.01\n"));
    for (const PlotChart& chart : jv.charts) {
        SCOPED_TRACE(chart.title);
        const PlotSeries& j = chart.series.at(0);
        EXPECT_EQ(j.x, (std::vector<double>{0, 0.2, 0.3, 0.4, 0.6}));
        EXPECT_EQ(j.breaks, (std::vector<size_t>{1, 3, 4}));
    }
    std::string dist =
        distribution({{0, 1e5, 1e17, 1e17, 0}, {1, 1e6, 1e16, 1e17, 0}, {2, 1e7, 1e15, 1e17, 0}});
    dist.replace(dist.find("\n1\t0\t0\t0\t0\t0\t0\t0"), 16, "\n1\t0\t0\t0\t0\t0\tnan\t0");
    const PlotTab tab = PlotRecipe_forTable(parse(dist));
    const PlotChart& bands = tab.charts.at(0);
    EXPECT_EQ(bands.series.at(0).name, "EC");
    EXPECT_EQ(bands.series.at(0).x, (std::vector<double>{0, 2}));
    EXPECT_EQ(bands.series.at(0).breaks, (std::vector<size_t>{1}));
    EXPECT_TRUE(bands.series.at(1).breaks.empty());  // EV holds every row
}

// Every chart of a file spans the file's whole x column, so the charts of a
// tab line up: also a log chart that cannot show some rows (J = 0 at 0 V,
// |J| under the floor, densities under it at the contacts, no positive
// value at all) and a chart whose last rows are nan.
TEST(PlotRecipe, EveryChartSpansTheWholeSweep)
{
    const std::string jv = fixtures::header("JV") + "# Voltage (V)\tJ (A/cm2)\n#\n";
    const struct {
        const char* name;
        std::string text;
        double first, last;
    } files[] = {
        {"dark J-V from J = 0", jv + "0\t0\n0.1\t2e-19\n0.2\t3e-17\n0.3\t5.7e-14\n", 0, 0.3},
        {"one |J| above the floor", jv + "0\t1e-300\n5\t1e-200\n10\t1e300\n", 0, 10},
        {"J zero everywhere", jv + "0\t0\n0.2\t0\n0.4\t0\n", 0, 0.4},
        {"last rows nan", jv + "-0.5\t-0.03\n0\t-0.029\n0.5\tnan\n0.7\tnan\n", -0.5, 0.7},
        {"densities under the floor at the contacts",
         distribution(
             {{0, 1e-30, 1e-30, 0, 0}, {1, 1e16, 1e4, 0, 1e16}, {2.5, 1e-30, 1e-30, 0, 0}}),
         0, 2.5},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const PlotTab tab = PlotRecipe_forTable(parse(file.text));
        ASSERT_FALSE(tab.charts.empty());
        for (const PlotChart& chart : tab.charts) {
            SCOPED_TRACE(chart.title);
            const AxisNumbers x = PlotAxis_forChart(chart).x;
            EXPECT_DOUBLE_EQ(x.low * x.unit, file.first);
            EXPECT_DOUBLE_EQ(x.high * x.unit, file.last);
        }
    }
}

// Densities more than twenty decades below the chart's largest lie under
// the log axis's floor: left out, breaking the curve, and noted per column.
TEST(PlotRecipe, DensitiesUnderTheFloorAreNoted)
{
    const PlotTab tab = PlotRecipe_forTable(parse(distribution({{0, 1.8e-8, 1e17, 1e17, 0},
                                                                {1, 1e5, 1e16, 1e17, 0},
                                                                {2, 1e-4, 1e5, 1e17, 0},
                                                                {3, 1e10, 9.2e-9, 1e17, 0}})));
    const PlotChart& densities = tab.charts[1];
    EXPECT_EQ(densities.series[0].x, (std::vector<double>{1, 3}));
    EXPECT_EQ(densities.series[0].breaks, (std::vector<size_t>{1}));
    EXPECT_EQ(densities.series[1].x, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(tab.notes,
              (std::vector<std::string>{
                  "n: 2 values under the log scale's floor of 0.001 (20 decades below the "
                  "largest) are not drawn",
                  "p: 1 value under the log scale's floor of 0.001 (20 decades below the "
                  "largest) is not drawn"}));
}

// Tabs are captioned by the state their file was written in.
TEST(PlotRecipe, DistributionCaptionsNameTheirState)
{
    const std::string bias = "# Voltage = 0.7 V   Current = 1.81 A/cm2\n";
    const struct {
        const char* state;
        const char* caption;
    } cases[] = {
        {"# Voltage = 0.7 V   Current = 1.81 A/cm2\n", "Band diagram (V = 0.7 V)"},
        {"# Voltage = 0 V   Current = -0.02 A/cm2\n# Wavelength = 1.2 um\n",
         "Band diagram (λ = 1.2 µm)"},
        {"# Wavelength = 0.35 um\n", "Band diagram (λ = 0.35 µm)"},
        {"", "Band diagram"},
    };
    for (const auto& c : cases) {
        std::string text = fixtures::dist("EN");
        text.replace(text.find(bias), bias.size(), c.state);
        EXPECT_EQ(PlotRecipe_forTable(parse(text)).title, c.caption) << c.state;
    }
}

}  // namespace
