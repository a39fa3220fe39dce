#include "start_asks_wiring.h"

#include <QPointer>
#include <QString>
#include <exception>

#include "ai/ai_engine.h"
#include "chat_wiring.h"
#include "core/account_settings.h"
#include "core/caught.h"
#include "core/log.h"
#include "core/session.h"
#include "data/mission_store.h"
#include "ai/profile_store.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/nudges/interventions/interventions.h"
#include "core/auth_client.h"
#include "core/handover.h"
#include "core/slot_census.h"
#include "data/finished_days.h"
#include "gui/day/startup_appearance/daily_asks.h"
#include "gui/day/startup_appearance/heard_from_runner.h"
#include "gui/developer/dev_tools/preview_services.h"
#include "monitor/steps/gentle_prompts.h"
#include "store_parts.h"
#include "gui/day/startup_appearance/once_asks.h"
#include "gui/day/startup_appearance/start_queue.h"
#include "gui/preferences/sync/sync_driver.h"
#include "gui/window/dashboard/window_sync.h"
#include "gui/window/whats_new/changelog_dialog.h"
#include "orvane_version.h"
#include "setup_wiring.h"

namespace orvane::app {

namespace {

class ProgramAskFacts final : public gui::startup_appearance::AskFacts {
public:
    ProgramAskFacts(ConfigManager& config, ai::ProfileStore& profiles, MissionStore& missions,
                    std::shared_ptr<ai::AIEngine> engine, gui::interventions::Interventions* interventions,
                    gui::dashboard::Dashboard& window, gui::startup_appearance::OnceAsks& once)
        : config_(config),
          profiles_(profiles),
          missions_(missions),
          engine_(std::move(engine)),
          interventions_(interventions),
          window_(window),
          once_(once) {}

    bool onboarded() override { return profiles_.is_onboarded(); }
    bool can_serve() override { return engine_ && engine_->can_serve(); }
    // Sync stands still without an account: switched on with consent, and
    // no saved session.
    bool sync_ready() override {
        const gui::sync::SyncDriver* driver = gui::sync::driver_of(window_);
        return driver && driver->sync_ready();
    }
    bool has_session() override { return load_session(config_).has_value(); }
    bool has_mission_today() override { return missions_.has_mission_for_today(); }
    bool session_expired() override { return settings::session_expired.get(config_); }
    bool overlays_suppressed() override { return interventions_ && interventions_->overlays_suppressed(); }
    void open_account() override { open_tab(QStringLiteral("account")); }
    void go_to_mission_box() override {
        if (auto* pages = gui::day_page::day_pages_of(window_)) pages->go_to_mission_box();
    }
    // Its last two turns, each once, never in the first five minutes of a run.
    bool phone_app_intro() override { return once_.phone_app_intro(); }
    bool review_ask() override { return once_.review_ask(); }

private:
    void open_tab(const QString& name) {
        window_.show_and_raise();
        for (const QString& label : window_.tab_labels())
            if (label.contains(name, Qt::CaseInsensitive)) {
                window_.switch_to_tab(label);
                break;
            }
    }

    ConfigManager& config_;
    ai::ProfileStore& profiles_;
    MissionStore& missions_;
    const std::shared_ptr<ai::AIEngine> engine_;
    gui::interventions::Interventions* const interventions_;
    gui::dashboard::Dashboard& window_;
    gui::startup_appearance::OnceAsks& once_;
};

}  // namespace

std::unique_ptr<gui::startup_appearance::AskFacts> make_ask_facts(
    ConfigManager& config, ai::ProfileStore& profiles, MissionStore& missions, std::shared_ptr<ai::AIEngine> engine,
    gui::interventions::Interventions* interventions, gui::dashboard::Dashboard& window,
    gui::startup_appearance::OnceAsks& once) {
    return std::make_unique<ProgramAskFacts>(config, profiles, missions, std::move(engine), interventions, window,
                                             once);
}

using gui::startup_appearance::StartQueue;

StartQueue& start_asks(gui::dashboard::Dashboard& window, const SetupRun& setup) {
    StartQueue& asks = gui::startup_appearance::start_queue(&window);
    QPointer<gui::dashboard::Dashboard> w(&window);
    asks.set_hold([w, setup = &setup] {
        if (!w) return false;
        // The setup wizard, or any modal box over the window.
        if (!monitoring_may_resume(w, *setup)) return true;
        // Start your day filling the window: its buttons stay clear.
        gui::day_page::DayPages* pages = gui::day_page::day_pages_of(*w);
        return pages && pages->day_page_is_takeover() && w->isVisible();
    });
    return asks;
}

void queue_whats_new(StartQueue& asks, gui::dashboard::Dashboard& window, ConfigManager* config, bool fresh_install) {
    QPointer<gui::dashboard::Dashboard> w(&window);
    asks.arm(QStringLiteral("What's new"), gui::whats_new::kShowAfterMs, [w, config, fresh_install]() -> QWidget* {
        if (!w) return nullptr;
        try {
            if (!gui::whats_new::maybe_show_changelog(w, config, QStringLiteral(ORVANE_VERSION), fresh_install))
                return nullptr;
        } catch (const std::exception& e) {
            log::warningf("Changelog modal skipped: %s", e.what());
            return nullptr;
        }
        const auto shown = w->findChildren<gui::whats_new::ChangelogDialog*>(QString(), Qt::FindDirectChildrenOnly);
        return shown.isEmpty() ? nullptr : shown.back();
    });
}

void queue_chat_at_start(StartQueue& asks, gui::chat::ChatWidget& chat, const ConfigManager& config, bool quiet_start,
                         bool logon_over_fullscreen) {
    QPointer<gui::chat::ChatWidget> c(&chat);
    const ConfigManager* cfg = &config;
    // Due just after What's new and behind every ask due with it, so it
    // never comes up beside one: after a long setup the questions that
    // waited for it come first.
    asks.arm(
        QStringLiteral("companion"), gui::whats_new::kShowAfterMs + 1,
        [c, cfg, quiet_start, logon_over_fullscreen]() -> QWidget* {
            if (!c) return nullptr;
            return show_chat_at_start(*c, *cfg, quiet_start, logon_over_fullscreen) ? c.data() : nullptr;
        },
        false, StartQueue::Turn::Last);
}

gui::startup_appearance::OnceAskServices once_ask_services(ConfigManager& config, ai::ProfileStore& profiles,
                                                           MissionStore& missions, gui::dashboard::Dashboard& window,
                                                           double boot_wall, std::function<bool()> can_ask_now) {
    gui::startup_appearance::OnceAskServices in;
    in.config = &config;
    in.boot_wall = boot_wall;
    in.onboarded = [p = &profiles] { return p->is_onboarded(); };
    in.finished_days = [m = &missions] { return finished_days(m); };
    in.can_ask_now = std::move(can_ask_now);
    in.open_phone_app = [w = &window] { w->open_phone_app_card(); };
    return in;
}

gui::startup_appearance::HeardFromServices heard_from_services(ConfigManager& config, ai::ProfileStore& profiles,
                                                               gui::dashboard::Dashboard& window) {
    gui::startup_appearance::HeardFromServices in;
    in.config = &config;
    in.onboarded = [p = &profiles] { return p->is_onboarded(); };
    in.profile = [p = &profiles] { return p->profile(); };
    in.token = account_token_of(config);
    in.base_url = [c = &config] { return auth::backend_base_url(*c); };
    in.run_on_gui = [w = QPointer<gui::dashboard::Dashboard>(&window)](std::function<void()> fn) {
        on_gui_while(w, std::move(fn));
    };
    in.send = &auth::heard_from;
    return in;
}

void give_the_developer_previews(gui::dashboard::Dashboard& window, std::shared_ptr<gentle::SelfCare> self_care,
                                 gui::startup_appearance::DailyAsks& daily, gui::startup_appearance::OnceAsks& once) {
    gui::dev_tools::PreviewServices previews;
    if (self_care) previews.self_care = [self_care](const std::string& kind) { self_care->preview(kind); };
    previews.daily_reminder = [d = &daily](const std::string& name, bool force) { return d->daily_reminder(name, force); };
    previews.review_ask = [o = &once](bool force) { return o->review_ask(force); };
    wiring::note("PreviewServices", previews);
    gui::dev_tools::set_preview_services(window, std::move(previews));
}

}  // namespace orvane::app
