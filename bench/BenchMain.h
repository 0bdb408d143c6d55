#pragma once

// The end of every benchmark program's main: after the program's own flags,
// the benchmarks the command line selects.

#include <benchmark/benchmark.h>

// 1 when the command line holds an argument Google Benchmark does not know.
inline int runSelectedBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
