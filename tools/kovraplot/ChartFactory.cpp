// Qt chart views from chart descriptions.
#include "ChartFactory.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "PlotAxis.h"
#include "PlotChartView.h"

namespace {

// Colours that stay apart on screen, on paper and in grey.
const QColor PALETTE[] = {QColor(0x1f, 0x4e, 0x9c), QColor(0xc0, 0x39, 0x2b),
                          QColor(0x1e, 0x84, 0x49), QColor(0xd3, 0x84, 0x0b),
                          QColor(0x6c, 0x3a, 0x9e), QColor(0x55, 0x55, 0x55)};

QFont titleFont(const QFont& base, int delta, bool bold)
{
    QFont font = base;
    font.setPointSize(std::max(6, base.pointSize() + delta));
    font.setBold(bold);
    return font;
}

void styleAxis(QAbstractAxis* axis, const QString& title)
{
    axis->setTitleText(title);
    QFont font = axis->titleFont();
    font.setBold(false);
    font.setPointSize(10);
    axis->setTitleFont(font);
    QFont labels = axis->labelsFont();
    labels.setPointSize(9);
    axis->setLabelsFont(labels);
    axis->setGridLineColor(QColor(0xdd, 0xdd, 0xdd));
    axis->setLinePenColor(QColor(0x44, 0x44, 0x44));
}

// An axis with a label at each tick, each written on its own: linear or
// over the logarithms of the values (PlotChartView sets its numbers).
QCategoryAxis* categoryAxis(const QString& title)
{
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    styleAxis(axis, title);
    return axis;
}

// The line pieces of a series: a break starts a new piece.
std::vector<QList<QPointF>> piecesOf(const PlotSeries& s, const ChartAxes& numbers)
{
    std::vector<QList<QPointF>> pieces(1);
    size_t nextBreak = 0;
    for (size_t i = 0; i < s.x.size(); ++i) {
        if (nextBreak < s.breaks.size() && s.breaks[nextBreak] == i) {
            ++nextBreak;
            if (!pieces.back().isEmpty()) {
                pieces.emplace_back();
            }
        }
        const double x = PlotAxis_toCoordinate(numbers.x, s.x[i]);
        const double y = PlotAxis_toCoordinate(numbers.y, s.y[i]);
        if (std::isfinite(x) && std::isfinite(y)) {
            pieces.back().append(QPointF(x, y));
        }
    }
    return pieces;
}

}  // namespace

PlotChartView* ChartFactory_create(const PlotChart& description, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(QString::fromStdString(description.title));
    chart->setTitleFont(titleFont(chart->titleFont(), 2, true));
    chart->setBackgroundRoundness(0);
    // Room on the right for half of the last tick label ("90000"), which
    // stands centred on the end of a position axis.
    chart->setMargins(QMargins(6, 6, 24, 6));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setVisible(description.series.size() > 1);
    QFont legendFont = chart->legend()->font();
    legendFont.setPointSize(9);
    chart->legend()->setFont(legendFont);

    const ChartAxes numbers = PlotAxis_forChart(description);
    QCategoryAxis* x = categoryAxis(QString::fromStdString(description.xTitle));
    QCategoryAxis* y = categoryAxis(QString::fromStdString(description.yTitle));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    std::vector<QLineSeries*> lines;
    int index = 0;
    for (const PlotSeries& s : description.series) {
        QPen pen(PALETTE[index % std::size(PALETTE)]);
        pen.setWidthF(2.0);
        if (s.dashed) {
            pen.setStyle(Qt::DashLine);
            pen.setWidthF(1.5);
        }
        bool first = true;
        for (const QList<QPointF>& piece : piecesOf(s, numbers)) {
            auto* series = new QLineSeries;
            series->setName(QString::fromStdString(s.name));
            series->replace(piece);
            series->setPen(pen);
            // A single point draws no line: it is shown as a dot.
            series->setPointsVisible(piece.size() == 1);
            chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
            // One legend entry for the pieces of a broken curve.
            if (!first) {
                for (QLegendMarker* marker : chart->legend()->markers(series)) {
                    marker->setVisible(false);
                }
            }
            first = false;
            lines.push_back(series);
        }
        ++index;
    }

    auto* view = new PlotChartView(chart, x, y, numbers.x, numbers.y, std::move(lines), parent);
    view->setRenderHint(QPainter::Antialiasing);
    // Two charts and the panel of figures side by side fit an 800x600
    // screen; a smaller window scrolls the page.
    view->setMinimumSize(CHART_MINIMUM_WIDTH, CHART_MINIMUM_HEIGHT);
    return view;
}
