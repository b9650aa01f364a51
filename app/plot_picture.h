// SPDX-License-Identifier: MIT
#pragma once

#include "app/plot_records.h"
#include "decoding/limits.h"
#include "viewer/chart/chart_adapter.h"
#include "viewer/chart/series_picture.h"

namespace orlin {

// The main window's chart of the one channel of `records`, from its bins: while every record
// has a bin of its own, exactly the rows DrawChart sets; past that, each bin gives two rows, its
// minimum and maximum in the order they came (bars: see plot_picture.cpp), so that every pixel
// column still spans what its records span. Give it bins fitted to the picture
// (PlotRecords::FitBinsTo).
void DrawBinnedChannel(ChartAdapter& chart, const PlotRecords& records, bool bars, bool all_days);

// The limits of the one channel of `records`, if it has any, on `chart` as DrawBinnedChannel
// drew it: bands on its value axis, and a mark on each bin whose extremes are beyond them.
void ShowBinnedLimits(QCustomPlot& chart, const PlotRecords& records, bool bars,
                      const Limits& limits);

// Every channel of `records` as a line on `picture`, the x axis as `keys` says, with the limits
// of those that have them as ShowBinnedLimits draws them.
void DrawSeries(SeriesPicture& picture, const PlotRecords& records, PlotKeys keys, bool all_days,
                const Limits& limits);

}  // namespace orlin
