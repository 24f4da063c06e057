// The charts as a reader sees them, headless: the labels the scene shows
// name the values at their ticks for data of every magnitude and for every
// zoom, the series' points land inside the plot area, curves are broken
// where a log axis cannot show the data, and a written SVG keeps its lines
// inside the plot area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>

#include <cmath>
#include <cstdio>
#include <memory>

#include "ChartFactory.h"
#include "ResultFile.h"
#include "axisLabels.h"
#include "resultFixtures.h"

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "kovraplot_chart_view_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// A chart shown at a usual size, its layout done.
std::unique_ptr<PlotChartView> show(const PlotChart& description)
{
    app();
    std::unique_ptr<PlotChartView> view(ChartFactory_create(description));
    view->resize(640, 420);
    view->show();
    app().processEvents();
    return view;
}

QCategoryAxis* axisOf(PlotChartView* view, Qt::Orientation orientation)
{
    return qobject_cast<QCategoryAxis*>(view->chart()->axes(orientation).first());
}

// The texts the scene shows (titles, tick labels).
QStringList shownTexts(PlotChartView* view)
{
    QStringList texts;
    for (QGraphicsItem* item : view->scene()->items()) {
        if (!item->isVisible()) {
            continue;
        }
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) {
            texts << text->toPlainText();
        } else if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
            texts << simple->text();
        }
    }
    return texts;
}

// The power of ten an axis title names: "J (×10⁻¹⁴ A/cm²)" gives -14.
int titleExponent(const QString& title)
{
    const qsizetype at = title.indexOf("×10");
    if (at < 0) {
        return 0;
    }
    QString digits;
    for (qsizetype i = at + 3; i < title.size(); ++i) {
        const QString superscripts = "⁰¹²³⁴⁵⁶⁷⁸⁹";
        if (title[i] == QChar(0x207B)) {
            digits += '-';
        } else if (superscripts.contains(title[i])) {
            digits += QString::number(superscripts.indexOf(title[i]));
        } else {
            break;
        }
    }
    return digits.toInt();
}

// The axis as shown: at least two labels, each shown by the scene, each
// standing inside the axis's range and naming the value at its place.
// Returns the range in values (log axes in decades).
void expectLabelsMatchTheView(PlotChartView* view, Qt::Orientation orientation,
                              const std::string& name)
{
    QCategoryAxis* axis = axisOf(view, orientation);
    const bool log = orientation == Qt::Vertical && view->yNumbers().log;
    const QStringList labels = axis->categoriesLabels();
    ASSERT_GE(labels.size(), 2) << name;
    const QStringList shown = shownTexts(view);
    const double span = axis->max() - axis->min();
    ASSERT_GT(span, 0.0) << name;
    for (const QString& label : labels) {
        const double at = axis->endValue(label);
        EXPECT_GE(at, axis->min() - 1e-9 * span) << name << ": " << label.toStdString();
        EXPECT_LE(at, axis->max() + 1e-9 * span) << name << ": " << label.toStdString();
        EXPECT_TRUE(shown.contains(label)) << name << ": " << label.toStdString() << " not shown";
    }
    // Neighbouring labels name the values at their places.
    for (qsizetype i = 0; i + 1 < labels.size(); ++i) {
        const double a = axis->endValue(labels[i]), b = axis->endValue(labels[i + 1]);
        for (const auto& [label, at] : {std::pair{labels[i], a}, std::pair{labels[i + 1], b}}) {
            EXPECT_NEAR(labelCoordinate(label.toStdString(), log), at, (b - a) * 1e-3)
                << name << ": " << label.toStdString();
        }
    }
}

// Every point of every line lands in the plot area.
void expectPointsInsideThePlot(PlotChartView* view, const std::string& name)
{
    const QRectF area = view->chart()->plotArea().adjusted(-1, -1, 1, 1);
    for (QAbstractSeries* s : view->chart()->series()) {
        auto* series = static_cast<QLineSeries*>(s);
        for (const QPointF& p : series->points()) {
            const QPointF at = view->chart()->mapToPosition(p, series);
            EXPECT_TRUE(area.contains(at))
                << name << ": point at " << at.x() << ", " << at.y() << " outside the plot area";
        }
    }
}

PlotChart chartOf(const std::vector<double>& x, const std::vector<double>& y, bool logY = false)
{
    return PlotChart{"Chart", "Voltage (V)", "J (A/cm²)", logY, {{"J", x, y, false, {}}}};
}

void mouse(PlotChartView* view, QEvent::Type type, QPointF at, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

// Drags a rectangle over parts of the plot area (0 .. 1 across, 0 .. 1 down).
void drag(PlotChartView* view, double left, double top, double right, double bottom)
{
    const QRectF area = view->chart()->plotArea();
    const QPointF from(area.left() + area.width() * left, area.top() + area.height() * top);
    const QPointF to(area.left() + area.width() * right, area.top() + area.height() * bottom);
    mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton);
    app().processEvents();
}

// Every magnitude a double holds: a table of offsets and spans, each drawn
// with labels the scene shows, a power of ten in the title that makes them
// name the data, and the points inside the plot area.
TEST(ChartView, EverySpanAndOffsetIsDrawnWithLabels)
{
    const double offsets[] = {0.0, -1e-300, 1e-14, 1.0, 1e15, -1e200, 1e300};
    const double spans[] = {1e-300, 1e-100, 5.7e-14, 5e-13, 1.5e-12, 1e-6, 1.0, 1e100, 1e300};
    for (double offset : offsets) {
        for (double span : spans) {
            if (!std::isfinite(offset + span) || offset + span == offset) {
                continue;
            }
            char name[80];
            std::snprintf(name, sizeof name, "offset %g span %g", offset, span);
            auto view = show(chartOf({0.0, 0.1, 0.3}, {offset, offset + span / 3, offset + span}));
            expectLabelsMatchTheView(view.get(), Qt::Vertical, name);
            expectPointsInsideThePlot(view.get(), name);
            // The labels in the title's power of ten cover the data.
            QCategoryAxis* y = axisOf(view.get(), Qt::Vertical);
            const double unit = std::pow(10.0, titleExponent(y->titleText()));
            // (within a rounding of the span: -1e-300 beside 1e-100 is 0)
            EXPECT_LE(y->min() * unit, offset + span * 1e-9) << name;
            EXPECT_GE(y->max() * unit, (offset + span) - span * 1e-9) << name;
        }
    }
}

// The dark J-V of a wide-gap cell: both charts keep their axes.
TEST(ChartView, DarkCurrentKeepsItsAxes)
{
    const std::vector<double> v = {0.0, 0.1, 0.2, 0.3};
    const std::vector<double> j = {1e-18, 1.2e-16, 2.6e-15, 5.7e-14};
    auto linear = show(chartOf(v, j));
    EXPECT_EQ(axisOf(linear.get(), Qt::Vertical)->titleText(), "J (×10⁻¹⁴ A/cm²)");
    EXPECT_TRUE(shownTexts(linear.get()).contains("J (×10⁻¹⁴ A/cm²)"));
    expectLabelsMatchTheView(linear.get(), Qt::Vertical, "linear");
    expectPointsInsideThePlot(linear.get(), "linear");
    auto log = show(chartOf(v, j, true));
    expectLabelsMatchTheView(log.get(), Qt::Vertical, "log");
    expectPointsInsideThePlot(log.get(), "log");
    EXPECT_TRUE(shownTexts(log.get()).contains("10⁻¹⁴"));
}

// Zoom rectangles over charts of several kinds: every view shows labels of
// its own, inside it, naming its values; a zoom-out never leaves the first
// view; a double-click goes back to it.
TEST(ChartView, EveryZoomGetsLabelsOfItsOwn)
{
    std::vector<double> z, band, density;
    for (int i = 0; i <= 200; ++i) {
        z.push_back(i * 0.5);
        band.push_back(std::tanh((i - 100) / 20.0));
        density.push_back(std::pow(10.0, 18.0 - i * 0.1));
    }
    const struct {
        const char* name;
        PlotChart chart;
    } charts[] = {
        {"band diagram 0..100 um", chartOf(z, band)},
        {"J-V around Jsc", chartOf({0, 0.5, 0.6, 0.68, 0.7}, {-0.036, -0.034, -0.02, 0.01, 0.3})},
        {"dark current", chartOf({0, 0.1, 0.2, 0.3}, {0, 1e-16, 2e-15, 5.7e-14})},
        {"densities", chartOf(z, density, true)},
    };
    // Parts of the plot area: left, top, right, bottom.
    const double rects[][4] = {{0.004, 0.1, 0.08, 0.9},
                               {0.5, 0.02, 0.68, 0.3},
                               {0.3, 0.3, 0.31, 0.31},
                               {0.0, 0.0, 1.0, 1.0},
                               {0.9, 0.5, 1.0, 1.0}};
    for (const auto& c : charts) {
        for (const auto& r : rects) {
            char name[120];
            std::snprintf(name, sizeof name, "%s, zoom %g %g %g %g", c.name, r[0], r[1], r[2],
                          r[3]);
            auto view = show(c.chart);
            QCategoryAxis* x = axisOf(view.get(), Qt::Horizontal);
            QCategoryAxis* y = axisOf(view.get(), Qt::Vertical);
            const double xSpan = x->max() - x->min(), ySpan = y->max() - y->min();
            const double xLow = x->min(), yHigh = y->max();
            const double xUnit = view->xNumbers().unit, yUnit = view->yNumbers().unit;
            const QStringList firstX = x->categoriesLabels(), firstY = y->categoriesLabels();
            const QString firstTitle = y->titleText();
            drag(view.get(), r[0], r[1], r[2], r[3]);
            expectLabelsMatchTheView(view.get(), Qt::Horizontal, name);
            expectLabelsMatchTheView(view.get(), Qt::Vertical, name);
            // The view is the rectangle, within a pixel or two.
            const double xNow = view->xNumbers().unit / xUnit, yNow = view->yNumbers().unit / yUnit;
            EXPECT_NEAR(x->min() * xNow, xLow + xSpan * r[0], xSpan * 0.01) << name;
            EXPECT_NEAR(x->max() * xNow, xLow + xSpan * r[2], xSpan * 0.01) << name;
            EXPECT_NEAR(y->max() * yNow, yHigh - ySpan * r[1], ySpan * 0.01) << name;
            EXPECT_NEAR(y->min() * yNow, yHigh - ySpan * r[3], ySpan * 0.01) << name;

            // Zooming out by two about the centre, again and again, ends at
            // the first view and goes no further.
            for (int click = 0; click < 12; ++click) {
                mouse(view.get(), QEvent::MouseButtonPress, view->chart()->plotArea().center(),
                      Qt::RightButton);
                mouse(view.get(), QEvent::MouseButtonRelease, view->chart()->plotArea().center(),
                      Qt::RightButton);
                app().processEvents();
                expectLabelsMatchTheView(view.get(), Qt::Horizontal, name);
                expectLabelsMatchTheView(view.get(), Qt::Vertical, name);
            }
            EXPECT_FALSE(view->isZoomed()) << name;
            EXPECT_EQ(x->categoriesLabels(), firstX) << name;
            EXPECT_EQ(y->categoriesLabels(), firstY) << name;
            EXPECT_EQ(y->titleText(), firstTitle) << name;

            // A double-click goes back at once.
            drag(view.get(), r[0], r[1], r[2], r[3]);
            drag(view.get(), 0.2, 0.2, 0.6, 0.6);
            const QPointF centre = view->chart()->plotArea().center();
            mouse(view.get(), QEvent::MouseButtonDblClick, centre, Qt::LeftButton);
            mouse(view.get(), QEvent::MouseButtonRelease, centre, Qt::LeftButton);
            app().processEvents();
            EXPECT_FALSE(view->isZoomed()) << name;
            EXPECT_EQ(x->categoriesLabels(), firstX) << name;
            EXPECT_EQ(y->categoriesLabels(), firstY) << name;
        }
    }
}

// A curve the file breaks (a dopant that is zero over a middle layer) is
// drawn as pieces with nothing across the gap, under one legend entry.
TEST(ChartView, BrokenCurveLeavesItsGapEmpty)
{
    PlotChart chart{"Densities", "z (µm)", "Density (1/cm³)", true, {}};
    chart.series.push_back({"Na⁻ (ionised)",
                            {0.0, 0.5, 1.0, 2.0, 2.5, 3.0},
                            {1e17, 1e17, 1e17, 1e17, 1e17, 1e17},
                            true,
                            {3}});
    chart.series.push_back({"n", {0.0, 3.0}, {1e5, 1e15}, false, {}});
    auto view = show(chart);
    const QList<QAbstractSeries*> series = view->chart()->series();
    ASSERT_EQ(series.size(), 3);
    for (QAbstractSeries* s : series.mid(0, 2)) {
        EXPECT_EQ(s->name(), "Na⁻ (ionised)");
        const QList<QPointF> points = static_cast<QLineSeries*>(s)->points();
        for (qsizetype i = 1; i < points.size(); ++i) {
            // No segment reaches over 1 .. 2 µm.
            EXPECT_FALSE(points[i - 1].x() <= 1.0 && points[i].x() >= 2.0);
        }
    }
    int markers = 0;
    for (QLegendMarker* marker : view->chart()->legend()->markers()) {
        markers += marker->isVisible();
    }
    EXPECT_EQ(markers, 2);
}

// Every point of every line lies a few pixels inside the plot area, clear
// of the frame that would hide it: a doping plateau that is the largest
// density, a constant at a whole decade, a lone value on a log axis, and a
// J-V whose every other row is nan, drawn as dots.
TEST(ChartView, DataStaysClearOfTheFrame)
{
    PlotChart plateau{"Densities", "z (µm)", "Density (1/cm³)", true, {}};
    plateau.series.push_back({"n", {0, 1}, {1e10, 1e12}, false, {}});
    plateau.series.push_back({"Na⁻ (ionised)", {0, 1}, {1e16, 1e16}, true, {}});
    PlotChart dots = chartOf({0, 0.2, 0.4, 0.6}, {-0.03, -0.029, -0.02, 0.01});
    dots.series[0].breaks = {1, 2, 3};
    PlotChart logDots = dots;
    logDots.logY = true;
    logDots.series[0].y = {0.03, 0.029, 0.02, 0.01};
    const struct {
        const char* name;
        PlotChart chart;
    } charts[] = {
        {"plateau", plateau},
        {"constant 1 on a log axis", chartOf({0, 1}, {1.0, 1.0}, true)},
        {"lone 1e300 on a log axis", chartOf({10}, {1e300}, true)},
        {"dots", dots},
        {"dots on a log axis", logDots},
    };
    for (const auto& c : charts) {
        auto view = show(c.chart);
        const QRectF area = view->chart()->plotArea();
        for (QAbstractSeries* s : view->chart()->series()) {
            auto* series = static_cast<QLineSeries*>(s);
            for (const QPointF& p : series->points()) {
                const double y = view->chart()->mapToPosition(p, series).y();
                EXPECT_GT(y, area.top() + 2) << c.name << ": " << p.y();
                EXPECT_LT(y, area.bottom() - 2) << c.name << ": " << p.y();
            }
        }
    }
}

// A title wider than the chart is shown elided with an ellipsis, whole in
// its tool tip; one that fits is shown whole.
TEST(ChartView, LongTitleIsElided)
{
    const QString whole = "J-V characteristic — Si photodiode 633nm (around Jsc) of a long name";
    PlotChart chart = chartOf({0, 1}, {0, 1});
    chart.title = whole.toStdString();
    auto view = show(chart);
    for (int width : {1400, 640, 420, 300}) {
        view->resize(width, 300);
        app().processEvents();
        // The title the scene shows lies inside the view, whole or elided.
        QGraphicsTextItem* shown = nullptr;
        for (QGraphicsItem* item : view->scene()->items()) {
            auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (text != nullptr && text->isVisible() &&
                whole.startsWith(text->toPlainText().left(10))) {
                shown = text;
            }
        }
        ASSERT_NE(shown, nullptr) << width;
        const QString text = shown->toPlainText();
        EXPECT_TRUE(
            view->rect().contains(view->mapFromScene(shown->sceneBoundingRect()).boundingRect()))
            << width;
        if (text != whole) {
            EXPECT_TRUE(text.endsWith("…")) << width << ": " << text.toStdString();
            EXPECT_TRUE(whole.startsWith(text.chopped(1))) << width << ": " << text.toStdString();
            EXPECT_EQ(view->chart()->toolTip(), whole);
        }
        // Wide enough, the whole title; narrow, an elided one.
        if (width == 1400 || width == 300) {
            EXPECT_EQ(text == whole, width == 1400) << width << ": " << text.toStdString();
        }
    }
}

// At the least size a chart keeps (two side by side and the figures beside
// them on an 800x600 screen), every tick label is shown whole: a log axis
// of many decades once showed "…" for each of its labels. Every chart of
// every kind of result file, with densities over 1 to 20 decades.
TEST(ChartView, EveryLabelIsShownWholeAtTheLeastSize)
{
    app();
    std::vector<std::string> files = {fixtures::JV, fixtures::CV, fixtures::QW,
                                      fixtures::dist("EE"), fixtures::weaklyLitJv()};
    for (const int decades : {1, 3, 6, 10, 14, 20}) {
        std::string rows;
        for (int point = 0; point <= 4; ++point) {
            rows += std::to_string(0.25 * point);
            for (int column = 1; column < 24; ++column) {
                const bool density = column == 8 || column == 9;
                char value[32];
                std::snprintf(value, sizeof value, "\t%g",
                              density ? std::pow(10.0, 1 + decades * point / 4.0) : 0.1 * point);
                rows += value;
            }
            rows += "\n";
        }
        files.push_back(fixtures::header("EN") + fixtures::DIST_TITLES + rows);
    }
    for (const std::string& text : files) {
        ResultTable table;
        std::string error;
        ASSERT_TRUE(ResultFile_parse(text, "/run/simulout_x.txt", table, error)) << error;
        const PlotTab tab = PlotRecipe_forTable(table);
        for (const PlotChart& chart : tab.charts) {
            std::unique_ptr<PlotChartView> view(ChartFactory_create(chart));
            view->resize(CHART_MINIMUM_WIDTH, CHART_MINIMUM_HEIGHT);
            view->show();
            app().processEvents();
            for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
                expectLabelsMatchTheView(view.get(), orientation, tab.title + ": " + chart.title);
            }
        }
    }
}

// No tick label runs into the chart title (the capacitance of a C-V,
// labelled in 10⁻⁸ F/cm²).
TEST(ChartView, LabelsStayClearOfTheTitle)
{
    auto view = show(PlotChart{"Capacitance-voltage characteristic — GaAs",
                               "Voltage (V)",
                               "C (F/cm²)",
                               false,
                               {{"C", {0, 0.1, 0.2}, {3.2e-8, 4e-8, 5e-8}, false, {}}}});
    QRectF title;
    std::vector<QRectF> labels;
    const QStringList yLabels = axisOf(view.get(), Qt::Vertical)->categoriesLabels();
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text == nullptr || !text->isVisible()) {
            continue;
        }
        if (text->toPlainText() == view->chart()->title()) {
            title = text->sceneBoundingRect();
        } else if (yLabels.contains(text->toPlainText())) {
            labels.push_back(text->sceneBoundingRect());
        }
    }
    ASSERT_FALSE(title.isEmpty());
    ASSERT_GE(labels.size(), 2u);
    for (const QRectF& label : labels) {
        EXPECT_FALSE(label.intersects(title));
    }
}

}  // namespace
