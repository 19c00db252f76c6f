#pragma once

// The console reporter of the benchmarks that end with a line of ratios: it keeps each run's
// time for that line.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

// Keeps the per-iteration real time of each run (the median when repetitions are asked for).
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so that the summary line can be found in a log.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run> &Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run &Each : Runs) {
            if (Each.error_occurred)
                continue;
            if (Each.run_type == Run::RT_Aggregate && Each.aggregate_name != "median")
                continue;
            const std::string Name = Each.run_name.function_name;
            if (Each.run_type == Run::RT_Aggregate || !Medians.count(Name))
                Times[Name] = Each.GetAdjustedRealTime();
            if (Each.run_type == Run::RT_Aggregate)
                Medians[Name] = true;
        }
    }
    std::map<std::string, double> Times;
    std::map<std::string, bool> Medians;
};
