// The nudge card: building it (everything laid out, four reason rows) and
// its first paint (the backdrop rasterised once, the card, its glow), at a
// 1920x1080 screen and at a 1366x720 laptop screen, offscreen.  The card
// skips its entrance above 250 ms of building; the aim is far below that
// (50 ms), and a first paint under 30 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QPointer>

#include "fakes/ui_ports.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/nudges/takeover/overlay_fit.h"
#include "gui/theme/motion.h"
#include "monitor/nudge_reasoning.h"

namespace orvane {
namespace {

namespace fit = gui::overlay_fit;
using gui::overlay::CardInputs;
using gui::overlay::OverlayWindow;

class FourRows final : public NudgeReasoning {
public:
    std::vector<ReasonRow> rows(const json&) override {
        const std::string mission =
            "Finish the quarterly report for the board, with the revenue charts, the hiring plan and the notes "
            "from Tuesday's call, before the review at four";
        return {{"mission", mission.substr(0, 63) + "\u2026", mission},
                {"app", "Steam", "Steam"},
                {"time today", "42 min", "42 min"},
                {"why now", "Steam has nothing to do with the report", "Steam has nothing to do with the report"}};
    }
    bool allows_snooze(const std::string& kind) override { return kind != "mission_drift"; }
    bool offers_amnesty(const json& r, const std::string&) override { return r.value("kind", "") == "mission_drift"; }
    std::string friendly_app(const std::string&) override { return "Steam"; }
    std::string amnesty_label(const json&) override { return "Steam"; }
};

CardInputs inputs() {
    CardInputs in;
    in.message = QStringLiteral("You planned the quarterly report this morning. Steam has been up for 42 minutes. "
                                "Back to the charts?");
    in.read_reply = [](const json&) { return std::optional<json>(); };
    in.reason = {{"v", 2}, {"kind", "mission_drift"}, {"app", "steam"}, {"pattern", "steam"}, {"allow", true}};
    return in;
}

struct Setup {
    explicit Setup(const benchmark::State& state) {
        gui::theme::motion::set_reduce_motion(true);
        install_nudge_reasoning(std::make_shared<FourRows>());
        fit::force_rect(QRect(0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    }
    ~Setup() {
        fit::force_rect(std::nullopt);
        install_nudge_reasoning(nullptr);
        gui::theme::motion::set_reduce_motion(false);
    }
};

void BM_NudgeCardConstruct(benchmark::State& state) {
    Setup setup(state);
    orvane::test::FakeUiPorts ui;  // a built card asks nothing of them
    for (auto _ : state) {
        auto* card = new OverlayWindow(ui, inputs());
        state.PauseTiming();
        delete card;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NudgeCardConstruct)->Args({1920, 1080})->Args({1366, 720})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NudgeCardFirstPaint(benchmark::State& state) {
    Setup setup(state);
    orvane::test::FakeUiPorts ui;  // a painted card asks nothing of them
    for (auto _ : state) {
        state.PauseTiming();
        auto* card = new OverlayWindow(ui, inputs());
        card->setAttribute(Qt::WA_DontShowOnScreen);
        card->show();
        QCoreApplication::processEvents();
        QPixmap target(card->size());
        target.fill(Qt::transparent);
        state.ResumeTiming();
        card->render(&target);
        state.PauseTiming();
        delete card;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NudgeCardFirstPaint)->Args({1920, 1080})->Args({1366, 720})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvane
