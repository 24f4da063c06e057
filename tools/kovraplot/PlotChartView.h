// A chart view that keeps its axes right for whatever part of the data it
// shows: drag a rectangle with the left button to zoom into it, click the
// right button to zoom out by two about the centre (never beyond the first
// view), double-click to go back to the first view. Every view gets ticks
// and labels computed for it, and a linear axis its own power of ten.
#pragma once

#include <QtCharts/QChartView>

#include <vector>

#include "PlotAxis.h"

class QCategoryAxis;
class QLineSeries;
class QRubberBand;

class PlotChartView : public QChartView {
public:
    // The chart's axes are x and y, with the numbers given; lines are the
    // series drawn in their coordinates.
    PlotChartView(QChart* chart, QCategoryAxis* x, QCategoryAxis* y, const AxisNumbers& xNumbers,
                  const AxisNumbers& yNumbers, std::vector<QLineSeries*> lines,
                  QWidget* parent = nullptr);

    // Shows the view from xLow to xHigh and yLow to yHigh, in the present
    // coordinates of the axes.
    void showView(double xLow, double xHigh, double yLow, double yHigh);
    // Zooms into a rectangle of the widget (pixels).
    void zoomInto(const QRectF& pixels);
    // Twice the present view about its centre, inside the first view.
    void zoomOut();
    // Back to the view the chart was opened with.
    void showOriginalView();
    bool isZoomed() const;

    // While the chart is written to a drawing that does not clip (SVG), its
    // lines are cut at the edges of the plot area, as the screen shows
    // them; endExport puts the whole lines back.
    void beginExport();
    void endExport();

    const AxisNumbers& xNumbers() const { return xNow; }
    const AxisNumbers& yNumbers() const { return yNow; }
    // The axis titles with their power of ten.
    static void applyNumbers(QCategoryAxis* axis, const AxisNumbers& numbers,
                             const QString& baseTitle);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The title is elided to the width, never cut.
    void resizeEvent(QResizeEvent* event) override;

private:
    // The axis and the series' coordinates follow the new numbers (a zoom
    // into a tiny part of a linear axis counts in a smaller power of ten).
    void apply(QCategoryAxis* axis, AxisNumbers& now, const AxisNumbers& next, bool vertical);
    // An axis's labels, as many as its length shows apart: the chart cuts
    // a label closer to the next than about two lines (vertical) or its
    // own width (horizontal) to "…" (a log axis of 20 decades on a chart
    // 240 pixels high).
    void applyShown(bool vertical);

    QCategoryAxis* xAxis;
    QCategoryAxis* yAxis;
    QString xTitle;
    QString yTitle;
    QString title;               // the whole chart title
    AxisNumbers xFirst, yFirst;  // the first view
    AxisNumbers xNow, yNow;
    std::vector<QLineSeries*> lines;
    QRubberBand* band = nullptr;
    // While exporting: the whole points of each line, and the added pieces.
    std::vector<QList<QPointF>> wholeLines;
    std::vector<QLineSeries*> exportPieces;
    QPoint bandOrigin;
};
