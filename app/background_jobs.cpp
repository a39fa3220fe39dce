#include "background_jobs.h"

#include <QDate>
#include <QDateTime>
#include <QThread>
#include <cmath>
#include <thread>

#include "ai/ai_state.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/worker_threads.h"
#include "monitor/quieting.h"

namespace orvane::app {

namespace {

// The background jobs' own log words.
constexpr char kStillRunning[] = "%s still running, skipped";

std::vector<std::string> text_list(const json& value) {
    std::vector<std::string> out;
    if (value.is_array())
        for (const json& v : value)
            if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

// "last run 7 days ago", or "first run" for a job that never ran (its
// stamp unset: week_passed's -1 days).
std::string last_run_text(double days) {
    if (days < 0) return "first run";
    char buf[48];
    std::snprintf(buf, sizeof buf, "last run %.0f days ago", days);
    return buf;
}

class QtJobTimers final : public JobTimers {
public:
    explicit QtJobTimers(QObject* owner) : owner_(owner) {}
    void arm(const JobRow& row) override {
        QObject* owner = owner_;
        auto run = row.run;
        const int repeat = row.repeat_ms;
        QTimer::singleShot(row.first_ms, owner, [owner, run, repeat] {
            if (run) run();
            if (repeat <= 0) return;
            auto* every = new QTimer(owner);
            every->setInterval(repeat);
            QObject::connect(every, &QTimer::timeout, owner, [run] {
                if (run) run();
            });
            every->start();
        });
    }

private:
    QObject* owner_;
};

}  // namespace

std::shared_ptr<JobTimers> qt_job_timers(QObject* owner) { return std::make_shared<QtJobTimers>(owner); }

JobWorkers::Spawn thread_per_job() {
    return [](const std::string& name, std::function<void()> work) { workers::start(name, std::move(work)); };
}

// ---------------------------------------------------------------- workers

JobWorkers::JobWorkers(Spawn spawn) : shared_(std::make_shared<Shared>()), spawn_(std::move(spawn)) {
    if (!spawn_) spawn_ = thread_per_job();
}

bool JobWorkers::start(const std::string& name, std::function<void()> work) {
    {
        std::lock_guard lock(shared_->mu);
        if (!shared_->busy.insert(name).second) {
            log::infof(kStillRunning, name);
            return false;
        }
    }
    std::weak_ptr<Shared> shared = shared_;
    auto body = [name, shared, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            log_caught(("worker " + name).c_str());
        }
        if (auto s = shared.lock()) {
            std::lock_guard lock(s->mu);
            s->busy.erase(name);
        }
    };
    try {
        spawn_(name, std::move(body));
        return true;
    } catch (...) {
        log_caught(("start worker " + name).c_str());
        std::lock_guard lock(shared_->mu);
        shared_->busy.erase(name);
        return false;
    }
}

bool JobWorkers::busy(const std::string& name) const {
    std::lock_guard lock(shared_->mu);
    return shared_->busy.count(name) > 0;
}

int JobWorkers::running() const {
    std::lock_guard lock(shared_->mu);
    return static_cast<int>(shared_->busy.size());
}

// ------------------------------------------------------------------- jobs

BackgroundJobs::BackgroundJobs(JobServices services, QObject* parent)
    : QObject(parent), s_(std::move(services)), workers_(s_.spawn),
      alive_(std::make_shared<std::atomic<bool>>(true)) {
    timers_ = s_.timers ? s_.timers(this) : nullptr;
    rows_.push_back({"memory-consolidation", kMemoryConsolidationMs, 0, [this] { memory_consolidation(); }});
    rows_.push_back({"adaptive-tuning", kAdaptiveTuningMs, 0, [this] { adaptive_tuning(); }});
    rows_.push_back({"rhythm-refresh", kRhythmRefreshMs, 0, [this] { rhythm_refresh(); }});
    rows_.push_back({"tray-summaries", kTraySummaryMs, kTraySummaryMs, [this] { tray_summaries(); }});
}

BackgroundJobs::~BackgroundJobs() { alive_->store(false); }

void BackgroundJobs::add(JobRow row) {
    if (armed_) {
        log::warningf("background jobs: %s came after the table was armed", row.name);
        return;
    }
    rows_.push_back(std::move(row));
}

void BackgroundJobs::arm() {
    if (armed_) return;
    armed_ = true;
    if (!timers_) return;
    for (const JobRow& row : rows_) timers_->arm(row);
}

bool BackgroundJobs::background_ai_ok() const {
    try {
        return s_.config ? quiet::background_ai_allowed(*s_.config) : true;
    } catch (...) {
        return true;
    }
}

bool BackgroundJobs::week_passed(double stamp, double now, double* days_ago) {
    if (!(stamp > 0)) {
        *days_ago = -1;
        return true;
    }
    *days_ago = (now - stamp) / 86400.0;
    return now - stamp >= kWeeklyJobSeconds;
}

void BackgroundJobs::hop(std::function<void()> fn) const {
    if (!s_.run_on_main) return;
    // A result that comes back after the jobs have gone is dropped.
    s_.run_on_main([alive = alive_, fn = std::move(fn)] {
        if (alive->load()) fn();
    });
}

void BackgroundJobs::memory_consolidation() {
    if (!background_ai_ok() || !s_.engine || !s_.config) return;
    ConfigManager* config = s_.config;
    auto engine = s_.engine;
    workers_.start("memory-consolidation", [config, engine] {
        try {
            const double started = now();
            double days = -1;
            if (!week_passed(settings::last_memory_consolidation_at.get(*config), started, &days)) return;
            log::infof("Running memory consolidation (%s)", last_run_text(days));
            if (engine->consolidate_memories()) settings::last_memory_consolidation_at.set(*config, started);
        } catch (const std::exception& e) {
            log::infof("Memory consolidation skipped: %s", std::string(e.what()));
        }
    });
}

void BackgroundJobs::adaptive_tuning() {
    if (!background_ai_ok() || !s_.engine || !s_.config) return;
    std::string mode;
    try {
        mode = to_lower_ascii(trim(settings::adaptive_mode.get(*s_.config)));
    } catch (...) {
        mode = "suggest";
    }
    if (mode == "off") return;
    ConfigManager* config = s_.config;
    auto engine = s_.engine;
    std::function<void(const json&)> apply;
    if (mode == "auto" && s_.apply_changes) {
        // The changes are applied on the GUI thread, through the window's
        // dispatcher, like every change list of the program.
        auto apply_changes = s_.apply_changes;
        auto alive = alive_;
        auto run_on_main = s_.run_on_main;
        apply = [apply_changes, alive, run_on_main](const json& changes) {
            if (!run_on_main) return;
            run_on_main([apply_changes, alive, changes] {
                if (alive->load()) apply_changes(changes);
            });
        };
    }
    workers_.start("adaptive-tuning", [config, engine, mode, apply] {
        try {
            double days = -1;
            if (!week_passed(settings::last_adaptive_run_at.get(*config), now(), &days)) return;
            log::infof("Running adaptive tuning pass (mode=%s, %s)", mode, last_run_text(days));
            engine->adaptive_tuning(apply);
        } catch (const std::exception& e) {
            log::infof("Adaptive tuning skipped: %s", std::string(e.what()));
        }
    });
}

void BackgroundJobs::rhythm_refresh() {
    if (!background_ai_ok() || !s_.engine || !s_.config) return;
    try {
        if (!settings::rhythm_enabled.get(*s_.config)) return;
    } catch (...) {
        return;
    }
    ConfigManager* config = s_.config;
    auto engine = s_.engine;
    workers_.start("rhythm-refresh", [config, engine] {
        try {
            const double started = now();
            double days = -1;
            if (!week_passed(settings::last_rhythm_refresh_at.get(*config), started, &days)) return;
            log::infof("Refreshing rhythm (%s)", last_run_text(days));
            if (engine->refresh_rhythm()) settings::last_rhythm_refresh_at.set(*config, started);
        } catch (const std::exception& e) {
            log::infof("Rhythm refresh skipped: %s", std::string(e.what()));
        }
    });
}

void BackgroundJobs::tray_summaries() {
    if (!s_.config || !s_.balloon) return;
    try {
        const QDateTime local = local_now();
        const std::string today = local.date().toString(Qt::ISODate).toStdString();
        const std::string minute = local.time().toString(QStringLiteral("HH:mm")).toStdString();
        // A summary time that is not "HH:MM" never matches a minute.
        const std::string wanted = trim(settings::daily_summary_time.get(*s_.config));
        if (minute != wanted) return;
        const auto blocked = text_list(settings::apps_blocked.get(*s_.config));
        const auto moderated = text_list(settings::apps_moderated.get(*s_.config));
        if (settings::daily_summary_enabled.get(*s_.config) && daily_mark_ != today && s_.daily_summary) {
            daily_mark_ = today;
            s_.balloon(QString::fromLatin1(kDailySummaryTitle),
                       QString::fromStdString(s_.daily_summary(blocked, moderated)), kDailySummaryBalloonMs);
        }
        if (settings::weekly_summary_enabled.get(*s_.config) && local.date().dayOfWeek() == Qt::Monday &&
            weekly_mark_ != today && s_.weekly_summary) {
            weekly_mark_ = today;
            s_.balloon(QString::fromLatin1(kWeeklySummaryTitle),
                       QString::fromStdString(s_.weekly_summary(blocked, moderated)), kWeeklySummaryBalloonMs);
        }
    } catch (...) {
        log_caught("tray summaries");
    }
}

void BackgroundJobs::prewarm_whisper() {
    if (!s_.config) return;
    std::string backend;
    try {
        backend = to_lower_ascii(trim(settings::voice_backend.get(*s_.config)));
    } catch (...) {
        backend = "cloud";
    }
    if (backend != "local") {
        log::infof("Whisper prewarm skipped (voice_backend=%s)", backend);
        return;
    }
    if (!s_.prewarm_whisper) return;
    workers_.start("prewarm-whisper", [work = s_.prewarm_whisper] {
        try {
            work();
        } catch (const std::exception& e) {
            log::infof("Whisper prewarm skipped: %s", std::string(e.what()));
        }
    });
}

void BackgroundJobs::prewarm_llm() {
    if (!s_.config) return;
    try {
        if (!settings::local_ai_enabled.get(*s_.config)) return;
        if (to_lower_ascii(trim(settings::local_ai_backend.get(*s_.config))) != "llamacpp") return;
    } catch (...) {
        return;
    }
    if (!s_.prewarm_llm) return;
    workers_.start("prewarm-llm", [work = s_.prewarm_llm] {
        try {
            work();
        } catch (const std::exception& e) {
            log::infof("LLM prewarm skipped: %s", std::string(e.what()));
        }
    });
}

}  // namespace orvane::app
