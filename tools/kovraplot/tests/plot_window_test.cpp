// The plot window, headless: a plot list opens a tab per result with the
// charts of its kind, an unreadable file is named, and a tab is written as
// PNG and SVG.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QtCharts/QLineSeries>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QtCharts/QChartView>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QValueAxis>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <set>

#include "ChartFactory.h"
#include "PlotChartView.h"
#include "PlotWindow.h"
#include "resultFixtures.h"
#include "saveFailures.h"
#include "tempFolder.h"

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "kovraplot_window_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own clean-up at process exit runs after the
    // static destructors and must still find the application.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

QString q(const std::string& text) { return QString::fromStdString(text); }

struct Fixture {
    TempFolder folder{"kovraplot-"};
    QStringList messages;
    std::unique_ptr<PlotWindow> window;

    Fixture()
    {
        app();
        window = std::make_unique<PlotWindow>("/home/user/cell.kovra");
        window->setReporter([this](const QString& m) { messages << m; });
        window->resize(1200, 800);
    }
    std::string write(const std::string& name, const std::string& text)
    {
        return folder.write(name, text);
    }
    QList<QChartView*> charts(int tab) const
    {
        return window->page(tab)->findChildren<QChartView*>();
    }
};

// The window opens at 1200x800 where the screen has room for it, and held
// to the screen's free area where it has not (it once opened at 1200x800
// on any screen, a 1024x768 one too).
TEST(PlotWindow, OpensWhollyOnTheScreensFreeArea)
{
    app();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    PlotWindow window;
    EXPECT_TRUE(area.contains(window.geometry()))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height()
        << " on " << area.width() << "x" << area.height();
    EXPECT_EQ(window.width(), std::min(1200, area.width())) << area.width() << "x" << area.height();
    EXPECT_EQ(window.height(), std::min(800, area.height()));
}

TEST(PlotWindow, PlotListOpensATabPerResult)
{
    Fixture f;
    const std::string en = f.write("simulout_dist_72.txt", fixtures::dist("EN"));
    const std::string ee = f.write("simulout_dist_01.txt", fixtures::dist("EE"));
    const std::string cv = f.write("simulout_cv.txt", fixtures::CV);
    const std::string jv = f.write("simulout_jv.txt", fixtures::JV);
    f.write("simulout_photovoltaic.txt", fixtures::PHOTOVOLTAIC);
    const std::string list =
        f.write("simulplot.txt", en + "\n" + ee + "\n" + cv + "\n" + jv + "\n");

    EXPECT_EQ(f.window->openPlotList(q(list)), 4);
    EXPECT_TRUE(f.messages.isEmpty()) << f.messages.join("\n").toStdString();
    QTabWidget* tabs = f.window->tabs();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Band diagram (V = 0.7 V)");
    EXPECT_EQ(tabs->tabText(1), "Band diagram (equilibrium)");
    EXPECT_EQ(tabs->tabText(2), "C-V");
    EXPECT_EQ(tabs->tabText(3), "J-V (light)");
    EXPECT_EQ(f.window->windowTitle(), "KovraPlot - /home/user/cell.kovra");

    ASSERT_EQ(f.charts(0).size(), 4);
    // The densities chart has a log axis; the J-V tab a linear and a log one.
    int logAxes = 0;
    for (QChartView* view : f.charts(0)) {
        logAxes += static_cast<PlotChartView*>(view)->yNumbers().log;
    }
    EXPECT_EQ(logAxes, 1);
    const QList<QChartView*> jvCharts = f.charts(3);
    ASSERT_EQ(jvCharts.size(), 2);
    EXPECT_EQ(jvCharts[0]->chart()->axes(Qt::Horizontal).first()->titleText(), "Voltage (V)");
    auto* jAxis = qobject_cast<QCategoryAxis*>(jvCharts[0]->chart()->axes(Qt::Vertical).first());
    ASSERT_NE(jAxis, nullptr);
    EXPECT_EQ(jAxis->titleText(), "J (A/cm²)");
    EXPECT_TRUE(jAxis->categoriesLabels().contains("0"));
    EXPECT_TRUE(static_cast<PlotChartView*>(jvCharts[1])->yNumbers().log);
    // The photovoltaic figures stand beside the J-V curve.
    QLabel* notes = f.window->page(3)->findChild<QLabel*>("notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->text().contains("Voc")) << notes->text().toStdString();
    EXPECT_TRUE(notes->text().contains("0.584781 V"));
}

// On an 800x600 screen every kind of tab fits the window: two charts and
// the panel of figures side by side, the figures whole ("0.0362648 A/cm²",
// never "0.\n036" or cut at the window's edge), no page scrolled sideways.
// The panel once ran off the right edge of the J-V tab.
TEST(PlotWindow, EveryTabFitsAnEightHundredBySixHundredWindow)
{
    Fixture f;
    const std::string list = f.write(
        "simulplot.txt", f.write("simulout_dist_72.txt", fixtures::dist("EN")) + "\n" +
                             f.write("simulout_dist_01.txt", fixtures::dist("EE")) + "\n" +
                             f.write("simulout_cv.txt", fixtures::CV) + "\n" +
                             f.write("simulout_qw.txt", fixtures::QW) + "\n" +
                             f.write("simulout_jv.txt", fixtures::JV) + "\n" +
                             f.write("simulout_photovoltaic.txt", fixtures::PHOTOVOLTAIC) + "\n");
    ASSERT_EQ(f.window->openPlotList(q(list)), 6);
    f.window->resize(800, 600);
    f.window->show();
    QTabWidget* tabs = f.window->tabs();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QWidget* page = f.window->page(i);
        app().processEvents();
        const std::string name = tabs->tabText(i).toStdString();
        EXPECT_LE(f.window->width(), 800) << name;
        for (QScrollArea* scroll : page->findChildren<QScrollArea*>()) {
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name;
        }
        if (QLabel* notes = page->findChild<QLabel*>("notes")) {
            const int right = notes->mapTo(page, QPoint(notes->width(), 0)).x();
            EXPECT_LE(right, page->width()) << name;
            EXPECT_GE(notes->width(), notes->minimumWidth()) << name;
        }
    }
}

TEST(PlotWindow, UnreadableFilesAreNamedAndTheRestOpens)
{
    Fixture f;
    const std::string jv = f.write("simulout_jv.txt", fixtures::JV);
    const std::string bad = f.write("simulout_cv.txt", "# V\tC\n0\t1\n1\tx\n");
    const std::string list =
        f.write("simulplot.txt", f.folder.file("gone.txt") + "\n" + bad + "\n" + jv + "\n");
    EXPECT_EQ(f.window->openPlotList(q(list)), 1);
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(f.messages[0].contains(q(f.folder.file("gone.txt"))))
        << f.messages[0].toStdString();
    EXPECT_TRUE(f.messages[0].contains(q(bad) + ": line 3")) << f.messages[0].toStdString();
    EXPECT_EQ(f.window->tabs()->count(), 1);

    f.messages.clear();
    EXPECT_FALSE(f.window->openResult(q(f.folder.file("missing_jv.txt"))));
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(f.messages[0].contains("missing_jv.txt"));
    f.messages.clear();
    EXPECT_EQ(f.window->openPlotList(q(f.folder.file("nolist.txt"))), 0);
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(f.messages[0].contains("nolist.txt"));
}

TEST(PlotWindow, EmptyWindowShowsHowToOpen)
{
    Fixture f;
    auto* stack = f.window->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget()->objectName(), "hint");
    EXPECT_TRUE(f.window->openResult(q(f.write("simulout_qw.txt", fixtures::QW))));
    EXPECT_EQ(stack->currentWidget(), f.window->tabs());
}

TEST(PlotWindow, SavesTheShownTabAsPngAndSvg)
{
    Fixture f;
    ASSERT_TRUE(f.window->openResult(q(f.write("simulout_jv.txt", fixtures::JV))));
    f.window->show();
    app().processEvents();

    const std::string png = f.folder.file("jv.png");
    ASSERT_TRUE(f.window->saveCurrent(q(png)));
    QImage image(q(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 600);
    EXPECT_GT(image.height(), 300);
    // Something is drawn: many colours (curve, text, grid), not a blank page.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 20u);

    const std::string svg = f.folder.file("jv.svg");
    ASSERT_TRUE(f.window->saveCurrent(q(svg)));
    const std::string text = readAll(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("Voltage (V)"), std::string::npos);
    EXPECT_NE(text.find("<polyline"), std::string::npos);  // the curve, as vectors

    EXPECT_FALSE(f.window->saveCurrent(q("/nonexistent-folder/x.png")));
    EXPECT_EQ(f.messages.size(), 1);

    // A FIFO in the picture's place would block the window until read.
    const std::string fifo = f.folder.file("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(f.window->saveCurrent(q(fifo)));
    ASSERT_EQ(f.messages.size(), 2);
    EXPECT_EQ(f.messages[1], q("Cannot write " + fifo + ": it is a FIFO, not a regular file"));
}

// Every axis a chart got is finite, with a span; a log axis positive.
void expectDrawableAxes(QChartView* view, const std::string& name)
{
    for (QAbstractAxis* axis : view->chart()->axes()) {
        double low = 0.0, high = 0.0;
        if (auto* log = qobject_cast<QLogValueAxis*>(axis)) {
            low = log->min();
            high = log->max();
            EXPECT_GT(low, 0.0) << name;
        } else if (auto* linear = qobject_cast<QValueAxis*>(axis)) {
            low = linear->min();
            high = linear->max();
        }
        EXPECT_TRUE(std::isfinite(low) && std::isfinite(high) && std::isfinite(high - low)) << name;
        EXPECT_LT(low, high) << name;
    }
}

TEST(PlotWindow, HostileFilesGiveAWindowOrAClearMessage)
{
    const std::string jv = fixtures::header("JV") + "# Voltage (V)\tJ (A/cm2)\n#\n";
    const std::string cv = fixtures::header("CV") + "# Voltage (V)\tQ (C/cm2)\tC (F/cm2)\n#\n";
    std::string extremes;  // the 23 values of a distribution row after z
    for (int c = 1; c < 24; ++c) {
        extremes += c % 2 ? "\t1e308" : "\t-1e308";
    }
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // empty: a tab opens
    };
    const Case cases[] = {
        {"one J of 5e306", jv + "0\t-0.02\n0.5\t-0.01\n0.7\t5e306\n", ""},
        {"J of the largest double", jv + "0\t-0.02\n0.7\t1.7976931348623157e308\n", ""},
        {"-1e308 .. 1e308 in both columns", jv + "-1e308\t1\n0\t-1e308\n1e308\t1e308\n", ""},
        {"inf and nan", jv + "0\tinf\n0.5\tnan\n0.7\t-inf\n0.8\t0.1\n", ""},
        {"only inf and nan", jv + "0\tinf\n0.5\tnan\n", ""},
        {"all identical", jv + "0.3\t0.3\n0.3\t0.3\n0.3\t0.3\n", ""},
        {"all zero", jv + "0\t0\n0\t0\n", ""},
        {"one row", jv + "0.3\t-0.02\n", ""},
        {"denormals", jv + "0\t4.9e-324\n1e-320\t-1e-320\n", ""},
        {"large offset, small span", jv + "1e15\t-0.02\n1000000000000001\t1e-3\n", ""},
        {"zero and huge capacitance", cv + "0\t0\t0\n0.1\t1e300\t1e300\n0.2\t-1e300\t1e-300\n", ""},
        {"distribution of extremes",
         fixtures::header("EN") + fixtures::DIST_TITLES + "0" + extremes + "\n1e-300" + extremes +
             "\n",
         ""},
        {"empty", "", "no data"},
        {"header only", jv, "no data"},
        {"garbage",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\x03\x00>\x00\n\xff\xfe garbage",
                     30),
         "line 1"},
        {"a word among the numbers", jv + "0\t0.1\n0.1\tabc\n",
         "line 13 is neither a comment nor a row"},
        {"ragged rows", jv + "0\t0.1\n0.1\n", "line 13 holds 1 values where the rows above hold 2"},
        {"rows of 3 of 24 titled columns",
         fixtures::header("EN") + fixtures::DIST_TITLES + "0\t0.48\t-0\n1\t0.2\t0\n",
         "simulout_jv.txt: line 12 holds 3 values where the column titles name 24; missing: Ep, "
         "Fn"},
        {"one column", fixtures::header("JV") + "# Voltage (V)\n#\n0\n0.1\n", "nothing to draw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const std::string path = f.write("simulout_jv.txt", c.text);
        const bool opened = f.window->openResult(q(path));
        if (c.message[0] != '\0') {
            EXPECT_FALSE(opened);
            ASSERT_EQ(f.messages.size(), 1);
            EXPECT_TRUE(f.messages[0].contains(c.message)) << f.messages[0].toStdString();
            EXPECT_EQ(f.window->tabs()->count(), 0);
            continue;
        }
        ASSERT_TRUE(opened) << f.messages.join("\n").toStdString();
        EXPECT_TRUE(f.messages.isEmpty());
        // Drawn for real: the axes and the paint of every chart.
        f.window->show();
        app().processEvents();
        for (QChartView* view : f.charts(0)) {
            expectDrawableAxes(view, c.name);
        }
        EXPECT_FALSE(f.window->tabs()->widget(0)->grab().isNull());
    }
}

TEST(PlotWindow, NonFiniteValuesAreCountedBesideTheCharts)
{
    Fixture f;
    ASSERT_TRUE(f.window->openResult(q(f.write(
        "simulout_jv.txt", fixtures::header("JV") + "# Voltage (V)\tJ (A/cm2)\n#\n"
                                                    "0\tinf\n0.5\tnan\n0.7\t-0.01\n0.8\t0.1\n"))));
    QLabel* notes = f.window->page(0)->findChild<QLabel*>("notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->text().contains("2 values are not finite numbers"))
        << notes->text().toStdString();
}

// Tabs opened together make their notes, as their charts, when first shown:
// a thousand tabs of distributions that each carry a note would otherwise
// hold a thousand panels of rich text. Each tab shows its own note once
// shown, and a tab of figures alone its figures.
TEST(PlotWindow, NotesAreMadeWhenTheirTabIsFirstShown)
{
    Fixture f;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        const std::string values = "0\t-0.02\n0.5\t" + std::to_string(i + 1) + "e-300\n0.7\t0.1\n";
        std::filesystem::create_directories(f.folder.file("run" + std::to_string(i)));
        paths << q(f.write("run" + std::to_string(i) + "/simulout_jv.txt",
                           fixtures::header("JV") + "# Voltage (V)\tJ (A/cm2)\n#\n" + values));
    }
    paths << q(f.write("simulout_photovoltaic.txt", fixtures::PHOTOVOLTAIC));
    f.window->show();
    ASSERT_EQ(f.window->openResults(paths), 4);
    app().processEvents();
    QTabWidget* tabs = f.window->tabs();
    ASSERT_EQ(tabs->currentIndex(), 0);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(tabs->widget(i)->findChild<QLabel*>("notes"), nullptr) << i;
        EXPECT_TRUE(tabs->widget(i)->findChildren<QChartView*>().isEmpty()) << i;
    }
    for (int i = 0; i < 4; ++i) {
        tabs->setCurrentIndex(i);
        app().processEvents();
        QLabel* notes = tabs->widget(i)->findChild<QLabel*>("notes");
        ASSERT_NE(notes, nullptr) << i;
        EXPECT_TRUE(notes->isVisible()) << i;
        const QString text = notes->text();
        EXPECT_TRUE(text.contains(i < 3 ? "under the log scale's floor" : "0.584781 V"))
            << i << ": " << text.toStdString();
    }
}

TEST(PlotWindow, OversizedFileIsRefusedByName)
{
    // Sparse: 40 MB on paper, nothing on the disk, refused before reading.
    Fixture f;
    const std::string big = f.write("simulout_dist_1.txt", "");
    std::filesystem::resize_file(big, size_t(40) << 20);
    EXPECT_FALSE(f.window->openResult(q(big)));
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(
        f.messages[0].contains("simulout_dist_1.txt: 40 MB is more than the 32 MB kovraplot reads"))
        << f.messages[0].toStdString();
}

// A J-V tab is captioned after the light of its run, as the run's files
// say, whatever its currents: a weakly lit silicon cell (Jsc 1.59e-6
// A/cm2, 250 A/cm2 at 1 V) was "J-V (dark)" on a 0..250 A/cm2 chart, and a
// lit photodiode swept in reverse was "J-V (dark)" too. Lit, the linear
// chart shows its power quadrant's own points (within 1.2 Jsc).
TEST(PlotWindow, AJvTabIsCaptionedAfterTheLightOfItsRun)
{
    const std::string titles = fixtures::header("JV") + "# Voltage (V)\tJ (A/cm2)\n#\n";
    const struct {
        const char* what;
        std::string jv;
        std::vector<std::pair<std::string, std::string>> beside;
        const char* caption;
        double window;  // the linear chart's y range is within +-1.2 this, 0 for the whole curve
    } runs[] = {
        {"weakly lit silicon",
         fixtures::weaklyLitJv(),
         {{"simulout_photovoltaic.txt", "Eff = 13.39 %\nJsc = 1.59e-06 A/cm2\n"}},
         "J-V (light)",
         fixtures::WEAK_JSC},
        {"a lit photodiode in reverse",
         titles + "-5\t-2.1e-3\n-2\t-2.05e-3\n0\t-2e-3\n",
         {{"simulout_dist_01.txt", fixtures::dist("EE")},
          {"simulout_dist_04.txt", fixtures::litDist(2e21)}},
         "J-V (light)",
         0},
        {"a dark run with a leak of the other sign",
         fixtures::JV,
         {{"simulout_dist_1.txt", fixtures::dist("EE")},
          {"simulout_dist_5.txt", fixtures::litDist(0)}},
         "J-V (dark)",
         0},
    };
    for (const auto& run : runs) {
        Fixture f;
        const std::string jv = f.write("simulout_jv.txt", run.jv);
        for (const auto& [name, text] : run.beside) {
            f.write(name, text);
        }
        ASSERT_EQ(f.window->openPlotList(q(f.write("simulplot.txt", jv + "\n"))), 1) << run.what;
        EXPECT_EQ(f.window->tabs()->tabText(0).toStdString(), run.caption) << run.what;
        const QList<QChartView*> views = f.charts(0);
        ASSERT_EQ(views.size(), 2) << run.what;
        const AxisNumbers& y = static_cast<PlotChartView*>(views[0])->yNumbers();
        const double low = y.low * y.unit, high = y.high * y.unit;
        if (run.window > 0.0) {
            EXPECT_GE(low, -1.3 * run.window) << run.what;
            EXPECT_LE(high, 1.3 * run.window) << run.what;
            EXPECT_LE(low, -run.window) << run.what;  // Jsc itself is in sight
        } else {
            EXPECT_LE(low, -2e-3 + 1e-12) << run.what;  // the whole curve
        }
    }
}

TEST(PlotWindow, TabsOfOneKindAreToldApartByTheirFiles)
{
    Fixture f;
    const std::string dark =
        fixtures::header("JV") + "# Voltage (V)\tJ (A/cm2)\n#\n-0.5\t-1e-9\n0\t0\n0.5\t1e-3\n";
    for (const char* run : {"run-a", "run-b", "run-c"}) {
        std::filesystem::create_directory(f.folder.file(run));
    }
    const std::string lightA = f.write("run-a/simulout_jv.txt", fixtures::JV);
    const std::string darkB = f.write("run-b/simulout_jv.txt", dark);
    const std::string lightC = f.write("run-c/simulout_jv.txt", fixtures::JV);
    QTabWidget* tabs = f.window->tabs();
    ASSERT_TRUE(f.window->openResult(q(lightA)));
    ASSERT_TRUE(f.window->openResult(q(darkB)));
    EXPECT_EQ(tabs->tabText(0), "J-V (light)");
    EXPECT_EQ(tabs->tabText(1), "J-V (dark)");
    // A second light J-V: both light tabs name their folder and file.
    ASSERT_TRUE(f.window->openResult(q(lightC)));
    EXPECT_EQ(tabs->tabText(0), "J-V (light) — run-a/simulout_jv.txt");
    EXPECT_EQ(tabs->tabText(1), "J-V (dark)");
    EXPECT_EQ(tabs->tabText(2), "J-V (light) — run-c/simulout_jv.txt");
    // Closing one leaves the other alone with its kind.
    emit tabs->tabCloseRequested(0);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "J-V (light)");
}

// Many files of one kind opened at once, through a plot list and as a list
// of files: every tab names its folder and file while its kind has several,
// and the first of a kind goes back to the kind alone when it is left alone.
// Only the shown page has made its charts.
TEST(PlotWindow, ManyTabsOfOneKindOpenedTogetherAreNamedByTheirFiles)
{
    Fixture f;
    std::string list;
    QStringList more;
    for (int run = 0; run < 30; ++run) {
        const std::string folder = "run" + std::to_string(run);
        std::filesystem::create_directory(f.folder.file(folder));
        const std::string path = f.write(folder + "/simulout_dist_1.txt", fixtures::dist("EN"));
        if (run < 20) {
            list += path + "\n";
        } else {
            more << q(path);
        }
    }
    list += f.write("simulout_jv.txt", fixtures::JV) + "\n";
    f.window->show();
    QTabWidget* tabs = f.window->tabs();
    ASSERT_EQ(f.window->openPlotList(q(f.write("simulplot.txt", list))), 21);
    ASSERT_EQ(f.window->openResults(more), 10);
    EXPECT_TRUE(f.messages.isEmpty()) << f.messages.join("\n").toStdString();
    ASSERT_EQ(tabs->count(), 31);
    const QString kind = "Band diagram (V = 0.7 V)";
    for (int i = 0; i < 31; ++i) {
        const int run = i < 20 ? i : i - 1;
        const QString expected =
            i == 20 ? "J-V (light)"
                    : kind + " — run" + QString::number(run) + "/simulout_dist_1.txt";
        EXPECT_EQ(tabs->tabText(i), expected) << i;
    }
    // The first page of each batch was shown; no other page made charts.
    EXPECT_EQ(tabs->currentIndex(), 21);
    app().processEvents();
    EXPECT_EQ(f.window->findChildren<QChartView*>().size(), 8);

    // Closing down to one distribution gives it back its kind alone.
    while (tabs->count() > 2) {
        emit tabs->tabCloseRequested(tabs->tabText(1).startsWith("J-V") ? 2 : 1);
    }
    EXPECT_EQ(tabs->tabText(0), kind);
    EXPECT_EQ(tabs->tabText(1), "J-V (light)");
    // A second of the kind named anew: both carry their files again.
    ASSERT_TRUE(f.window->openResult(more[0]));
    EXPECT_EQ(tabs->tabText(0), kind + " — run0/simulout_dist_1.txt");
    EXPECT_EQ(tabs->tabText(2), kind + " — run20/simulout_dist_1.txt");
}

// Tabs opened together go in with the tab bar's layouts cut short, and
// their close buttons given at the end when the batch is long; once shown
// they are laid out as tabs opened one by one: same captions, same places,
// and each tab with its close button, on the tab.
TEST(PlotWindow, TabsOpenedTogetherAreLaidOutAsTabsOpenedOneByOne)
{
    Fixture together;
    Fixture oneByOne;
    QStringList paths;
    for (int run = 0; run < 12; ++run) {
        const std::string folder = "run" + std::to_string(run);
        std::filesystem::create_directory(together.folder.file(folder));
        paths << q(together.write(folder + "/simulout_dist_1.txt", fixtures::dist("EN")));
    }
    paths << q(together.write("simulout_jv.txt", fixtures::JV));
    together.window->show();
    oneByOne.window->show();
    // A batch into an empty window, a longer one, and a shorter one.
    ASSERT_EQ(together.window->openResults(paths.mid(0, 4)), 4);
    ASSERT_EQ(together.window->openResults(paths.mid(4, 8)), 8);
    ASSERT_EQ(together.window->openResults(paths.mid(12)), 1);
    for (const QString& path : paths) {
        ASSERT_TRUE(oneByOne.window->openResult(path));
    }
    together.window->tabs()->setCurrentIndex(0);
    oneByOne.window->tabs()->setCurrentIndex(0);
    app().processEvents();

    QTabBar* bar = together.window->tabs()->tabBar();
    QTabBar* expected = oneByOne.window->tabs()->tabBar();
    ASSERT_EQ(bar->count(), paths.size());
    int placed = 0;
    for (int i = 0; i < bar->count(); ++i) {
        EXPECT_EQ(bar->tabText(i), expected->tabText(i)) << i;
        EXPECT_EQ(bar->tabRect(i), expected->tabRect(i)) << i;
        QWidget* close = bar->tabButton(i, QTabBar::RightSide);
        if (close == nullptr) {
            close = bar->tabButton(i, QTabBar::LeftSide);
        }
        ASSERT_NE(close, nullptr) << i;
        if (bar->tabRect(i).intersects(bar->rect())) {
            EXPECT_TRUE(bar->tabRect(i).contains(close->geometry())) << i;
            ++placed;
        }
    }
    EXPECT_GT(placed, 0);
}

// A plot list names its files relative to its own folder, whatever folder
// the plot tool was started from.
TEST(PlotWindow, PlotListWithRelativePathsOpensTheFilesBesideIt)
{
    Fixture f;
    std::filesystem::create_directory(f.folder.file("sub"));
    f.write("simulout_jv.txt", fixtures::JV);
    f.write("sub/simulout_cv.txt", fixtures::CV);
    const std::string list = f.write("simulplot.txt", "simulout_jv.txt\nsub/simulout_cv.txt\n");
    ASSERT_NE(std::filesystem::current_path(), std::filesystem::path(f.folder.path()));
    EXPECT_EQ(f.window->openPlotList(q(list)), 2) << f.messages.join("\n").toStdString();
    EXPECT_TRUE(f.messages.isEmpty());
}

// A binary file given as a plot list: one message, a few lines long, whose
// unprintable bytes are shown as \xNN, with the count of the reasons left out.
TEST(PlotWindow, BinaryPlotListGivesAShortReadableMessage)
{
    Fixture f;
    std::string garbage;
    for (int line = 0; line < 300; ++line) {
        for (int b = 0; b < 40; ++b) {
            garbage += static_cast<char>(
                (line * 31 + b * 7) % 256 == '\n' ? 0 : (line * 31 + b * 7) % 256);
        }
        garbage += '\n';
    }
    EXPECT_EQ(f.window->openPlotList(q(f.write("simulplot.txt", garbage))), 0);
    ASSERT_EQ(f.messages.size(), 1);
    const QString message = f.messages[0];
    EXPECT_LE(message.count('\n'), 6) << message.toStdString();
    EXPECT_TRUE(message.contains(QRegularExpression("\\.\\.\\. and \\d+ more$")))
        << message.toStdString();
    EXPECT_TRUE(message.contains("\\x00")) << message.toStdString();
    for (const QChar c : message) {
        EXPECT_TRUE(c == '\n' || (c.isPrint() && c != QChar::ReplacementCharacter))
            << "unprintable U+" << std::hex << static_cast<unsigned>(c.unicode());
    }
}

// The points of the curves a written SVG draws, in page pixels: polylines
// stroked in a curve colour, moved by their group's transform.
std::vector<QPointF> curvePointsOf(const std::string& svg)
{
    static const QStringList CURVE_COLOURS = {"#1f4e9c", "#c0392b", "#1e8449", "#d3840b"};
    std::vector<QPointF> points;
    const QString text = QString::fromStdString(svg);
    const QRegularExpression group("<g ([^>]*)>");
    const QRegularExpression polyline("<polyline[^>]*points=\"([^\"]*)\"");
    const QRegularExpression matrix("matrix\\(([^)]*)\\)");
    qsizetype at = 0;
    QPointF shift;
    bool curve = false;
    while (true) {
        const QRegularExpressionMatch g = group.match(text, at);
        const QRegularExpressionMatch line = polyline.match(text, at);
        if (!line.hasMatch()) {
            break;
        }
        if (g.hasMatch() && g.capturedStart() < line.capturedStart()) {
            const QString attributes = g.captured(1);
            curve = false;
            for (const QString& colour : CURVE_COLOURS) {
                curve = curve || attributes.contains("stroke=\"" + colour + "\"");
            }
            const QStringList m = matrix.match(attributes).captured(1).split(',');
            shift = m.size() == 6 ? QPointF(m[4].toDouble(), m[5].toDouble()) : QPointF();
            at = g.capturedEnd();
            continue;
        }
        if (curve) {
            for (const QString& pair : line.captured(1).split(' ', Qt::SkipEmptyParts)) {
                const QStringList xy = pair.split(',');
                points.push_back(QPointF(xy[0].toDouble(), xy[1].toDouble()) + shift);
            }
        }
        at = line.capturedEnd();
    }
    return points;
}

// A written SVG keeps its curves inside the plot areas, as the screen and a
// PNG show them: on the "around Jsc" view of a J-V under light, and on a
// zoomed band diagram. The whole curves come back after writing.
TEST(PlotWindow, SvgCurvesStayInsideThePlotArea)
{
    Fixture f;
    std::string jv = fixtures::header("JV") + "# Voltage (V)\tJ (A/cm2)\n#\n";
    for (int i = 0; i <= 45; ++i) {
        const double v = i * 0.02;
        jv +=
            std::to_string(v) + "\t" + std::to_string(-0.03 + 1e-12 * std::expm1(v / 0.026)) + "\n";
    }
    ASSERT_TRUE(f.window->openResult(q(f.write("simulout_jv.txt", jv))));
    ASSERT_TRUE(f.window->openResult(q(f.write("simulout_dist_1.txt", fixtures::dist("EN")))));
    f.window->show();
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        f.window->tabs()->setCurrentIndex(tab);
        app().processEvents();
        QWidget* page = f.window->page(tab);
        const QList<PlotChartView*> views = page->findChildren<PlotChartView*>();
        ASSERT_FALSE(views.isEmpty());
        if (tab == 1) {
            // Zoomed into a part of the band diagram.
            PlotChartView* bands = views.front();
            bands->showView(0.2, 0.4, -0.5, 0.0);
        }
        std::vector<QList<QPointF>> before;
        std::vector<QRectF> areas;
        for (PlotChartView* view : views) {
            for (QAbstractSeries* s : view->chart()->series()) {
                before.push_back(static_cast<QLineSeries*>(s)->points());
            }
            const QRectF area = view->chart()->plotArea();
            areas.push_back(
                QRectF(view->viewport()->mapTo(page, area.topLeft().toPoint()), area.size())
                    .adjusted(-2, -2, 2, 2));
        }
        const std::string path = f.folder.file("page" + std::to_string(tab) + ".svg");
        ASSERT_TRUE(f.window->saveCurrent(q(path)));
        const std::vector<QPointF> points = curvePointsOf(readAll(path));
        EXPECT_GT(points.size(), 4u);
        for (const QPointF& p : points) {
            const bool inside = std::any_of(areas.begin(), areas.end(),
                                            [&](const QRectF& area) { return area.contains(p); });
            EXPECT_TRUE(inside) << p.x() << ", " << p.y();
        }
        size_t i = 0;
        for (PlotChartView* view : views) {
            for (QAbstractSeries* s : view->chart()->series()) {
                ASSERT_LT(i, before.size());
                EXPECT_EQ(static_cast<QLineSeries*>(s)->points(), before[i++]);
            }
        }
        EXPECT_EQ(i, before.size());
    }
}

// Each picture format kovraplot writes (a raster one and SVG) against
// every way a save fails: the picture saved before stays whole and the
// window says that the save failed.
class PlotWindowWriters : public testing::TestWithParam<std::tuple<const char*, SaveFailure>> {};

TEST_P(PlotWindowWriters, AFailedSaveLeavesThePictureWholeAndSaysSo)
{
    const auto& [format, failure] = GetParam();
    Fixture f;
    ASSERT_TRUE(f.window->openResult(q(f.write("simulout_jv.txt", fixtures::JV))));
    f.window->show();
    app().processEvents();
    TempFolder folder(TempFolder::prefixForTest("kovra-"));
    SaveTarget target(failure, folder, std::string("plot.") + format);
    EXPECT_TRUE(target.saveHereSaidItFailed(
        [&] { return !f.window->saveCurrent(q(target.path)) && f.messages.size() == 1; }));
    target.expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(EveryFormatAndFailure, PlotWindowWriters,
                         testing::Combine(testing::Values("png", "svg"),
                                          testing::ValuesIn(SAVE_FAILURES)),
                         [](const testing::TestParamInfo<PlotWindowWriters::ParamType>& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    saveFailureName(std::get<1>(info.param));
                         });

// SVG and PNG show the same, text too: each text of the SVG is as large,
// beside the drawing, as on the screen (and so in a PNG, a grab of it).
// The SVG's user units are the page's pixels; a font of p points is
// p * dpi / 72 of them on a screen of dpi dots per inch. Written at the
// SVG generator's own resolution, every text came out 3/4 of that.
TEST(PlotWindow, SvgTextIsAsLargeAsOnScreen)
{
    Fixture f;
    ASSERT_TRUE(f.window->openResult(q(f.write("simulout_jv.txt", fixtures::JV))));
    f.window->show();
    app().processEvents();
    QWidget* page = f.window->page(0);
    std::set<std::string> screen;
    const auto add = [&](const QFont& font) {
        char size[32];
        std::snprintf(size, sizeof size, "%.4g", font.pointSizeF() * page->logicalDpiY() / 72.0);
        screen.insert(size);
    };
    for (QChartView* view : page->findChildren<QChartView*>()) {
        add(view->chart()->titleFont());
        for (QAbstractAxis* axis : view->chart()->axes()) {
            add(axis->titleFont());
            add(axis->labelsFont());
        }
    }
    const std::string path = f.folder.file("jv.svg");
    ASSERT_TRUE(f.window->saveCurrent(q(path)));
    const QString svg = q(readAll(path));
    std::set<std::string> written;
    const QRegularExpression fontSize("font-size=\"([0-9.]+)\"");
    for (auto match = fontSize.globalMatch(svg); match.hasNext();) {
        char size[32];
        std::snprintf(size, sizeof size, "%.4g", match.next().captured(1).toDouble());
        written.insert(size);
    }
    EXPECT_EQ(written, screen);
}

// The name's ending is the format: a .jpg is JPEG data, an ending that is
// no picture format is refused with the formats offered.
TEST(PlotWindow, PictureFormatFollowsTheName)
{
    Fixture f;
    ASSERT_TRUE(f.window->openResult(q(f.write("simulout_jv.txt", fixtures::JV))));
    f.window->show();
    app().processEvents();
    const struct {
        const char* name;
        std::string magic;
    } formats[] = {{"plot.jpg", "\xFF\xD8\xFF"},
                   {"plot.JPEG", "\xFF\xD8\xFF"},
                   {"plot.png", "\x89PNG"},
                   {"plot.svg", "<?xml"}};
    for (const auto& format : formats) {
        const std::string path = f.folder.file(format.name);
        ASSERT_TRUE(f.window->saveCurrent(q(path))) << format.name;
        EXPECT_EQ(readAll(path).substr(0, format.magic.size()), format.magic) << format.name;
    }
    EXPECT_TRUE(f.messages.isEmpty());
    const std::string odd = f.folder.file("plot.xyz");
    EXPECT_FALSE(f.window->saveCurrent(q(odd)));
    EXPECT_FALSE(std::filesystem::exists(odd));
    ASSERT_EQ(f.messages.size(), 1);
    for (const char* offered : {".jpg", ".png", ".svg"}) {
        EXPECT_TRUE(f.messages[0].contains(offered)) << f.messages[0].toStdString();
    }
}

// File > Save: a name typed without an ending gets the ending of the type
// chosen in the dialog, and the data of that type; a name with an ending
// keeps it whatever the type chosen.
TEST(PlotWindow, SaveDialogNameGetsTheChosenTypesEnding)
{
    Fixture f;
    ASSERT_TRUE(f.window->openResult(q(f.write("simulout_jv.txt", fixtures::JV))));
    f.window->show();
    app().processEvents();
    auto* save = f.window->findChild<QAction*>("save");
    ASSERT_NE(save, nullptr);
    const struct {
        const char* typed;
        const char* type;
        const char* written;
        std::string magic;
    } cases[] = {
        {"dark", "JPEG image (*.jpg *.jpeg)", "dark.jpg", "\xFF\xD8\xFF"},
        {"bands", "SVG drawing (*.svg)", "bands.svg", "<?xml"},
        {"light", "PNG image (*.png)", "light.png", "\x89PNG"},
        {"named.png", "JPEG image (*.jpg *.jpeg)", "named.png", "\x89PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The dialog runs its own event loop: a timer answers it once shown.
        bool answered = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || answered) {
                return;
            }
            answered = true;
            dialog->selectNameFilter(c.type);
            // Typed as a user types it: the dialog's own selection would
            // not take a name the chosen type does not match.
            auto* typed = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(typed, nullptr);
            typed->setText(q(f.folder.file(c.typed)));
            static_cast<QDialog*>(dialog)->accept();  // the file dialog checks the name
        });
        answer.start(10);
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialog->close();
            }
        });
        deadline.start(20000);
        save->trigger();
        answer.stop();
        ASSERT_TRUE(answered);
        const std::string written = f.folder.file(c.written);
        ASSERT_TRUE(std::filesystem::exists(written)) << f.folder.path();
        EXPECT_EQ(readAll(written).substr(0, c.magic.size()), c.magic);
        EXPECT_FALSE(f.folder.exists(std::string(c.typed) + ".png") &&
                     std::string(c.written) != std::string(c.typed) + ".png");
    }
    EXPECT_TRUE(f.messages.isEmpty()) << f.messages.join("\n").toStdString();
}

// View > Original view (Home) takes every zoomed chart of the tab back.
TEST(PlotWindow, OriginalViewUndoesEveryZoomOfTheTab)
{
    Fixture f;
    ASSERT_TRUE(f.window->openResult(q(f.write("simulout_dist_1.txt", fixtures::dist("EN")))));
    f.window->show();
    app().processEvents();
    const QList<PlotChartView*> views = f.window->page(0)->findChildren<PlotChartView*>();
    ASSERT_EQ(views.size(), 4);
    for (PlotChartView* view : views) {
        view->showView(0.1, 0.3, view->yNumbers().low, view->yNumbers().low + 1e-3);
        EXPECT_TRUE(view->isZoomed());
    }
    auto* action = f.window->findChild<QAction*>("originalView");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_Home));
    action->trigger();
    for (PlotChartView* view : views) {
        EXPECT_FALSE(view->isZoomed());
    }
}

// A distribution of a quantum-efficiency sweep is captioned by its
// wavelength; a sweep of one wavelength keeps its dots off the frame.
TEST(PlotWindow, QuantumEfficiencyTabsShowTheirWavelength)
{
    Fixture f;
    std::string dist = fixtures::dist("EN");
    const std::string state = "# Voltage = 0.7 V   Current = 1.81 A/cm2\n";
    dist.replace(dist.find(state), state.size(),
                 "# Voltage = 0 V   Current = -0.02 A/cm2\n# Wavelength = 1.2 um\n");
    ASSERT_TRUE(f.window->openResult(q(f.write("simulout_dist_9.txt", dist))));
    EXPECT_EQ(f.window->tabs()->tabText(0), "Band diagram (λ = 1.2 µm)");

    ASSERT_TRUE(f.window->openResult(
        q(f.write("simulout_qw.txt",
                  fixtures::header("QW") + "# Wavelength (um)\tEQE\tIQE\n#\n0.93\t0.91\t0.95\n"))));
    f.window->tabs()->setCurrentIndex(1);
    f.window->show();
    app().processEvents();
    auto* view = f.window->page(1)->findChild<PlotChartView*>();
    ASSERT_NE(view, nullptr);
    // Each dot lies a few pixels inside the frame.
    const QRectF inner = view->chart()->plotArea().adjusted(4, 4, -4, -4);
    for (QAbstractSeries* s : view->chart()->series()) {
        auto* series = static_cast<QLineSeries*>(s);
        ASSERT_EQ(series->count(), 1);
        EXPECT_TRUE(inner.contains(view->chart()->mapToPosition(series->at(0), series)));
    }
}

// A file of one column, here a single number of millions of digits, is no
// result file: refused, no empty tab.
TEST(PlotWindow, OneHugeNumberIsNoResultFile)
{
    Fixture f;
    const std::string path = f.write("simulout_dist_1.txt", std::string(3000000, '7') + "\n");
    EXPECT_FALSE(f.window->openResult(q(path)));
    EXPECT_EQ(f.window->tabs()->count(), 0);
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(f.messages[0].contains("not a result file")) << f.messages[0].toStdString();
}

}  // namespace
