// Turns a chart description into a Qt chart view: line series with a
// palette that prints well, axes titled with their units, readable ticks,
// and a logarithmic axis with whole decades where the description asks
// (the numbers of both come from PlotAxis); the view zooms (PlotChartView).
#pragma once

#include "PlotChartView.h"

#include <string>

#include "PlotRecipe.h"

PlotChartView* ChartFactory_create(const PlotChart& chart, QWidget* parent = nullptr);

// The least size of a chart, in pixels: its ticks and labels stay readable.
constexpr int CHART_MINIMUM_WIDTH = 280;
constexpr int CHART_MINIMUM_HEIGHT = 240;
