// Screenshots of the nudge card on a private X display with openbox, at
// 1920x1080 and (as the laptop preview does, through a forced rectangle) at
// 1366x720, written to <build>/screenshots/nudge-<kind>-<w>x<h>.png.  Exits
// 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "core/config_manager.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::gui::overlay;
namespace fit = orvane::gui::overlay_fit;

namespace {

using orvane::test::shots::settle;

// A reason record as the monitor writes it; the card's rows come from the
// real reason rows.
json record(const std::string& kind, json extra = json::object()) {
    json r = {{"v", 2},
              {"kind", kind},
              {"app", "steam"},
              {"pattern", "steam"},
              {"headline", "Steam in front"},
              {"window_title", "Steam"},
              {"mission",
               "Finish the quarterly report for the board, with the revenue charts, the hiring plan and the notes "
               "from Tuesday's call, before the review at four"},
              {"seconds_today", 2520},
              {"state", kind == "blocked_app" ? "blocked_activity" : "distracted"},
              {"confidence", 0.86}};
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
}

struct Shot {
    const char* name;
    CardInputs in;
    std::function<void(OverlayWindow&)> after;  // run once the card shows
    int height = 0;                             // a forced height for the compact shot
};

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("shots");
    if (!home.valid()) return 2;

    test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = "1920x1080x24", .white_root = true});
    if (!why.empty()) {
        std::printf("nudge screenshots skipped: %s\n", why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    test::shots::open_folder();

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json");
    test::shots::product_look(app, config);
    const ReplyReader engine = [](const json&) { return std::optional<json>(); };
    const QString drift = QStringLiteral("You planned the quarterly report this morning. Steam has been up for 42 "
                                         "minutes. Back to the charts?");

    const std::vector<Shot> shots = {
        {"warn", {.message = "Twenty minutes of Steam so far. Is that the plan for this hour?", .severity = "warn",
                  .read_reply = engine, .reason = record("distraction", {{"allow", true}})}},
        {"block", {.message = "Steam is blocked during focus hours.", .severity = "block", .read_reply = engine,
                   .reason = record("blocked_app")}},
        {"encourage", {.message = "Two hours on the report without a break. Nicely done, stretch for a minute?",
                       .severity = "encourage"}},
        {"drift", {.message = drift, .severity = "warn", .read_reply = engine, .reason = record("mission_drift")}},
        {"block-warning", {.message = "I'll close Steam in 2 minutes, as your rules ask.", .severity = "warn",
                           .read_reply = engine,
                           .reason = record("blocked_app", {{"block_countdown", {{"phase", "warning"}}}})}},
        {"locked", {.message = "You asked me to hold you to this one. Take a breath first.", .severity = "warn",
                    .read_reply = engine, .reason = record("distraction"), .lock_seconds = 10}},
        {"compact", {.message = drift, .severity = "warn", .read_reply = engine, .reason = record("mission_drift")},
         {}, 700},
        {"reply", {.message = drift, .severity = "warn", .read_reply = engine, .reason = record("distraction")},
         [](OverlayWindow& c) {
             c.enter_reply_mode();
             c.reply_field()->setText("give me 15 more minutes, it's the client's build");
         }},
        {"reasons-expanded", {.message = drift, .severity = "warn", .read_reply = engine,
                              .reason = record("mission_drift")},
         [](OverlayWindow& c) { c.toggle_reason_row(0); }},
    };

    // A capsule is not part of these pictures.
    orvane::test::FakeUiPorts ui;
    for (const QSize size : {QSize(1920, 1080), QSize(1366, 720)}) {
        for (const auto& shot : shots) {
            const bool laptop = size.width() != 1920;
            if (laptop) fit::force_rect(QRect(QPoint(0, 0), size));
            else if (shot.height) fit::force_rect(QRect(0, 0, size.width(), shot.height));
            QPointer<OverlayWindow> card = new OverlayWindow(ui, shot.in);
            fit::force_rect(std::nullopt);
            card->show();
            settle(700);
            if (shot.after) {
                shot.after(*card);
                settle(300);
            }
            // A card that looks the same at both sizes is written once.
            test::shots::save_window(card, QStringLiteral("nudge-%1-%2x%3")
                                               .arg(QString::fromLatin1(shot.name))
                                               .arg(size.width())
                                               .arg(size.height()));
            delete card.data();
            settle(100);
        }
    }
    return test::shots::finish("nudge");
}
