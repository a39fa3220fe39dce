// The scheduled and weekly AI jobs forced now, past their time-of-day,
// once-a-day, weekday and cooldown guards, and the four co-working
// drivers.  Each forcing press runs its one engine call on a named worker
// and always ends in a result dialog: the answer, or why nothing came back.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <utility>

#include "ai/ai_engine.h"
#include "ai/ai_state.h"
#include "ai/conversation_store.h"
#include "ai/forcing_engine.h"
#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/handover.h"
#include "data/brain_dump_store.h"
#include "data/cowork.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/cowork_flow/cowork_flow.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/long_cycle.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::dev_tools {

namespace {

// A job's fixed words: the dialog title of its guards, its thread and its
// pulse.
struct Job {
    const char* title;
    const char* thread;
    const char* pulse;
};

constexpr Job kReflection{"Daily Reflection", "dev-force-reflection", "Generating reflection\u2026"};
constexpr Job kCompassion{"Compassion Message", "dev-force-compassion", "Generating compassion message\u2026"};
constexpr Job kRhythm{"Rhythm Refresh", "dev-force-rhythm", "Refreshing rhythm\u2026"};
constexpr Job kRetro{"Weekly Retrospective", "dev-force-weekly-retro", "Generating weekly retrospective\u2026"};
constexpr Job kAdaptive{"Adaptive Tuning", "dev-force-adaptive", "Running adaptive tuning\u2026"};
constexpr Job kConsolidation{"Memory Consolidation", "dev-force-consolidation", "Consolidating memories\u2026"};
constexpr Job kSummary{"Daily Summary", "dev-force-summary", "Generating summary\u2026"};

// What came back from the worker: the answer (null for none) and the text
// of what it threw ("" when it did not).
struct Outcome {
    json value;
    QString exception;
};

using Call = std::function<json(ai::ForcingEngine&)>;
using Finish = std::function<void(DevTools&, const Outcome&)>;

// The worker pattern every forcing button shares.
void force(DevTools& dev, const Job& job, const char* label, Call call, Finish finish) {
    log::infof("[DEV] %s clicked", label);
    std::shared_ptr<ai::ForcingEngine> engine;
    try {
        engine = forcing_engine(dev);
    } catch (...) {
        log_caught("developer forcing engine");
    }
    if (!engine) {
        dev.dev_result(QString::fromUtf8(job.title), QStringLiteral("AI engine not available."), true);
        return;
    }
    dev.dev_toast(QString::fromUtf8(job.pulse));
    QPointer<DevTools> d(&dev);
    const std::string thread = job.thread;
    dev.off_main(job.thread, [engine, call = std::move(call), finish = std::move(finish), d, thread] {
        Outcome o;
        try {
            o.value = call(*engine);
        } catch (const std::exception& e) {
            log::infof("%s: the engine call failed (%s)", thread, caught_kind());
            o.exception = QString::fromUtf8(e.what());
        } catch (...) {
            log::infof("%s: the engine call failed (%s)", thread, caught_kind());
            o.exception = QStringLiteral("unknown failure");
        }
        return std::function<void()>([d, o, finish, thread] {
            if (!d) return;
            try {
                finish(*d, o);
            } catch (...) {
                log_caught(thread + " finish");
            }
        });
    });
}

// The empty-answer message with the caught exception after a blank line.
QString with_exception(QString message, const Outcome& o) {
    if (!o.exception.isEmpty()) message += QStringLiteral("\n\nException: ") + o.exception;
    return message;
}

std::string text_of(const json& value) {
    if (!value.is_string()) return {};
    return value.get<std::string>();
}

bool blank(const std::string& text) { return trim(text).empty(); }

void post(DevTools& dev, const std::string& text) {
    if (const auto& handed = dev.forcing_sources().post) {
        handed(text);
        return;
    }
    if (ai::ConversationStore* conversation = dev.window().stores().conversation)
        conversation->add("assistant", text);
}

// Raises the companion chat window when there is one; a failure is logged.
void raise_chat(dashboard::Dashboard& window) {
    try {
        QWidget* chat = window.chat_widget();
        if (!chat) return;
        if (auto* widget = qobject_cast<chat::ChatWidget*>(chat)) {
            widget->show_and_raise();
        } else {
            chat->show();
            chat->raise();
        }
    } catch (...) {
        log_caught("developer chat raise");
    }
}

// Posts a generated text to chat: the history, then the chat window.  The
// history's failure reaches the caller for the reflection only; the others
// log it and go on as posted.
void post_to_chat(DevTools& dev, const std::string& text, bool failure_reaches_caller) {
    try {
        post(dev, text);
    } catch (...) {
        if (failure_reaches_caller) throw;
        log_caught("developer chat post");
    }
    raise_chat(dev.window());
}

DevHandler reflection_handler() {
    return [](DevTools& dev, const json&) {
        dashboard::Dashboard& w = dev.window();
        ai::DayStores stores;
        stores.profiles = w.stores().profile_store;
        stores.missions = w.stores().mission_store;
        stores.brain_dump = w.stores().brain_dump_store;
        stores.conversation = w.stores().conversation;
        force(
            dev, kReflection, "Daily Reflection",
            [stores](ai::ForcingEngine& e) -> json {
                auto text = e.generate_daily_reflection_message(stores);
                return text ? json(*text) : json();
            },
            [](DevTools& dev, const Outcome& o) {
                const std::string text = text_of(o.value);
                if (blank(text)) {
                    std::string reason;
                    try {
                        reason = dev.window().diagnose_reflection_skip();
                    } catch (...) {
                        log_caught("developer reflection diagnosis");
                    }
                    dev.dev_result(
                        QStringLiteral("Daily Reflection - nothing returned"),
                        with_exception(QStringLiteral("No reflection produced.\n\nLikely reason:\n  ") + q(reason), o),
                        true);
                    return;
                }
                log::infof("[DEV] reflection generated (%d characters)", static_cast<int>(text.size()));
                try {
                    post_to_chat(dev, text, true);
                } catch (const std::exception& e) {
                    dev.dev_result(QStringLiteral("Daily Reflection (generated, but post failed)"),
                                   q(text) + QStringLiteral("\n\nChat-post failed: ") + QString::fromUtf8(e.what()),
                                   true);
                    return;
                } catch (...) {
                    dev.dev_result(QStringLiteral("Daily Reflection (generated, but post failed)"),
                                   q(text) + QStringLiteral("\n\nChat-post failed: unknown failure"), true);
                    return;
                }
                dev.dev_result(QStringLiteral("Daily Reflection (posted to chat)"), q(text));
            });
    };
}

DevHandler compassion_handler() {
    return [](DevTools& dev, const json&) {
        dashboard::Dashboard& w = dev.window();
        const ::orvane::ProfileStore* profiles = w.stores().profile_store;
        const MissionStore* missions = w.stores().mission_store;
        force(
            dev, kCompassion, "Compassion Message",
            [profiles, missions](ai::ForcingEngine& e) -> json {
                auto text = e.generate_compassion_message_now(profiles, missions);
                return text ? json(*text) : json();
            },
            [](DevTools& dev, const Outcome& o) {
                const std::string text = text_of(o.value);
                if (blank(text)) {
                    dev.dev_result(
                        QStringLiteral("Compassion Message - nothing returned"),
                        with_exception(QStringLiteral("No compassion message produced.\n\nLikely reasons: the provider "
                                                      "chain gave nothing (for example Fully local mode with no local "
                                                      "model installed), or no answer from the cloud model over the "
                                                      "network."),
                                       o),
                        true);
                    return;
                }
                log::infof("[DEV] compassion message generated (%d characters)", static_cast<int>(text.size()));
                post_to_chat(dev, text, false);
                dev.dev_result(QStringLiteral("Compassion Message (posted to chat)"), q(text));
            });
    };
}

DevHandler retro_handler() {
    return [](DevTools& dev, const json&) {
        dashboard::Dashboard& w = dev.window();
        ai::DayStores stores;
        stores.profiles = w.stores().profile_store;
        stores.missions = w.stores().mission_store;
        stores.brain_dump = w.stores().brain_dump_store;
        stores.conversation = w.stores().conversation;
        force(
            dev, kRetro, "Weekly Retrospective",
            [stores](ai::ForcingEngine& e) -> json {
                auto text = e.generate_weekly_retrospective_now(stores);
                return text ? json(*text) : json();
            },
            [](DevTools& dev, const Outcome& o) {
                const std::string text = text_of(o.value);
                if (blank(text)) {
                    dev.dev_result(
                        QStringLiteral("Weekly Retrospective - nothing returned"),
                        with_exception(
                            QStringLiteral("No retrospective produced.\n\nLikely reasons: not enough signal "
                                           "for the week (no missions, no activity), the provider chain gave "
                                           "nothing (network), or the feature is switched off in settings."),
                            o),
                        true);
                    return;
                }
                log::infof("[DEV] retrospective generated (%d characters)", static_cast<int>(text.size()));
                post_to_chat(dev, text, false);
                dev.dev_result(QStringLiteral("Weekly Retrospective (posted to chat)"), q(text));
            });
    };
}

DevHandler rhythm_handler() {
    return [](DevTools& dev, const json&) {
        dashboard::Dashboard& w = dev.window();
        RhythmStore* rhythm = w.stores().rhythm_store;
        const MissionStore* missions = w.stores().mission_store;
        const ::orvane::ProfileStore* profiles = w.stores().profile_store;
        std::shared_ptr<ai::ForcingEngine> engine;
        try {
            engine = forcing_engine(dev);
        } catch (...) {
            log_caught("developer forcing engine");
        }
        if (engine && !rhythm) {
            log::info("[DEV] Refresh Rhythm clicked");
            dev.dev_result(QString::fromUtf8(kRhythm.title), QStringLiteral("The rhythm store was never constructed."),
                           true);
            return;
        }
        if (engine && !missions) {
            log::info("[DEV] Refresh Rhythm clicked");
            dev.dev_result(QString::fromUtf8(kRhythm.title), QStringLiteral("The mission store was never constructed."),
                           true);
            return;
        }
        force(
            dev, kRhythm, "Refresh Rhythm",
            [rhythm, missions, profiles](ai::ForcingEngine& e) -> json {
                // Two passes must never write the store together.
                RhythmPass pass(rhythm);
                if (!pass.held()) throw std::runtime_error("another rhythm refresh is running");
                auto summary = e.refresh_rhythm_now(*missions, *rhythm, profiles);
                return summary ? *summary : json();
            },
            [](DevTools& dev, const Outcome& o) {
                if (!o.value.is_object()) {
                    dev.dev_result(QStringLiteral("Rhythm Refresh - nothing returned"),
                                   with_exception(QStringLiteral("Rhythm refresh returned nothing.\n\nLikely reasons: "
                                                                 "feature disabled in settings, analyzer crashed, or "
                                                                 "RhythmStore write failed."),
                                                  o),
                                   true);
                    return;
                }
                // Only a refresh that made a report restarts the weekly
                // refresh's cooldown; a failed one leaves it due.
                if (ConfigManager* config = dev.config()) {
                    try {
                        settings::last_rhythm_refresh_at.set(*config, orvane::now());
                    } catch (...) {
                        log_caught("developer rhythm stamp");
                    }
                }
                dev.dev_result(QStringLiteral("Rhythm Refresh (complete)"), rhythm_lines(o.value));
            });
    };
}

DevHandler adaptive_handler() {
    return [](DevTools& dev, const json&) {
        dashboard::Dashboard& w = dev.window();
        const ::orvane::ProfileStore* profiles = w.stores().profile_store;
        const MissionStore* missions = w.stores().mission_store;
        // The auto mode's high-confidence changes are applied for real, on
        // the GUI thread, by the window's change dispatcher.
        QPointer<dashboard::Dashboard> window(&w);
        auto apply = [window](const json& actions) {
            // From the engine's thread: the GUI hop, which checks the window there.
            on_gui_while(window, [window, actions] {
                try {
                    window->dispatcher().apply_ai_changes(actions, change_sources::ADAPTIVE_AUTO);
                } catch (...) {
                    log_caught("developer adaptive apply");
                }
            });
        };
        force(
            dev, kAdaptive, "Adaptive Tuning",
            [profiles, missions, apply](ai::ForcingEngine& e) -> json {
                auto result = e.run_adaptive_tuning_now(profiles, missions, apply);
                return result ? *result : json();
            },
            [](DevTools& dev, const Outcome& o) {
                const bool empty = !o.value.is_object() || !o.value.contains("proposals") ||
                                   !o.value["proposals"].is_array() || o.value["proposals"].empty();
                if (empty) {
                    std::string mode = "suggest";
                    if (ConfigManager* config = dev.config()) {
                        try {
                            mode = settings::adaptive_mode.get(*config);
                        } catch (...) {
                            log_caught("developer adaptive mode");
                        }
                    }
                    dev.dev_result(QStringLiteral("Adaptive Tuning - empty result"),
                                   with_exception(QStringLiteral("No proposals produced.\n\nEither Orvane sees nothing "
                                                                 "worth tuning right now, the AI call failed, or "
                                                                 "`adaptive_mode` is set to 'off' (current: ") +
                                                      q(mode) + QStringLiteral(")."),
                                                  o),
                                   true);
                    return;
                }
                dev.dev_result(QStringLiteral("Adaptive Tuning - proposals"), adaptive_lines(o.value));
            });
    };
}

DevHandler consolidation_handler() {
    return [](DevTools& dev, const json&) {
        dashboard::Dashboard& w = dev.window();
        auto* profiles = dynamic_cast<ai::ProfileStore*>(w.stores().profile_store);
        const MissionStore* missions = w.stores().mission_store;
        force(
            dev, kConsolidation, "Memory Consolidation",
            [profiles, missions](ai::ForcingEngine& e) -> json {
                if (!profiles) return json();
                auto stats = e.consolidate_memories_now(*profiles, missions);
                return stats ? *stats : json();
            },
            [](DevTools& dev, const Outcome& o) {
                if (!o.value.is_object() || o.value.empty()) {
                    dev.dev_result(QStringLiteral("Memory Consolidation - no result"),
                                   with_exception(QStringLiteral("Consolidation returned no result.  Either no "
                                                                 "memories on file yet, the AI call failed, or Fully "
                                                                 "local mode is on."),
                                                  o),
                                   true);
                    return;
                }
                dev.dev_result(QStringLiteral("Memory Consolidation - done"), consolidation_lines(o.value));
            });
    };
}

// The day's context for the summary, read on the worker; a part that
// cannot be read is left out.
json summary_context(MissionStore* missions, const ::orvane::ProfileStore* profiles) {
    json context = {{"app", ""}, {"window_title", ""}};
    if (missions) {
        try {
            if (auto day = missions->today_mission()) {
                context["main_goal"] = day->main_goal;
                json tasks = json::array();
                for (const auto& task : day->tasks) tasks.push_back(task.to_json());
                context["tasks"] = std::move(tasks);
            }
        } catch (...) {
            log_caught("developer summary day");
        }
        try {
            context["today_stats"] = missions->today_stats().to_json();
        } catch (...) {
            log_caught("developer summary stats");
        }
    }
    if (profiles) {
        try {
            json memories = json::array();
            const json active = profiles->memory("active");
            if (active.is_array())
                for (const json& m : active) {
                    if (memories.size() >= 3) break;
                    if (!m.is_object() || m.value("confidence", "") != "user_confirmed") continue;
                    const std::string content = m.value("content", "");
                    if (!content.empty()) memories.push_back(content);
                }
            context["relevant_memories"] = std::move(memories);
        } catch (...) {
            log_caught("developer summary memories");
        }
    }
    return context;
}

DevHandler summary_handler() {
    return [](DevTools& dev, const json&) {
        dashboard::Dashboard& w = dev.window();
        MissionStore* missions = w.stores().mission_store;
        const ::orvane::ProfileStore* profiles = w.stores().profile_store;
        force(
            dev, kSummary, "Daily Summary",
            [missions, profiles](ai::ForcingEngine& e) -> json {
                auto text = e.summarize_day(summary_context(missions, profiles));
                return text ? json(*text) : json();
            },
            [](DevTools& dev, const Outcome& o) {
                const std::string text = text_of(o.value);
                if (blank(text)) {
                    dev.dev_result(QStringLiteral("Daily Summary - empty"),
                                   with_exception(QStringLiteral("Provider returned empty."), o), true);
                    return;
                }
                dev.dev_result(QStringLiteral("Daily Summary"), q(text));
            });
    };
}

// ------------------------------------------------------------ co-working

// The running session, or nothing (a failing read counts as none).
std::optional<CoworkSession> active_session(CoworkStore& store) {
    try {
        return store.active();
    } catch (...) {
        log_caught("developer cowork read");
        return std::nullopt;
    }
}

void force_cowork(DevTools& dev, const json&) {
    log::info("[DEV] Start Co-working clicked");
    try {
        dashboard::Dashboard& w = dev.window();
        dashboard::CoworkLink* link = w.coworking();
        if (!link || !cowork_flow::cowork_flow_of(w)) throw std::runtime_error("co-working is not wired up");
        link->open_cowork_dialog();
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Start Co-working"),
                       QStringLiteral("Failed to open dialog: ") + QString::fromUtf8(e.what()), true);
    }
}

void cowork_halfway(DevTools& dev, const json&) {
    log::info("[DEV] Fire Cowork Halfway clicked");
    const QString title = QStringLiteral("Cowork Halfway");
    CoworkStore* store = dev.window().stores().cowork_store;
    if (!store) {
        dev.dev_result(title, QStringLiteral("CoworkStore not constructed."), true);
        return;
    }
    if (!active_session(*store)) {
        dev.dev_result(title,
                       QStringLiteral("No active co-working session - start one first (Today tab or the previous dev "
                                      "button) and try again."),
                       true);
        return;
    }
    auto* flow = cowork_flow::cowork_flow_of(dev.window());
    if (!flow) {
        dev.dev_result(title, QStringLiteral("The co-working flow is not wired up."), true);
        return;
    }
    flow->on_cowork_chat_halfway(0.0);
    dev.dev_toast(QStringLiteral("Halfway check-in posted to chat"));
}

void cowork_suggestion(DevTools& dev, const json&) {
    log::info("[DEV] Fire Cowork Suggestion clicked");
    const QString title = QStringLiteral("Cowork Suggestion");
    CoworkStore* store = dev.window().stores().cowork_store;
    if (!store) {
        dev.dev_result(title, QStringLiteral("CoworkStore not constructed."), true);
        return;
    }
    const auto session = active_session(*store);
    if (!session) {
        dev.dev_result(title, QStringLiteral("No active co-working session - start one first."), true);
        return;
    }
    if (!session->suggestions_enabled) {
        dev.dev_result(title,
                       QStringLiteral("This session was started with suggestions OFF.  Start a new session and check "
                                      "the 'Suggest next steps along the way' box to test this path."),
                       true);
        return;
    }
    auto* flow = cowork_flow::cowork_flow_of(dev.window());
    if (!flow) {
        dev.dev_result(title, QStringLiteral("The co-working flow is not wired up."), true);
        return;
    }
    // The flow keeps its own gates; the pulse says only that it was asked.
    flow->on_cowork_chat_suggestion_due();
    dev.dev_toast(QStringLiteral("Suggestion request fired"));
}

void clear_stale_cowork(DevTools& dev, const json&) {
    log::info("[DEV] Clear Stale Cowork clicked");
    const QString title = QStringLiteral("Clear Stale Cowork");
    CoworkStore* store = dev.window().stores().cowork_store;
    if (!store) {
        dev.dev_result(title, QStringLiteral("CoworkStore not constructed."), true);
        return;
    }
    std::optional<CoworkSession> ended;
    try {
        ended = store->force_abandon_active();
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("force_abandon_active raised: ") + QString::fromUtf8(e.what()), true);
        return;
    }
    try {
        if (auto* chat = qobject_cast<chat::ChatWidget*>(dev.window().chat_widget())) chat->clear_cowork_session();
    } catch (...) {
        log_caught("developer cowork banner");
    }
    if (!ended) {
        dev.dev_toast(QStringLiteral("No active session to clear"));
        return;
    }
    dev.dev_toast(
        QStringLiteral("Cleared active session (%1, status=%2)").arg(q(ended->id.substr(0, 8)), q(ended->status)));
}

}  // namespace

std::shared_ptr<ai::ForcingEngine> forcing_engine(DevTools& dev) {
    if (const auto& handed = dev.forcing_sources().engine) return handed();
    MonitorThread* monitor = dev.window().monitor();
    if (!monitor) return nullptr;
    return ai::forcing_engine_of(std::dynamic_pointer_cast<ai::AIEngine>(monitor->ai_ptr()));
}

QString rhythm_lines(const json& summary) {
    auto number = [&](const char* key) { return summary.contains(key) ? q(summary[key].dump()) : QStringLiteral("0"); };
    QStringList hours;
    if (auto it = summary.find("peak_focus_hours"); it != summary.end() && it->is_array())
        for (const json& h : *it) hours << q(h.dump());
    const bool enough = summary.value("has_enough_data", false) == true;
    return QStringList{
        QStringLiteral("Window: ") + number("window_days") + QStringLiteral(" days"),
        QStringLiteral("Has enough data: ") + (enough ? QStringLiteral("True") : QStringLiteral("False")),
        QStringLiteral("Insights produced: ") + number("insights_count"),
        QStringLiteral("Missions set: ") + number("missions_set"),
        QStringLiteral("Missions completed: ") + number("missions_completed"),
        QStringLiteral("Peak focus hours: [") + hours.join(QStringLiteral(", ")) + QLatin1Char(']'),
    }
        .join(QLatin1Char('\n'));
}

QString adaptive_lines(const json& result) {
    const json proposals = result.value("proposals", json::array());
    QStringList lines;
    lines << QStringLiteral("Generated %1 proposal(s).").arg(proposals.size()) << QString();
    const std::string summary = result.value("summary", json("")).is_string() ? result.value("summary", "") : "";
    if (!summary.empty()) lines << QStringLiteral("Summary: ") + q(summary) << QString();
    for (const json& p : proposals) {
        QString confidence = QStringLiteral("?");
        if (p.is_object() && p.contains("confidence") && p["confidence"].is_string() &&
            !p["confidence"].get<std::string>().empty())
            confidence = q(p["confidence"].get<std::string>()).toUpper();
        QStringList fields;
        if (p.is_object())
            for (auto it = p.begin(); it != p.end(); ++it) {
                if (it.key() == "rationale" || it.key() == "confidence") continue;
                fields << q(it.key()) + QStringLiteral(": ") +
                              (it->is_string() ? q(it->get<std::string>()) : q(it->dump()));
            }
        lines << QStringLiteral("  [") + confidence + QStringLiteral("] {") + fields.join(QStringLiteral(", ")) +
                     QLatin1Char('}');
        if (p.is_object() && p.contains("rationale") && p["rationale"].is_string() &&
            !p["rationale"].get<std::string>().empty())
            lines << QStringLiteral("      \u2192 ") + q(p["rationale"].get<std::string>());
    }
    lines << QString()
          << QStringLiteral("Open Settings, Companion, AI behavior, Review Orvane's suggestions to apply.");
    return lines.join(QLatin1Char('\n'));
}

QString consolidation_lines(const json& stats) {
    auto count = [&](const char* key) {
        const auto it = stats.find(key);
        return it != stats.end() && it->is_number() ? q(it->dump()) : QStringLiteral("0");
    };
    return QStringList{QStringLiteral("Merged:    ") + count("merged"),
                       QStringLiteral("Retired:   ") + count("retired"),
                       QStringLiteral("Refreshed: ") + count("refreshed"),
                       QStringLiteral("Approved:  ") + count("approved"),
                       QStringLiteral("Errors:    ") + count("errors"),
                       QString(),
                       QStringLiteral("Check the Memory tab to see the updated bank.")}
        .join(QLatin1Char('\n'));
}

void register_forcing(HandlerRegistry& r) {
    r.add("_dev_force_reflection", reflection_handler());
    r.add("_dev_force_adaptive", adaptive_handler());
    r.add("_dev_force_consolidation", consolidation_handler());
    r.add("_dev_force_summary", summary_handler());
    r.add("_dev_force_compassion", compassion_handler());
    r.add("_dev_force_rhythm", rhythm_handler());
    r.add("_dev_force_cowork", force_cowork);
    r.add("_dev_force_cowork_halfway", cowork_halfway);
    r.add("_dev_force_cowork_suggestion", cowork_suggestion);
    r.add("_dev_clear_stale_cowork", clear_stale_cowork);
    r.add("_dev_force_weekly_retro", retro_handler());
}

}  // namespace orvane::gui::dev_tools
