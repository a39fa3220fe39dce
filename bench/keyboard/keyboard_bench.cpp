// The keyboard tools' costs.
// - The shared hotkey filter per key event, with the program's thirteen
//   hotkeys as members: an ordinary key, a chord's own key, and a tagged
//   event, which leaves at the first check (no allocation in any of them).
// - Typing 4000 characters through XTest into a text field of another
//   program on a private Xvfb with openbox: characters per second (target
//   at least 400) and whether the field's final text is the text typed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "fakes/x11_session.h"
#include "oslayer/hotkeys.h"
#include "oslayer/key_injection.h"
#include "oslayer/text_typing.h"
#include "private_home_dir.h"
#include "run_registered.h"

namespace {

using namespace orvane;

// Counts allocations made while the filter runs.
std::size_t g_allocations = 0;
bool g_counting = false;

}  // namespace

// The replaced global allocator pairs malloc with free itself; GCC, seeing
// free inlined where a new-expression's memory is released, takes it for a
// mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

os::SharedHook& program_hook() {
    static os::SharedHook* hook = [] {
        auto* h = new os::SharedHook;
        const char* chords[] = {"<ctrl>+<alt>+h", "<ctrl>+<alt>+a", "<ctrl>+<alt>+t", "<ctrl>+<alt>+s",
                                "<ctrl>+<alt>+v", "<ctrl>+<alt>+x", "<ctrl>+<alt>+w", "<ctrl>+<alt>+r",
                                "<ctrl>+<alt>+e", "<ctrl>+<alt>+<shift>+v", "<ctrl>+<alt>+j",
                                "<ctrl>+<shift>+<cmd>", "<ctrl>+<alt>+c"};
        int id = 1;
        for (const char* c : chords) h->add(id++, *os::parse_chord(c), [](os::HotkeyEvent, double) {});
        return h;
    }();
    return *hook;
}

void run_filter(benchmark::State& state, const std::vector<os::KeyInput>& events) {
    os::SharedHook& hook = program_hook();
    double now = 1.0;
    for (const auto& e : events) hook.filter(e, now);  // warm: buffers grown
    g_allocations = 0;
    g_counting = true;
    std::size_t n = 0;
    for (auto _ : state) {
        const auto& e = events[n++ % events.size()];
        benchmark::DoNotOptimize(hook.filter(e, now += 0.001));
    }
    g_counting = false;
    state.counters["allocations"] = static_cast<double>(g_allocations);
}

void BM_FilterOrdinaryKey(benchmark::State& state) {
    run_filter(state, {{0x45, true, false, false}, {0x45, false, true, false}});
}
BENCHMARK(BM_FilterOrdinaryKey);

void BM_FilterChordKey(benchmark::State& state) {
    run_filter(state, {{0xA2, true, false, false}, {0xA4, true, false, false}, {0x41, true, false, false},
                       {0x41, false, true, false}, {0xA4, false, true, false}, {0xA2, false, true, false}});
}
BENCHMARK(BM_FilterChordKey);

void BM_FilterTaggedEvent(benchmark::State& state) {
    run_filter(state, {{0, true, false, true}, {0, false, true, true}});
}
BENCHMARK(BM_FilterTaggedEvent);

// Typing 4000 characters into a field of another program.
void BM_Type4000ThroughXTest(benchmark::State& state) {
    test::XSession session;
    if (const std::string why = session.start(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto field = test::Child::spawn({ORVANE_TYPING_FIELD, "--report-at", "4000"}, true);
    std::uint64_t window = 0;
    for (int i = 0; field && i < 100 && !window; ++i)
        if (const auto line = field->read_line(std::chrono::milliseconds(100)); line && line->rfind("ready ", 0) == 0)
            window = std::stoull(line->substr(6));
    if (!window || !os::focus_window(window)) {
        state.SkipWithError("the field did not come to the front");
        return;
    }
    std::u16string text;
    const std::u16string words = u"the quick brown fox jumps over the lazy dog ";
    while (text.size() < 4000) text += words;
    text.resize(4000);
    double seconds = 0;
    bool same = false;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        os::type_text(text);
        // Done when the field shows the whole text.
        std::string last;
        const std::string want(text.begin(), text.end());
        while (const auto line = field->read_line(std::chrono::seconds(30))) {
            if (line->rfind("text ", 0) == 0) last = line->substr(5);
            if (last == want) break;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        same = last == want;
    }
    state.counters["chars_per_s"] = 4000 / seconds;
    state.counters["field_text_matches"] = same ? 1 : 0;
    std::printf("typed 4000 characters in %.2f s (%.0f per second); the field holds %s\n", seconds, 4000 / seconds,
                same ? "exactly the text" : "something else");
}
BENCHMARK(BM_Type4000ThroughXTest)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    return orvane::bench::run_registered(argc, argv);
}
