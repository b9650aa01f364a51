// SPDX-License-Identifier: MIT
#pragma once

#include "app/plot_records.h"
#include "viewer/chart/chart_adapter.h"
#include "viewer/chart/series_picture.h"

namespace orlin {

// The main window's chart of the one channel of `records`, from its bins: while every record
// has a bin of its own, exactly the rows DrawChart sets; past that, each bin gives two rows, its
// minimum and maximum in the order they came (bars: see plot_picture.cpp), so that every pixel
// column still spans what its records span. Give it bins fitted to the picture
// (PlotRecords::FitBinsTo).
void DrawBinnedChannel(ChartAdapter& chart, const PlotRecords& records, bool bars, bool all_days);

// Every channel of `records` as a line on `picture`, the x axis as `keys` says.
void DrawSeries(SeriesPicture& picture, const PlotRecords& records, PlotKeys keys, bool all_days);

}  // namespace orlin
