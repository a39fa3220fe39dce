#include "gui/developer/dev_tools/overlay_previews.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include "core/change_applier.h"
#include "core/log.h"
#include "data/mission_store.h"
#include "gui/nudges/block_countdown/block_countdown.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/preview_services.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/screens.h"
#include "gui/nudges/takeover/overlay_fit.h"
#include "gui/nudges/takeover/screen_dim.h"
#include "monitor/block_modes.h"
#include "monitor/monitor_thread.h"
#include "monitor/nudge_reason.h"
#include "monitor/nudge_rows.h"

namespace orvane::gui::dev_tools {

namespace {

QString what_of(const std::exception& e) { return QString::fromUtf8(e.what()); }

constexpr char kPreviewDetail[] =
    "This is a Developer panel preview, so the 'don't nudge me' action is disabled and 'I meant to do this' holds "
    "nothing.";
constexpr char kNoDriver[] =
    "The block countdown driver is not wired on this window (the start-up code sets it up), so there is nothing to "
    "simulate.";

// The card as the previews build it: severity warn, a 5-minute snooze, the
// window's configuration and stores.
overlay::OverlayWindow* make_card(dashboard::Dashboard& w, const QString& message, const json& record) {
    overlay::CardInputs in;
    in.message = message;
    in.severity = QStringLiteral("warn");
    in.snooze_minutes = 5;
    in.config = w.config();
    in.missions = w.stores().mission_store;
    in.reason = record;
    return new overlay::OverlayWindow(w.ui(), std::move(in));
}

QString signed_int(int v) { return (v >= 0 ? QStringLiteral("+") : QString()) + QString::number(v); }

}  // namespace

OverlayPreviews::OverlayPreviews(DevTools& dev) : QObject(&dev), dev_(dev) {}

overlay::OverlayWindow* OverlayPreviews::laptop_card() const { return laptop_.data(); }
overlay::OverlayWindow* OverlayPreviews::other_monitor_card() const { return other_.data(); }

block_countdown::BlockCountdownDriver* OverlayPreviews::driver() const {
    return dev_.window().findChild<block_countdown::BlockCountdownDriver*>();
}

bool OverlayPreviews::no_driver() {
    if (driver()) return false;
    dev_.dev_result(q("Blocks"), q(kNoDriver), true);
    return true;
}

// ------------------------------------------------------------ event types

json OverlayPreviews::event_record(const std::string& event_type) {
    return json{{"v", REASON_VERSION},
                {"kind", "time_limit"},
                {"headline", "Preview (" + event_type + "): you've spent about 12 min on example.exe today."},
                {"detail", "This is a Developer panel preview, so the 'don't nudge me' action is disabled."},
                {"app", "example.exe"},
                {"pattern", "example.exe"},
                {"window_title", "Example, a preview window"},
                {"allow", false},
                {"mission", "ship the reasoning panel"},
                {"seconds_today", 720},
                {"state", "approaching_limit"},
                {"confidence", 0.0},
                {"doing", ""},
                {"cache_age_s", nullptr},
                {"limit_minutes", 10},
                {"note", ""},
                {"titles_hidden", false}};
}

void OverlayPreviews::preview_overlay(const json& arg) {
    const std::string event_type = arg.is_object() ? arg.value("event_type", std::string("warn")) : "warn";
    const std::string severity = arg.is_object() ? arg.value("severity", std::string("warn")) : "warn";
    const json extra = arg.is_object() && arg.contains("extra") && arg["extra"].is_object() ? arg["extra"] : json();
    log::infof("dev overlay preview: event=%s severity=%s", event_type, severity);
    MonitorThread* monitor = dev_.window().monitor();
    std::shared_ptr<AIEngine> engine = monitor ? monitor->ai_ptr() : nullptr;
    if (!monitor || !engine) {
        dev_.dev_result(q("Overlay preview"), q("AI engine not available."), true);
        return;
    }
    MissionStore* missions = dev_.window().stores().mission_store;
    QPointer<MonitorThread> mon(monitor);
    QPointer<OverlayPreviews> self(this);
    dev_.dev_toast(q("Building ") + q(event_type) + q(" preview\u2026"));
    const std::string thread = "dev-preview-" + event_type;
    dev_.off_main(thread.c_str(), [=]() -> std::function<void()> {
        std::string sentence;
        std::string failure;
        try {
            json context = json::object();
            // Nothing when the program's own window is in front (it usually is).
            if (const auto fg = monitor->get_active_context()) context = fg->to_json();
            if (missions) {
                if (const auto today = missions->today_mission()) {
                    const json day = today->to_json();
                    context["main_goal"] = day.value("main_goal", std::string());
                    context["tasks"] = day.value("tasks", json::array());
                }
            }
            if (extra.is_object())
                for (auto it = extra.begin(); it != extra.end(); ++it) context[it.key()] = it.value();
            json situation = json::object();
            try {
                situation = monitor->gather_situation();
            } catch (...) {
                situation = json::object();
            }
            sentence = engine->get_message(context, event_type, situation);
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown failure";
        }
        return [=] {
            if (!self) return;
            if (sentence.find_first_not_of(" \t\r\n") == std::string::npos) {
                QString msg = q("Provider returned empty.");
                if (!failure.empty()) msg += q("\n\nException: ") + q(failure);
                self->dev_.dev_result(q("Overlay preview (") + q(event_type) + q(") - empty"), msg, true);
                return;
            }
            try {
                if (mon) emit mon->show_overlay(q(sentence), q(severity), event_record(event_type));
            } catch (...) {
                log::info("dev overlay preview: the show signal failed");
            }
            self->dev_.dev_result(q("Overlay preview (") + q(event_type) + q(")"),
                                  q("Overlay fired with severity=") + q(severity) + q(".\n\nMessage:\n") + q(sentence));
        };
    });
}

// ------------------------------------------------------- reasoning walk

json OverlayPreviews::reason_case_record(const ReasonCase& c) {
    json record;
    if (c.fields.is_null()) {
        record = json{{"headline", "Developer preview: this doesn't look like today's mission."},
                      {"detail", "Legacy payload, no kind and no v2 fields."},
                      {"app", "chrome.exe"},
                      {"pattern", "chrome.exe"},
                      {"window_title", "Some old window"}};
    } else {
        const std::string kind = c.fields.value("kind", std::string("mission_drift"));
        record = nudge_rows::sample_reason(kind);
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it) record[it.key()] = it.value();
    }
    record["force"] = true;
    record["allow"] = false;
    record["preview"] = true;
    record["detail"] = kPreviewDetail;
    return record;
}

void OverlayPreviews::preview_reason_panel() {
    MonitorThread* monitor = dev_.window().monitor();
    if (!monitor) {
        dev_.dev_result(q("Reasoning panel"), q("No monitor wired."), true);
        return;
    }
    try {
        const auto& cases = dev_reason_cases();
        const int n = static_cast<int>(cases.size());
        const int at = reason_idx_.next(n);
        const ReasonCase& c = cases.at(static_cast<size_t>(at));
        const json record = reason_case_record(c);
        const auto rows = nudge_rows::build_rows(record);
        emit monitor->show_overlay(c.message, c.severity, record);
        QString text = q("Fired case ") + QString::number(at + 1) + q(" of ") + QString::number(n) + q(": ") + c.label +
                       q(" (severity=") + c.severity + q(").\n\nRows the panel will render:\n");
        for (const auto& row : rows)
            text += q("  ") + q(row.key).leftJustified(11, QLatin1Char(' ')) + q(" ") + q(row.value) + q("\n");
        text +=
            q("\nSide effect free: allow=False (no allowlist buttons) and preview=True (the amnesty button holds "
              "nothing).\n\nClick again for the next case.");
        dev_.dev_result(q("Reasoning panel"), text);
    } catch (const std::exception& e) {
        dev_.dev_result(q("Reasoning panel"), q("Failed: ") + what_of(e), true);
    }
}

// ---------------------------------------------------------- laptop size

void OverlayPreviews::preview_overlay_laptop() {
    const QString title = q("Overlay at laptop size");
    try {
        const auto& sizes = dev_laptop_sizes();
        const LaptopSize& size = sizes.at(static_cast<size_t>(laptop_idx_.next(static_cast<int>(sizes.size()))));
        json record = nudge_rows::sample_reason("mission_drift");
        record["mission"] = LAPTOP_MISSION;
        record["doing"] = LAPTOP_DOING;
        record["window_title"] = LAPTOP_SITE;
        record["vision_fresh"] = true;
        record["app"] = "chrome.exe";
        record["pattern"] = "chrome.exe";
        record["allow"] = false;
        record["preview"] = true;
        record["detail"] = "This is a Developer panel preview at " + size.label.toStdString() +
                           ", so nothing here writes a rule or holds anything.";

        // A forced height makes the takeover a pretend one: no dims, no
        // safety net.  It must not outlive this card.
        overlay::OverlayWindow* card = nullptr;
        overlay_fit::force_height(size.height);
        try {
            card = make_card(dev_.window(), q(LAPTOP_MESSAGE), record);
        } catch (...) {
            overlay_fit::force_height(0);
            throw;
        }
        overlay_fit::force_height(0);

        // The tallest this card ever gets.
        for (int i = 0; i < card->reason_rows(); ++i)
            if (QPushButton* more = card->reason_more(i); more && !more->isHidden()) card->toggle_reason_row(i);
        QPoint at(40, 40);
        try {
            at = surfaces::screen_geometry().topLeft() + QPoint(40, 40);
        } catch (...) {
        }
        if (laptop_ && laptop_ != card) laptop_->close();
        laptop_ = card;
        card->setGeometry(QRect(at, QSize(size.width, size.height)));
        card->show();
        card->setGeometry(QRect(at, QSize(size.width, size.height)));
        card->raise();
        card->activateWindow();
        QCoreApplication::processEvents();

        int card_h = 0, bottom = -1, overflow = 0;
        try {
            if (card->card()) card_h = card->card()->height();
            if (QPushButton* p = card->primary()) bottom = p->mapTo(card, QPoint(0, p->height())).y();
            if (QScrollArea* s = card->scroll(); s && s->isVisible() && s->verticalScrollBar())
                overflow = s->verticalScrollBar()->maximum();
        } catch (...) {
        }
        const int cap = card->card_budget().max_card_h;
        QString text = q("Fired the worst case nudge in a ") + QString::number(size.width) + q("x") +
                       QString::number(size.height) + q(" window: ") + size.label + q(".\n\n");
        text +=
            q("  card height ........ ") + QString::number(card_h) + q(" px  (cap ") + QString::number(cap) + q(")\n");
        text += q("  primary button bottom ") + QString::number(bottom) + q(" px  (window is ") +
                QString::number(size.height) + q(")\n");
        text += q("  scrollable overflow  ") + QString::number(overflow) + q(" px\n\n");
        text += bottom >= 0 && bottom <= size.height
                    ? q("Primary button is ON SCREEN.")
                    : q("*** PRIMARY BUTTON IS OFF SCREEN. This is the bug the fix was for, and it is back. ***");
        text +=
            q("\n\nEvery reasoning row is expanded, which is the tallest this card ever gets.  Press Esc to close "
              "it.\n\nClick again for the next screen size.");
        dev_.dev_result(title, text);
    } catch (const std::exception& e) {
        overlay_fit::force_height(0);
        dev_.dev_result(title, q("Failed: ") + what_of(e), true);
    }
}

// -------------------------------------------------------- other monitor

void OverlayPreviews::preview_overlay_other_monitor() {
    const QString title = q("Nudge on the other monitor");
    try {
        const std::vector<QScreen*> screens = takeover::all_screens();
        QScreen* here = overlay_fit::target_screen();
        std::vector<QScreen*> others;
        for (QScreen* s : screens)
            if (s != here) others.push_back(s);
        if (others.empty() || screens.size() < 2) {
            dev_.dev_result(title, q("There is only one monitor connected, so there is no other monitor to preview on."
                                     "\n\nConnect a second one and click again."));
            return;
        }
        QScreen* screen = others.at(static_cast<size_t>(other_idx_.next(static_cast<int>(others.size()))));
        const int count = static_cast<int>(screens.size());
        const int number = static_cast<int>(std::find(screens.begin(), screens.end(), screen) - screens.begin()) + 1;
        json record = nudge_rows::sample_reason("mission_drift");
        record["allow"] = false;
        record["preview"] = true;
        record["detail"] = "This is a Developer panel preview on monitor " + std::to_string(number) + " of " +
                           std::to_string(count) + ", so nothing here writes a rule or holds anything.";
        const QString message =
            q("This is a placement preview. The card should be on the monitor your mouse was not on, and every other "
              "monitor should be dimmed. Press Esc to close it.");
        overlay::OverlayWindow* card = nullptr;
        overlay_fit::force_screen(screen);
        try {
            card = make_card(dev_.window(), message, record);
        } catch (...) {
            overlay_fit::force_screen(nullptr);
            throw;
        }
        overlay_fit::force_screen(nullptr);
        if (other_ && other_ != card) other_->close();
        other_ = card;
        const QSize screen_size = screen->geometry().size();
        QPointer<overlay::OverlayWindow> guard(card);
        connect(card, &overlay::OverlayWindow::dismissed, this,
                [this, guard, number, count, screen_size](const QString& kind) {
                    // Only the card still kept reports (a newer press replaced it).
                    if (!guard || other_ != guard) return;
                    json facts = json::object();
                    if (takeover::Takeover* t = guard->takeover()) {
                        facts = t->last_facts().to_json();
                        facts["outcome"] = t->outcome().toStdString();
                        facts["windows"] = static_cast<int>(t->windows().size());
                    }
                    other_ = nullptr;
                    QPointer<OverlayPreviews> self(this);
                    dev_.window().ui().single_shot(OTHER_MONITOR_REPORT_MS, this,
                                                   [self, guard, number, count, screen_size, kind, facts]() mutable {
                                                       if (!self) return;
                                                       // The takeover's last look may have run since.
                                                       if (guard) {
                                                           if (takeover::Takeover* t = guard->takeover()) {
                                                               if (!t->outcome().isEmpty())
                                                                   facts["outcome"] = t->outcome().toStdString();
                                                           }
                                                       }
                                                       self->report_other_monitor(number, count, screen_size, kind,
                                                                                  facts);
                                                   });
                });
        card->show();
        card->raise();
        card->activateWindow();
    } catch (const std::exception& e) {
        dev_.dev_result(title, q("Failed: ") + what_of(e), true);
    }
}

void OverlayPreviews::report_other_monitor(int number, int count, QSize screen, const QString& kind,
                                           const json& facts) {
    const auto num = [&facts](const char* key, int index) {
        try {
            if (facts.contains(key) && facts[key].is_array() && facts[key].size() > static_cast<size_t>(index) &&
                facts[key][index].is_number())
                return static_cast<int>(facts[key][index].get<double>());
        } catch (...) {
        }
        return 0;
    };
    const std::string outcome = facts.value("outcome", std::string());
    QString net;
    if (outcome == "ok") net = q("not needed, the card was on screen");
    else if (outcome == "replaced") net = q("RE-PLACED the card (it was off screen at first, and is on screen now)");
    else if (outcome == "lost") net = q("*** FELL BACK to a capsule. The card could not be put on screen. ***");
    else net = q("did not run (closed before the card had settled, about half a second)");
    int windows = 0;
    if (facts.contains("windows") && facts["windows"].is_number()) windows = facts["windows"].get<int>();
    const int dims = std::max(0, windows - 1);
    QString text = q("Fired the real nudge on monitor ") + QString::number(number) + q(" of ") +
                   QString::number(count) + q(" (") + QString::number(screen.width()) + q("x") +
                   QString::number(screen.height()) + q("), the one your mouse was not on.\n\n");
    text += q("  safety net .......... ") + net + q("\n");
    text += q("  card ................ ") + QString::number(num("card", 0)) + q("x") + QString::number(num("card", 1)) +
            q(", at ") + signed_int(num("at", 0)) + q(",") + signed_int(num("at", 1)) +
            q(" from that monitor's top left\n");
    text += q("  card window ......... ") + QString::number(num("window", 0)) + q("x") +
            QString::number(num("window", 1)) + q("\n");
    text += q("  other monitors dimmed ") + QString::number(dims) + q("  (expected ") + QString::number(count - 1) +
            q(")\n");
    text += q("  closed with ......... ") + (kind.isEmpty() ? q("(nothing)") : kind) + q("\n\n");
    text += q("With more than two monitors, click again for the next one.");
    dev_.dev_result(q("Nudge on the other monitor"), text, outcome == "lost");
}

// -------------------------------------------------------------- amnesty

void OverlayPreviews::amnesty_status() {
    const QString title = q("Amnesty state");
    MonitorThread* monitor = dev_.window().monitor();
    if (!monitor) {
        dev_.dev_result(title, q("No monitor wired."), true);
        return;
    }
    std::vector<std::pair<std::string, double>> live;
    for (const auto& [app, left] : monitor->intent_status())
        if (left > 0) live.emplace_back(app, left);
    if (live.empty()) {
        dev_.dev_result(title, q("Nothing is under an amnesty right now.\n\nPress \"I meant to do this\" on a drift "
                                 "nudge and it shows up here with the time left. Amnesties live in RAM only: they "
                                 "never touch disk, never reach the profile or memory store, and die with the app."));
        return;
    }
    std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QString text = QString::number(live.size()) + q(" activity hold(s) live:\n\n");
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto& [app, left] : live) {
        text += q("  ") + q(app).leftJustified(28, QLatin1Char(' ')) + q(" ") +
                QString::number(left / 60.0, 'f', 1).rightJustified(5, QLatin1Char(' ')) + q(" min left  (until ") +
                now.addMSecs(static_cast<qint64>(left * 1000)).toString(QStringLiteral("HH:mm:ss")) + q(")\n");
    }
    text += q("\nRAM only. Nothing here is persisted or learned.");
    dev_.dev_result(title, text);
}

// --------------------------------------------------------------- blocks

void OverlayPreviews::block_warning_sim() {
    if (no_driver()) return;
    try {
        driver()->simulate_warning(15.0);
    } catch (const std::exception& e) {
        dev_.dev_result(q("Blocks"), q("Failed: ") + what_of(e), true);
    }
}

void OverlayPreviews::block_held_sim() {
    if (no_driver()) return;
    try {
        driver()->simulate_held_warning(10.0, 15.0);
    } catch (const std::exception& e) {
        dev_.dev_result(q("Blocks"), q("Failed: ") + what_of(e), true);
    }
}

void OverlayPreviews::block_hold_sim() {
    if (no_driver()) return;
    std::string key;
    try {
        key = driver()->simulate_warning(30.0, q(HOLD_TEST_LABEL)).key;
    } catch (const std::exception& e) {
        dev_.dev_result(q("Blocks"), q("Failed: ") + what_of(e), true);
        return;
    }
    QPointer<OverlayPreviews> self(this);
    dev_.window().ui().single_shot(HOLD_CHECK_MS, this, [self, key] {
        if (!self) return;
        dashboard::Dashboard& w = self->dev_.window();
        bool called_off = false;
        bool granted = false;
        try {
            // Logged, toasted and undoable like any companion change; the
            // developer's press is the confirmation a hold asks for.
            w.dispatcher().apply_ai_changes(json::array({{{"action", "hold_block"}, {"app", key}, {"minutes", 60}}}),
                                            change_sources::CHAT_CARD);
            if (auto* d = self->driver()) {
                called_off = !d->ctl().get(key).has_value();
                for (const auto& [name, left] : d->ctl().holds())
                    if (block_modes::same_target(name, key) && left > 0) granted = true;
            }
        } catch (const std::exception& e) {
            log::infof("dev hold simulation: %s", std::string(e.what()));
        }
        surfaces::CapsuleOptions o;
        o.duration_ms = HOLD_CAPSULE_MS;
        (void)w.ui().capsule(
            called_off && granted
                ? q("Developer test: the hold went through and the countdown is off. Nothing will close.")
                : q("Developer test: the hold did NOT call the countdown off. Check app.log."),
            o);
    });
}

void OverlayPreviews::block_status() {
    const QString title = q("Blocks");
    if (!dev_.window().monitor()) {
        dev_.dev_result(title, q("No monitor wired."), true);
        return;
    }
    if (no_driver()) return;
    try {
        block_modes::BlockController& ctl = driver()->ctl();
        const block_modes::BlockSettings s = dev_.window().config()
                                                 ? block_modes::settings_from_config(*dev_.window().config())
                                                 : block_modes::BlockSettings{};
        QString text = q("mode=") + q(s.mode) + q("  warning=") + QString::number(s.warning_min) +
                       q(" min  wait_for_game_break=") + (s.wait_for_break ? q("True") : q("False")) +
                       q("  wait_max=") + QString::number(s.wait_max_min) + q(" min\n\n");
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        const auto pending = ctl.pending();
        text += QString::number(pending.size()) + q(" countdown(s):\n");
        for (const auto& cd : pending) {
            text +=
                q("  ") + q(cd.label).leftJustified(28, QLatin1Char(' ')) + q(" phase=") +
                q(cd.phase).leftJustified(13, QLatin1Char(' ')) + q(" left=") +
                QString::number(std::lround(std::max(0.0, cd.seconds_left(now)))).rightJustified(5, QLatin1Char(' ')) +
                q("s  kind=") + q(cd.kind);
            if (cd.is_site) text += q("  site");
            if (cd.dry_run) text += q("  DRY RUN");
            text += q("\n");
        }
        const auto holds = ctl.holds();
        text += q("\n") + QString::number(holds.size()) + q(" hold(s):\n");
        for (const auto& [app, left] : holds)
            text += q("  ") + q(app).leftJustified(28, QLatin1Char(' ')) + q(" ") +
                    QString::number(left / 60.0, 'f', 1).rightJustified(5, QLatin1Char(' ')) + q(" min left\n");
        const std::string told = ctl.prompt_block();
        text +=
            q("\nWhat the companion is told:\n") + (told.empty() ? q("  (nothing, the block list is empty)") : q(told));
        dev_.dev_result(title, text);
    } catch (const std::exception& e) {
        dev_.dev_result(title, q("Failed: ") + what_of(e), true);
    }
}

// ------------------------------------------------------------ self-care

void OverlayPreviews::self_care(const std::string& kind) {
    const auto& preview = preview_services(dev_.window()).self_care;
    if (!dev_.window().monitor() || !preview) {
        dev_.dev_result(q("Self-care"), q("Monitor not available."), true);
        return;
    }
    try {
        preview(kind);
    } catch (const std::exception& e) {
        dev_.dev_result(q("Self-care"), q("Failed: ") + what_of(e), true);
    }
}

}  // namespace orvane::gui::dev_tools
