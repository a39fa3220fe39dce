// Runs every benchmark registered in the program, as the library's own
// main() would; a header of its own so the programs without Qt use it too.
#pragma once

#include <benchmark/benchmark.h>

namespace orvane::bench {

// Runs the benchmarks named on the command line; 1 for an argument the
// library does not know.
inline int run_registered(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace orvane::bench
