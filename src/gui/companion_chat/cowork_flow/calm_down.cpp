#include "gui/companion_chat/cowork_flow/calm_down.h"

#include <QDateTime>
#include <QToolButton>
#include <cmath>

#include "ai/ai_engine.h"
#include "ai/conversation_store.h"
#include "ai/day_lines.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "data/brain_dump_store.h"
#include "data/day_records.h"
#include "data/mission_store.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/cowork_flow/line_worker.h"
#include "gui/companion_chat/cowork_forms/calm_down_dialog.h"
#include "gui/window_api/page_host.h"
#include "gui/preferences/settings/companion_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/day/today/today_page.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::cowork_flow {

namespace {

constexpr char kCalmName[] = "calmDown";
// Far beyond any date a person sets a pause to.
constexpr double kLastUsableEpoch = 253402300799.0;  // 9999-12-31

template <class F>
void step(const char* what, F&& fn) {
    try {
        fn();
    } catch (...) {
        log_caught(what);
    }
}

}  // namespace

QString format_time_hhmm(double epoch) {
    if (!std::isfinite(epoch) || epoch < 0 || epoch > kLastUsableEpoch) return QStringLiteral("soon");
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(epoch * 1000.0)));
    if (!t.isValid()) return QStringLiteral("soon");
    // Built by hand: the locale's own format may be 24-hour or name the
    // half of the day in its own words.
    const int hour = t.time().hour();
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(twelve)
        .arg(t.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString calm_down_note(int minutes, const QString& text) {
    QString note = QStringLiteral("Calm-down: paused for %1 min").arg(minutes);
    if (!text.isEmpty())
        note += QStringLiteral(" - wrote %1 chars of overwhelm").arg(static_cast<qsizetype>(text.toUcs4().size()));
    return note;
}

CalmDown::CalmDown(dashboard::PageHost& window, today::TodayPage* today, CalmSeams seams)
    : QObject(&window.widget()), ui_(window.ui()), window_(&window), today_(today), seams_(std::move(seams)) {
    wiring::note("CalmSeams", seams_);
    setObjectName(QString::fromLatin1(kCalmName));
}

void CalmDown::open_calm_down_dialog() {
    if (!window_) return;
    ConfigManager* config = window_->config();
    int default_minutes = kCalmDefaultMinutes;
    if (config) {
        try {
            const auto& e = settings::calm_down_default_minutes;
            const json stored = config->get({e.section(), e.key()}, json());
            // A missing or 0 value reads as the form's own 30.
            if (stored.is_number() && stored.get<double>() >= 1) default_minutes = e.get(*config);
        } catch (...) {
            default_minutes = kCalmDefaultMinutes;
        }
    }
    cowork_forms::CalmDownDialog form(window_, default_minutes);
    if (ui_.run_dialog(form) != QDialog::Accepted) return;  // "Never mind" changes nothing
    const int minutes = std::max(1, form.selected_duration());
    const QString text = form.selected_overwhelm_text().trimmed();
    // Each step stands alone: a failure in one does not stop the next.
    if (config) step("calm down: remember the length", [&] { settings::calm_down_default_minutes.set(*config, minutes); });
    const double end = orvane::now() + minutes * 60.0;
    if (config)
        step("calm down: pause", [&] {
            config->update([&](json& tree) {
                settings::pause_until.put(tree, end);
                settings::pause_reason.put(tree, std::string(kCalmPauseReason));
            });
        });
    if (BrainDumpStore* dump = window_->stores().brain_dump_store; dump && !text.isEmpty())
        step("calm down: brain dump", [&] { dump->add(text.toStdString(), "note"); });
    if (MissionStore* missions = window_->stores().mission_store)
        step("calm down: activity", [&] {
            ActivityEvent e;
            e.app_name = std::string(SELF_APP_NAME);
            e.window_title = kCalmWindowTitle;
            e.classification = "on_task";
            e.notes = calm_down_note(minutes, text).toStdString();
            missions->log_event(e);
        });
    step("calm down: notice", [&] {
        surfaces::SayOptions o;
        o.position = QStringLiteral("top");
        ui_.say(window_, QStringLiteral("Quiet until ") + format_time_hhmm(end), o);
    });

    std::shared_ptr<ai::DayLines> lines = seams_.lines ? seams_.lines() : nullptr;
    const dashboard::HostPtr w(window_);
    auto back = [w](const std::string& line) {
        if (!w) return;
        const std::string said = line.empty() ? std::string(kGroundingFallback) : line;
        if (ai::ConversationStore* conversation = w->stores().conversation)
            step("calm down: grounding line", [&] { conversation->add("assistant", said); });
        if (auto* chat = qobject_cast<chat::ChatWidget*>(w->chat_widget()))
            step("calm down: show the chat", [&] { chat->show_and_raise(); });
    };
    if (!lines) return back({});
    const MissionStore* missions = window_->stores().mission_store;
    const ProfileStore* profiles = window_->stores().profile_store;
    line_off_main(
        *window_, this, kGroundingThread,
        [lines, minutes, t = text.toStdString(), missions, profiles] {
            return lines->grounding_message(minutes, t, missions, profiles);
        },
        back);
}

void CalmDown::on_calm_down_toggle(bool on) {
    if (!window_) return;
    step("calm down: save the switch", [&] {
        if (auto* page = window_->settings_page())
            page->autosave(settings::calm_down_enabled, json(on));
        else if (ConfigManager* config = window_->config())
            settings::calm_down_enabled.set(*config, on);
    });
    if (today_ && today_->break_btn()) today_->break_btn()->setVisible(on);
}

CalmDown* install_calm_down(dashboard::PageHost& window, today::TodayPage* today, CalmSeams seams) {
    auto* calm = new CalmDown(window, today, std::move(seams));
    const QPointer<CalmDown> c(calm);
    if (today) {
        today->actions().open_calm_down_dialog = [c](today::TodayPage&) {
            if (c) c->open_calm_down_dialog();
        };
        today->controls_follow_actions();
    }
    window.attach_calm_down(*calm, *calm);
    if (auto* companion = window.companion_settings())
        companion->window().on_calm_down_toggle = [c](bool on) {
            if (c) c->on_calm_down_toggle(on);
        };
    return calm;
}

CalmDown* calm_down_of(dashboard::PageHost& window) {
    return window.widget().findChild<CalmDown*>(QString::fromLatin1(kCalmName), Qt::FindDirectChildrenOnly);
}

}  // namespace orvane::gui::cowork_flow
