// SPDX-License-Identifier: MIT
// orlin-rt-genlog's options for the logs of several stations.
#pragma once

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "app/program_main.h"
#include "tools/station_logs.h"

namespace orlin::genlog {

// Adds --stations, --drop, --clock-offset and --bit-errors; returns --stations, which the others
// need.
inline CLI::Option* AddStationOptions(CLI::App& app, StationOptions& options) {
  CLI::Option* stations =
      app.add_option("--stations", options.stations,
                     "write the logs of N stations that heard the same frames instead of one "
                     "log: FILE is a folder, and station K's log FILE/stationK/"
                     "Orlinrttelemetry.log")
          ->check(CLI::Range(1, 1000))
          ->type_name("N");
  app.add_option("--drop", options.drop,
                 "with --stations: the fraction of the frames each station misses")
      ->check(FiniteRange(0, 1))
      ->needs(stations)
      ->type_name("P");
  app.add_option("--clock-offset", options.clock_offset,
                 "with --stations: each station's clock is off by up to this many seconds")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{31'536'000}))
      ->needs(stations)
      ->type_name("S");
  app.add_option("--bit-errors", options.bit_errors,
                 "with --stations: frames each station writes with one digit of a count wrong")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{1'000'000'000}))
      ->needs(stations)
      ->type_name("K");
  return stations;
}

// Writes the stations' logs of `frames` into `folder`; the exit status.
inline int RunStations(StationOptions options, const GeneratorOptions& frames,
                       const std::string& folder) {
  options.frames = frames;
  if (const auto error = WriteStationLogs(options, folder)) {
    std::cerr << "orlin-rt-genlog: " << *error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace orlin::genlog
