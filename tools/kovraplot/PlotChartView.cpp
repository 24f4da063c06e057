// Chart view with zoom and axes recomputed for every view.
#include "PlotChartView.h"

#include <QLegendMarker>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QRubberBand>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>

namespace {

// A drag shorter than this on either side is a click, not a rectangle.
constexpr int SMALLEST_DRAG = 4;

// The part of the segment from a to b inside the rectangle, by moving its
// ends along it (Liang-Barsky); false when none is.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r)
{
    // enter and leave are fractions along the segment, 0 at a and 1 at b, for where it comes into
    // and goes out of the rectangle; each edge can only raise enter or lower leave.
    double enter = 0.0, leave = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // For edge i a point a + t·(b − a) lies on the inner side while t·p[i] <= q[i], taking the
    // edges as left, right, top, bottom; q[i] is a's distance inside that edge, negative when a
    // lies outside it.
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to an edge never crosses it: it is either wholly outside that edge (q
        // < 0), so nothing is inside, or wholly on the inner side, where that edge limits nothing.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        // Example: a = (−1, 0), b = (1, 0), r from x 0 to 2: the left edge gives p = −2, q = −1, t
        // = 0.5, so enter = 0.5; the right edge gives t = 3 / 2 = 1.5, so leave stays 1, and a
        // moves to (0, 0).
        const double t = q[i] / p[i];
        // A negative p means the segment runs from the outer to the inner side of that edge, so t
        // is an entry; a positive one makes it an exit.
        if (p[i] < 0.0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
    }
    // enter > leave means the segment leaves one edge's inner side before it enters another's,
    // passing the rectangle by; enter == leave still passes, giving a piece of a single point.
    if (enter > leave) {
        return false;
    }
    // a is overwritten first, so b is computed from the kept start point.
    const QPointF from = a;
    a = from + (b - from) * enter;
    b = from + (b - from) * leave;
    return true;
}

// The pieces of a line inside the rectangle (coordinates; top is the low y).
std::vector<QList<QPointF>> clipLine(const QList<QPointF>& points, const QRectF& r)
{
    std::vector<QList<QPointF>> pieces;
    // A single point has no segment and is kept only when inside; an empty list gives no pieces.
    if (points.size() == 1) {
        if (r.contains(points.front())) {
            pieces.push_back(points);
        }
        return pieces;
    }
    bool open = false;  // the last piece ends at the last segment's end
    for (qsizetype i = 1; i < points.size(); ++i) {
        QPointF a = points[i - 1], b = points[i];
        if (!clipSegment(a, b, r)) {
            open = false;
            continue;
        }
        // A clipped segment extends the last piece only when the previous segment kept its own end
        // and this one starts exactly there; otherwise a new piece begins, so a line that goes out
        // and comes back becomes two pieces, not one joined across the outside.
        if (!open || pieces.back().back() != a) {
            pieces.emplace_back();
            pieces.back().append(a);
        }
        pieces.back().append(b);
        // b equals the point only when the clip left the segment's end where it was, i.e. the
        // segment ended inside.
        open = b == points[i];
    }
    return pieces;
}

}  // namespace

// The plain titles are kept apart, because applyNumbers writes the power of ten into the axes'
// titles and every later view must start again from the plain ones; the first and present numbers
// start equal.
PlotChartView::PlotChartView(QChart* chart, QCategoryAxis* x, QCategoryAxis* y,
                             const AxisNumbers& xNumbers, const AxisNumbers& yNumbers,
                             std::vector<QLineSeries*> series, QWidget* parent)
    : QChartView(chart, parent),
      xAxis(x),
      yAxis(y),
      xTitle(x->titleText()),
      yTitle(y->titleText()),
      title(chart->title()),
      xFirst(xNumbers),
      yFirst(yNumbers),
      xNow(xNumbers),
      yNow(yNumbers),
      lines(std::move(series))
{
    // The rubber band is drawn here rather than by the chart view, whose
    // zoom would leave the axes' ticks of the first view.
    setRubberBand(QChartView::NoRubberBand);
    // Both axes get labels thinned to the present size, and their titles the power of ten.
    applyShown(false);
    applyShown(true);
}

void PlotChartView::applyShown(bool vertical)
{
    QCategoryAxis* axis = vertical ? yAxis : xAxis;
    const AxisNumbers& now = vertical ? yNow : xNow;
    const QRectF area = chart()->plotArea();
    const double length = vertical ? area.height() : area.width();
    // Before the chart is laid out the plot area may have no size; half the widget's height or
    // width is taken as the room then.
    const double room = length > 0.0 ? length : 0.5 * (vertical ? height() : width());
    const QFontMetricsF metrics(axis->labelsFont());
    double widest = 0.0;
    for (const std::string& label : now.labels) {
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(label)));
    }
    // Example: labels 40 pixels wide in a 12-pixel font need 1.4 × 40 + 12 = 68 pixels apart on
    // the horizontal axis; the vertical axis needs 24.
    const double apart = vertical ? 2.0 * metrics.height() : 1.4 * widest + metrics.height();
    // room / apart gaps hold one label more than gaps, and never fewer than two labels are kept:
    // room 240 and apart 24 give floor(10) + 1 = 11.
    const size_t fit = static_cast<size_t>(std::max(2.0, std::floor(room / apart) + 1));
    AxisNumbers shown = now;
    // Only the copy shown is thinned; now keeps every tick, so a later resize with more room
    // brings them back.
    if (now.ticks.size() > fit) {
        // Every step-th tick, counted from the first, so that a log axis
        // keeps whole decades at an even spacing.
        const size_t step = (now.ticks.size() + fit - 1) / fit;
        shown.ticks.clear();
        shown.labels.clear();
        // Example: 21 ticks and room for 9 give step (21 + 8) / 9 = 3, keeping ticks 0, 3, … 18,
        // seven in all.
        for (size_t i = 0; i < now.ticks.size(); i += step) {
            shown.ticks.push_back(now.ticks[i]);
            shown.labels.push_back(now.labels[i]);
        }
    }
    applyNumbers(axis, shown, vertical ? yTitle : xTitle);
}

void PlotChartView::applyNumbers(QCategoryAxis* axis, const AxisNumbers& numbers,
                                 const QString& baseTitle)
{
    // append adds to the categories already there, so every old label is removed before the new
    // ones go in.
    for (const QString& label : axis->categoriesLabels()) {
        axis->remove(label);
    }
    axis->setRange(numbers.low, numbers.high);
    axis->setStartValue(numbers.low);
    for (size_t i = 0; i < numbers.ticks.size(); ++i) {
        // labels and ticks pair by index; labels must hold at least as many entries as ticks.
        axis->append(QString::fromStdString(numbers.labels[i]), numbers.ticks[i]);
    }
    // The title is built from the plain one each time, so it names the power of ten of these
    // numbers only.
    axis->setTitleText(QString::fromStdString(PlotAxis_title(baseTitle.toStdString(), numbers)));
}

void PlotChartView::apply(QCategoryAxis* axis, AxisNumbers& now, const AxisNumbers& next,
                          bool vertical)
{
    // The series hold coordinates, the values over the unit, so a change of unit rescales every
    // point of every line: now.unit 1e-14 and next.unit 1e-16 give factor 100, and a coordinate
    // 2.05 becomes 205.
    if (next.unit != now.unit) {
        const double factor = now.unit / next.unit;
        for (QLineSeries* series : lines) {
            QList<QPointF> points = series->points();
            for (QPointF& p : points) {
                (vertical ? p.ry() : p.rx()) *= factor;
            }
            series->replace(points);
        }
    }
    // now is replaced only after the rescale, whose factor needs the old unit.
    now = next;
    applyShown(vertical);
}

// Each axis's view is worked out from its own present numbers; x goes first, then y.
void PlotChartView::showView(double xLow, double xHigh, double yLow, double yHigh)
{
    apply(xAxis, xNow, PlotAxis_view(xNow, xLow, xHigh), false);
    apply(yAxis, yNow, PlotAxis_view(yNow, yLow, yHigh), true);
}

void PlotChartView::zoomInto(const QRectF& pixels)
{
    const QRectF area = chart()->plotArea();
    const QRectF inside = pixels.intersected(area);
    // Only the part of the rectangle over the plot area counts; a rectangle beside it, one under a
    // pixel across, or a chart not laid out yet changes nothing.
    if (area.width() <= 0 || area.height() <= 0 || inside.width() < 1 || inside.height() < 1) {
        return;
    }
    auto along = [](double from, double to, double part) { return from + (to - from) * part; };
    // Pixels map linearly onto coordinates: area left 50 and width 400 over xNow 0..10 put pixel
    // 150 at part 0.25, so x0 = 2.5.
    const double x0 = along(xNow.low, xNow.high, (inside.left() - area.left()) / area.width());
    const double x1 = along(xNow.low, xNow.high, (inside.right() - area.left()) / area.width());
    // Pixels grow downwards, values upwards.
    const double y0 = along(yNow.high, yNow.low, (inside.bottom() - area.top()) / area.height());
    const double y1 = along(yNow.high, yNow.low, (inside.top() - area.top()) / area.height());
    showView(x0, x1, y0, y1);
}

void PlotChartView::zoomOut()
{
    // Twice the span about the centre, moved inside the first view's range
    // (in present coordinates: a linear axis may count in another power of
    // ten now); true when that is the whole first range.
    auto wider = [](const AxisNumbers& now, const AxisNumbers& first, double& low, double& high) {
        // scale puts the first view in the present unit: first unit 1e-14 and present unit 1e-16
        // give 100, so a first range 0..5 counts as 0..500 now.
        const double scale = first.unit / now.unit;
        const double firstLow = first.low * scale, firstHigh = first.high * scale;
        const double span = 2 * (high - low);
        if (span >= firstHigh - firstLow) {
            return true;
        }
        // The doubled view is moved to stay inside the first range: first 0..10 and view 1..3 give
        // span 4 and centre 2, so low 0 is clamped to [0, 6], giving 0..4; span below the first
        // range's width keeps the clamp's bounds in order.
        low = std::clamp(low / 2 + high / 2 - span / 2, firstLow, firstHigh - span);
        high = low + span;
        return false;
    };
    double xLow = xNow.low, xHigh = xNow.high, yLow = yNow.low, yHigh = yNow.high;
    const bool xWhole = wider(xNow, xFirst, xLow, xHigh);
    const bool yWhole = wider(yNow, yFirst, yLow, yHigh);
    // Only when both axes reach their whole range are the first numbers themselves, unit included,
    // brought back; a single whole axis gets the first range in present coordinates, and
    // PlotAxis_view works out its ticks.
    if (xWhole && yWhole) {
        showOriginalView();
        return;
    }
    showView(xWhole ? xFirst.low * xFirst.unit / xNow.unit : xLow,
             xWhole ? xFirst.high * xFirst.unit / xNow.unit : xHigh,
             yWhole ? yFirst.low * yFirst.unit / yNow.unit : yLow,
             yWhole ? yFirst.high * yFirst.unit / yNow.unit : yHigh);
}

void PlotChartView::beginExport()
{
    // The rectangle has the low y at its top, as clipLine expects.
    const QRectF view(QPointF(xNow.low, yNow.low), QPointF(xNow.high, yNow.high));
    for (QLineSeries* series : lines) {
        // The whole points are saved in the order of lines, and endExport puts them back by that
        // index, so each beginExport pairs with one endExport.
        wholeLines.push_back(series->points());
        std::vector<QList<QPointF>> pieces = clipLine(wholeLines.back(), view);
        // The first piece stays in the line's own series, which keeps its legend entry; a line
        // wholly outside the view becomes empty.
        series->replace(pieces.empty() ? QList<QPointF>() : pieces.front());
        for (size_t i = 1; i < pieces.size(); ++i) {
            auto* piece = new QLineSeries;
            piece->setPen(series->pen());
            piece->replace(pieces[i]);
            chart()->addSeries(piece);
            piece->attachAxis(xAxis);
            piece->attachAxis(yAxis);
            // Extra pieces draw with the line's pen on both axes, but their legend markers are
            // hidden, so the legend still shows one entry per line.
            for (QLegendMarker* marker : chart()->legend()->markers(piece)) {
                marker->setVisible(false);
            }
            exportPieces.push_back(piece);
        }
    }
}

void PlotChartView::endExport()
{
    // Only the pieces beginExport added are taken out of the chart and deleted.
    for (QLineSeries* piece : exportPieces) {
        chart()->removeSeries(piece);
        delete piece;
    }
    exportPieces.clear();
    for (size_t i = 0; i < wholeLines.size() && i < lines.size(); ++i) {
        lines[i]->replace(wholeLines[i]);
    }
    wholeLines.clear();
}

void PlotChartView::showOriginalView()
{
    apply(xAxis, xNow, xFirst, false);
    apply(yAxis, yNow, yFirst, true);
}

bool PlotChartView::isZoomed() const
{
    // Exact comparison holds after showOriginalView, because it copies the first numbers
    // unchanged.
    return xNow.unit != xFirst.unit || xNow.low != xFirst.low || xNow.high != xFirst.high ||
           yNow.unit != yFirst.unit || yNow.low != yFirst.low || yNow.high != yFirst.high;
}

void PlotChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A left press starts a rectangle of no size at the press point; the rubber band, a child
        // of this view, is made once and reused.
        bandOrigin = event->position().toPoint();
        if (band == nullptr) {
            band = new QRubberBand(QRubberBand::Rectangle, this);
        }
        band->setGeometry(QRect(bandOrigin, QSize()));
        band->show();
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The right button zooms out as soon as it is pressed, with no drag.
        zoomOut();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void PlotChartView::mouseMoveEvent(QMouseEvent* event)
{
    // The band follows the mouse only while visible, that is during a left drag.
    if (band != nullptr && band->isVisible()) {
        band->setGeometry(QRect(bandOrigin, event->position().toPoint()).normalized());
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void PlotChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && band != nullptr && band->isVisible()) {
        band->hide();
        const QRect rect = QRect(bandOrigin, event->position().toPoint()).normalized();
        // A drag under four pixels either way counts as a click: a 100 × 3 drag leaves the view
        // unchanged.
        if (rect.width() >= SMALLEST_DRAG && rect.height() >= SMALLEST_DRAG) {
            zoomInto(rect);
        }
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void PlotChartView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (band != nullptr) {
            // Any band still showing is hidden before the first view comes back.
            band->hide();
        }
        showOriginalView();
        event->accept();
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}

void PlotChartView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    // The labels are thinned again for the new size.
    applyShown(false);
    applyShown(true);
    // The chart cuts a title wider than its own room, measured without its
    // bold face, so the ellipsis it adds may fall off the edge: the title is
    // elided here, in its own font, to less than that room.
    const int room = std::max(0, width() - 80);
    const QString shown =
        QFontMetrics(chart()->titleFont()).elidedText(title, Qt::ElideRight, room);
    chart()->setTitle(shown);
    // The tooltip carries the whole title only when it was elided.
    chart()->setToolTip(shown == title ? QString() : title);
}
