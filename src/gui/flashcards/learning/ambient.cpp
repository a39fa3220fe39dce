#include "gui/flashcards/learning/ambient.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QTime>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "gui/toolkit/controls/ui_ports.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "data/cowork.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/flashcards/learning/ambient_settings_card.h"
#include "gui/flashcards/learning/ambient_state.h"
#include "gui/flashcards/learning/card_surface.h"
#include "gui/flashcards/learning/review_dialog.h"
#include "gui/toolkit/surfaces/toast.h"
#include "monitor/quieting.h"
#include "monitor/window_monitor.h"

namespace orvane::gui::learning {

std::optional<int> clock_minutes(const std::string& text) {
    const QString t = QString::fromStdString(text).trimmed();
    const auto colon = t.indexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == t.size() - 1) return std::nullopt;
    bool ok_h = false, ok_m = false;
    const int h = t.left(colon).toInt(&ok_h);
    const int m = t.mid(colon + 1).toInt(&ok_m);
    if (!ok_h || !ok_m || h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
    return h * 60 + m;
}

bool within_active_hours(const std::string& start, const std::string& end, int minute_of_day) {
    const auto a = clock_minutes(start);
    const auto b = clock_minutes(end);
    if (!a || !b || *a == *b) return true;
    if (*a < *b) return *a <= minute_of_day && minute_of_day < *b;
    return minute_of_day >= *a || minute_of_day < *b;
}

QString cards_ready_text(std::size_t due) {
    if (due == 1) return QStringLiteral("1 card ready to review.");
    return QStringLiteral("%1 cards ready to review.").arg(static_cast<qulonglong>(due));
}

const char* tick_stop_name(TickStop stop) {
    switch (stop) {
        case TickStop::Disabled: return "disabled";
        case TickStop::CardUp: return "card up";
        case TickStop::Held: return "held";
        case TickStop::Paused: return "paused";
        case TickStop::Coworking: return "co-working";
        case TickStop::Idle: return "idle";
        case TickStop::NotNow: return "not now";
        case TickStop::OutsideHours: return "outside hours";
        case TickStop::DailyCap: return "daily cap";
        case TickStop::Spacing: return "spacing";
        case TickStop::NothingDue: return "nothing due";
        case TickStop::NotShown: return "not shown";
        case TickStop::Shown: return "shown";
        case TickStop::Failed: return "failed";
    }
    return "?";
}

namespace {

std::string type_of(const std::exception& e) { return typeid(e).name(); }

bool monitoring_paused(ConfigManager& config, double t) {
    return settings::monitoring_paused.get(config) || settings::pause_until.get(config) > t;
}

bool cowork_running(CoworkStore* cowork) { return cowork && cowork->active().has_value(); }

}  // namespace

AmbientSources ambient_sources(ConfigManager* config, LearningStore* store, QWidget* window) {
    AmbientSources s;
    s.config = config;
    s.store = store;
    s.window = window;
    s.modal_up = [w = QPointer<QWidget>(window)] { return controls::modal_besides(w.data()); };
    s.make_surface = [](LearningStore* store, const LearningItem& card, const QString& style, const QString& corner) {
        return make_card_surface(store, card, style, corner, card_audio::clip_players());
    };
    return s;
}

AmbientLearning::AmbientLearning(controls::UiPorts& ui, AmbientSources sources, QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(sources)) {
    if (!s_.modal_up) throw std::invalid_argument("the ambient review needs its modal check");
    if (!s_.make_surface) throw std::invalid_argument("the ambient review needs its card surfaces");
    if (!s_.autosave) throw std::invalid_argument("the ambient review needs the settings' autosave");
}

AmbientLearning::~AmbientLearning() = default;

bool AmbientLearning::learning_quiet() const {
    try {
        return s_.config && quiet::is_muted(*s_.config, quiet::LEARNING);
    } catch (const std::exception&) {
        log_caught("ambient learning: quiet check");
        return false;  // a failing check counts as not quiet
    }
}

void AmbientLearning::tell(const QString& message, const surfaces::SayOptions& options) {
    ui_.say(s_.window, message, options);
}

bool AmbientLearning::show_ambient_card(const LearningItem& card) {
    if (!s_.store) return false;
    if (learning_quiet()) return false;
    if (surface_) {
        if (surface_->isVisible()) return false;
        surface_ = nullptr;
    }
    CardSurface* built = nullptr;
    try {
        const QString style =
            s_.config ? QString::fromStdString(settings::learning_ambient_style.get(*s_.config)).trimmed().toLower()
                      : QStringLiteral("overlay");
        const QString corner = s_.config ? QString::fromStdString(settings::learning_ambient_corner.get(*s_.config))
                                         : QStringLiteral("top_right");
        built = s_.make_surface(s_.store, card, style, corner);
        if (!built) return false;
        surface_ = built;
        const QPointer<CardSurface> guard(built);
        connect(built, &CardSurface::closed, this, [this, guard] {
            if (surface_ == guard) surface_ = nullptr;
            if (refresh_learning) {
                try {
                    refresh_learning();
                } catch (const std::exception&) {
                    log_caught("ambient learning: repaint");
                }
            }
        });
        connect(built, &CardSurface::reviewed, this, [this] {
            if (s_.track_usage) s_.track_usage(QString::fromLatin1(USAGE_REVIEW));
        });
        built->present();
    } catch (const std::exception& e) {
        log::warningf("ambient card not shown: %s", type_of(e));
        if (built) built->deleteLater();
        surface_ = nullptr;
        return false;
    }
    try {
        ui_.play_sound(CHIME, s_.config);
    } catch (const std::exception&) {
        log_caught("ambient learning: chime");
    }
    return true;
}

void AmbientLearning::preview_ambient_card() {
    if (!s_.store) return;
    std::optional<LearningItem> card;
    try {
        card = s_.store->next_due(now(), {}, PREVIEW_NEW_PER_DAY, 0);
        if (!card) {
            const auto all = s_.store->all();
            if (!all.empty()) card = all.front();
        }
    } catch (const std::exception& e) {
        log::warningf("ambient preview failed: %s", type_of(e));
        return;
    }
    if (!card) {
        if (s_.window)
            ui_.toast_with(s_.window, QStringLiteral("info"), QString::fromLatin1(PREVIEW_EMPTY),
                           surfaces::ToastOptions{.position = QStringLiteral("top")});
        return;
    }
    show_ambient_card(*card);
}

TickStop AmbientLearning::ambient_tick() {
    if (stopped_) return TickStop::Disabled;
    try {
        return tick_steps();
    } catch (const std::exception& e) {
        log::infof(AMBIENT_SKIPPED, type_of(e));
        return TickStop::Failed;
    }
}

TickStop AmbientLearning::tick_steps() {
    ConfigManager* config = s_.config;
    if (!config || !s_.store || !settings::learning_ambient_enabled.get(*config)) return TickStop::Disabled;
    if (surface_) return TickStop::CardUp;

    const std::shared_ptr<monitor::WindowMonitor> mon = s_.monitor ? s_.monitor() : nullptr;
    const bool modal = s_.modal_up();
    if ((mon && mon->suppressed()) || modal) return TickStop::Held;

    const double t = now();
    if (monitoring_paused(*config, t)) return TickStop::Paused;
    if (settings::learning_ambient_pause_in_cowork.get(*config) && cowork_running(s_.cowork))
        return TickStop::Coworking;
    if (mon && settings::learning_ambient_only_when_active.get(*config) &&
        mon->last_idle_reading() > AMBIENT_IDLE_LIMIT_S)
        return TickStop::Idle;
    if (mon) {
        if (mon->last_sample_sensitive()) return TickStop::NotNow;
        bool good = true;
        try {
            good = mon->good_moment_to_interrupt();
        } catch (const std::exception&) {
            log_caught("ambient learning: good moment");  // the tick goes on
        }
        if (!good) return TickStop::NotNow;
    }

    const QDateTime local = local_from_epoch(t);
    const QTime time = local.time();
    if (!within_active_hours(settings::learning_ambient_active_start.get(*config),
                             settings::learning_ambient_active_end.get(*config), time.hour() * 60 + time.minute()))
        return TickStop::OutsideHours;

    const std::string today = local.date().toString(Qt::ISODate).toStdString();
    int count = settings::ambient_cap_count.get(*config);
    if (settings::ambient_cap_date.get(*config) != today) {
        config->update([&](json& tree) {
            settings::ambient_cap_date.put(tree, today);
            settings::ambient_cap_count.put(tree, 0);
        });
        count = 0;
    }
    const int cap = settings::learning_ambient_daily_cap.get(*config);
    if (cap > 0 && count >= cap) return TickStop::DailyCap;

    int interval = settings::learning_ambient_interval_minutes.get(*config);
    if (interval <= 0) interval = DEFAULT_INTERVAL_MIN;
    if (t - settings::last_ambient_card_ts.get(*config) < std::max(1, interval) * 60.0) return TickStop::Spacing;

    const std::optional<LearningItem> card = s_.store->next_due(t, *config);
    if (!card) return TickStop::NothingDue;
    if (!show_ambient_card(*card)) return TickStop::NotShown;
    config->update([&](json& tree) {
        settings::last_ambient_card_ts.put(tree, t);
        settings::ambient_cap_count.put(tree, count + 1);
    });
    return TickStop::Shown;
}

bool AmbientLearning::review_notice_tick() {
    if (stopped_) return false;
    try {
        ConfigManager* config = s_.config;
        if (!config || !s_.store) return false;
        if (s_.overlays_held && s_.overlays_held()) return false;
        if (!settings::learning_reminders_enabled.get(*config)) return false;
        if (cowork_running(s_.cowork)) return false;
        const double t = now();
        if (monitoring_paused(*config, t)) return false;

        const std::size_t due = s_.store->due(t).size();
        int least = settings::learning_reminder_min_due.get(*config);
        if (least <= 0) least = DEFAULT_MIN_DUE;
        if (due < static_cast<std::size_t>(std::max(1, least))) return false;

        int cooldown = settings::learning_reminder_cooldown_minutes.get(*config);
        if (cooldown <= 0) cooldown = DEFAULT_COOLDOWN_MIN;
        if (t - settings::last_learning_reminder_ts.get(*config) < cooldown * 60.0) return false;

        settings::last_learning_reminder_ts.set(*config, t);
        surfaces::SayOptions o;
        o.action_label = QString::fromLatin1(REVIEW_ACTION);
        o.action_callback = [self = QPointer<AmbientLearning>(this)] {
            if (self) self->open_learning_review();
        };
        tell(cards_ready_text(due), o);
        return true;
    } catch (const std::exception& e) {
        log::infof(REMINDER_SKIPPED, type_of(e));
        return false;
    }
}

void AmbientLearning::open_learning_review() {
    if (!s_.store) return;
    bool any = false;
    try {
        any = !s_.store->due().empty();
    } catch (const std::exception&) {
        log_caught("review: due count");
    }
    if (!any) {
        surfaces::SayOptions o;
        tell(QString::fromLatin1(NOTHING_DUE), o);
    } else {
        try {
            LearningReviewDialog dialog(s_.store, s_.window);
            ui_.run_dialog(dialog);
        } catch (const std::exception& e) {
            log::warningf("review dialog failed: %s", type_of(e));
            ui_.toast(s_.window, QStringLiteral("error"), QString::fromLatin1(REVIEW_OPEN_FAILED));
        }
    }
    if (refresh_learning) {
        try {
            refresh_learning();
        } catch (const std::exception&) {
            log_caught("review: repaint");
        }
    }
}

AmbientSettingsCard* AmbientLearning::make_ambient_settings_card(QWidget* parent) {
    SettingsCardServices c;
    c.config = s_.config;
    c.autosave = s_.autosave;
    c.conflict_slot = s_.conflict_slot;
    c.register_target = s_.register_target;
    c.preview = [self = QPointer<AmbientLearning>(this)] {
        if (self) self->preview_ambient_card();
    };
    return new AmbientSettingsCard(std::move(c), parent);
}

}  // namespace orvane::gui::learning
