// Cost of one foreground reading through the X11 backend (target: a median
// under 0.5 ms).  Uses $DISPLAY when it is set; otherwise starts a private
// Xvfb with openbox and an xmessage window in front.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "fakes/x11_session.h"

namespace {

using orvane::os::linux_backend::X11Presence;
using orvane::test::Child;
using orvane::test::find_program;
using orvane::test::XSession;

struct Desktop {
    std::unique_ptr<XSession> session;
    std::unique_ptr<Child> window;
    std::unique_ptr<X11Presence> presence;
    std::string error;

    Desktop() {
        if (!std::getenv("DISPLAY")) {
            session = std::make_unique<XSession>();
            error = session->start();
            if (!error.empty()) return;
            const std::string xmessage = find_program("xmessage");
            if (xmessage.empty()) {
                error = "xmessage is not installed";
                return;
            }
            window = Child::spawn({xmessage, "Orvane foreground benchmark"}, false);
        }
        presence = std::make_unique<X11Presence>();
        for (int i = 0; i < 100 && !presence->foreground(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!presence->foreground()) error = "no foreground window";
    }
};

Desktop& desktop() {
    static Desktop d;
    return d;
}

void BM_ForegroundRead(benchmark::State& state) {
    auto& d = desktop();
    if (!d.error.empty()) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(d.presence->foreground());
}
BENCHMARK(BM_ForegroundRead)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_IdleRead(benchmark::State& state) {
    auto& d = desktop();
    if (!d.error.empty()) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(d.presence->idle_seconds());
}
BENCHMARK(BM_IdleRead)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace


