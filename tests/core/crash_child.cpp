// Helper program of the crash tests: logs into the folder it is given,
// installs the failure handlers and then dies the way it is told.
//   orvane_crash_child <log folder> segv|throw-in-thread|hang [marker]
// With "marker" it first claims the run marker in that folder, as a started
// program does; "hang" says "ready" on its output and waits to be killed.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <chrono>
#include <thread>

#include "core/crash_report.h"
#include "core/log.h"
#include "core/run_marker.h"

namespace {
// A bad address that is not null, so the undefined-behaviour checker of
// sanitizer builds lets the store through to the real fault.
volatile std::uintptr_t g_nowhere = 8;
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return 2;
    // No core files from the deliberate crash.
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);

    orvane::log::init(argv[1]);
    orvane::crash::install_excepthook();
    if (argc == 4 && std::string(argv[3]) == "marker") orvane::run_marker().begin_run("child", argv[1]);
    orvane::log::info("child ready");
    const std::string mode = argv[2];
    if (mode == "segv") {
        *reinterpret_cast<volatile int*>(g_nowhere) = 42;
    } else if (mode == "throw-in-thread") {
        std::thread worker([] { throw std::runtime_error("boom from worker"); });
        worker.join();
    } else if (mode == "hang") {
        std::puts("ready");
        std::fflush(stdout);
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return 3;
}
