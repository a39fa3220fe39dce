#include "gui/day/today/planned_blocks.h"

#include <QString>
#include <cmath>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/text.h"
#include "core/settings.h"
#include "data/cowork.h"
#include "data/time_blocks.h"
#include "data/timers.h"
#include "monitor/quieting.h"

namespace orvane::gui::today {

namespace {

std::string today_text() { return local_now().date().toString(Qt::ISODate).toStdString(); }

void quietly(const std::function<void()>& fn, const char* what) {
    if (!fn) return;
    try {
        fn();
    } catch (...) {
        log_caught(what);
    }
}

}  // namespace

std::string held_reason(const BlocksHold& h) {
    if (!h.watching) return "not_watching";
    if (h.paused) return "paused";
    if (h.away) return "away";
    if (h.done_for_day) return "done_for_day";
    if (h.quiet) return "quiet";
    if (h.cowork) return "cowork";
    if (h.focus_timer) return "focus";
    if (h.break_timer) return "break";
    return {};
}

std::string first_block_text(const json& blocks) {
    if (!blocks.is_array() || blocks.empty()) return {};
    const json& b = blocks[0];
    return get_str(b, "label") + " (" + length_text(get_num(b, "minutes")) + ")";
}

void hold_for_timers(BlocksHold& hold, const std::vector<std::string>& presets) {
    bool only_breaks = !presets.empty();
    for (const std::string& p : presets) {
        if (p == "cowork") hold.cowork = true;
        if (p != "break") {
            hold.focus_timer = true;
            only_breaks = false;
        }
    }
    if (only_breaks) hold.break_timer = true;
}

BlocksHold read_blocks_hold(const HoldSources& from, double now) {
    BlocksHold h;
    h.watching = from.watching;
    h.paused = from.monitor_paused;
    if (ConfigManager* config = from.config) {
        double until = 0;
        try {
            until = settings::pause_until.get(*config);
        } catch (...) {
            until = 0;
        }
        h.paused = h.paused || settings::monitoring_paused.get(*config) || (std::isfinite(until) && until > now);
        h.away = settings::away_active.get(*config);
        h.done_for_day = settings::done_for_day.get(*config) == local_from_epoch(now).date().toString(Qt::ISODate).toStdString();
        try {
            h.quiet = quiet::everything_quiet(*config, now);
        } catch (...) {
            h.quiet = false;
        }
    }
    try {
        h.cowork = from.cowork && from.cowork->active().has_value();
    } catch (...) {
        h.cowork = false;
    }
    std::vector<std::string> presets;
    try {
        if (from.timers)
            for (const Timer& t : from.timers->active_all()) presets.push_back(t.preset);
    } catch (...) {
        presets.clear();
    }
    hold_for_timers(h, presets);
    return h;
}

std::string held_clause(const std::string& reason) {
    static const std::pair<const char*, const char*> kClauses[] = {
        {"paused", "I was paused then"},
        {"away", "you were away then"},
        {"done_for_day", "you had said you were done for the day"},
        {"quiet", "everything was on quiet then"},
        {"cowork", "you were in a co-work session then"},
        {"focus", "you had a focus timer running then"},
        {"break", "you were on a break then"},
        {"running", "other blocks were running then"},
        {"failed", "I could not start them then"},
    };
    for (const auto& [r, clause] : kClauses)
        if (reason == r) return clause;
    return "I was not running then";
}

std::string blocks_started_text(const StartCall& call, const json& blocks) {
    const QString first = QString::fromStdString(first_block_text(blocks));
    if (call.late_minutes >= 1)
        return QString::fromUtf8(kBlocksStartedLate)
            .arg(call.late_minutes)
            .arg(call.late_minutes == 1 ? "" : "s")
            .arg(QString::fromStdString(clock_text(call.at)))
            .arg(first)
            .toStdString();
    return QString::fromUtf8(kBlocksStarted).arg(first).toStdString();
}

std::string blocks_ask_text(const StartCall& call, const json& blocks, const std::string& reason) {
    return QString::fromUtf8(kBlocksAsk)
        .arg(QString::fromStdString(clock_text(call.at)), QString::fromStdString(held_clause(reason)),
             QString::fromStdString(first_block_text(blocks)))
        .toStdString();
}

int PlannedBlocks::start(const std::string& day, bool announce) {
    if (!parts_.config || day != today_text() || !parts_.has_monitor || !parts_.has_monitor() || !parts_.arm) return 0;
    const json blocks = planned_for(*parts_.config, day);
    if (blocks.empty()) return 0;
    int started = 0;
    try {
        started = parts_.arm(blocks, announce);
    } catch (...) {
        log::infof("planned blocks did not start: %s", caught_kind());
        return 0;
    }
    // Taken off the day only once armed, so a plan is never offered twice.
    if (started > 0) take_planned(*parts_.config, day);
    repaint();
    return started;
}

void PlannedBlocks::repaint() {
    quietly(parts_.refresh_card, "planned blocks: Today card");
    quietly(parts_.refresh_calendar, "planned blocks: calendar");
}

bool PlannedBlocks::show(BlocksCapsule capsule) {
    if (!parts_.capsule) return false;
    try {
        return parts_.capsule(capsule);
    } catch (...) {
        log::infof("planned blocks notice failed: %s", caught_kind());
        return false;
    }
}

std::string PlannedBlocks::hold_reason() {
    try {
        return parts_.hold ? held_reason(parts_.hold()) : std::string();
    } catch (...) {
        log_caught("planned blocks: hold test");
        return {};
    }
}

std::string PlannedBlocks::check(double now) {
    if (!parts_.config || !has_start_times(*parts_.config)) return {};
    StartCall call = start_due(*parts_.config, now);
    if (call.what == NOTHING || call.day != local_from_epoch(now).date().toString(Qt::ISODate).toStdString()) return {};
    if (call.what != WAIT) {
        if (const std::string reason = hold_reason(); !reason.empty()) call = start_due(*parts_.config, now, reason);
    }
    if (call.what == WAIT) {
        if (!last_wait_ || *last_wait_ != std::make_pair(call.day, call.held))
            log::infof("planned blocks due, waiting (%s)", call.held);
        last_wait_ = std::make_pair(call.day, call.held);
        return "wait:" + call.held;
    }
    std::string reason = last_wait_ && last_wait_->first == call.day ? last_wait_->second : std::string();
    last_wait_.reset();
    const json blocks = planned_for(*parts_.config, call.day);
    // The time is spent before anything else happens: it triggers once.
    clear_start_at(*parts_.config, call.day);
    if (call.what == START) {
        const int n = start(call.day, false);
        if (n > 0) {
            log::infof("planned blocks started at their set time: %d blocks, %d min late", n, call.late_minutes);
            show_started_notice(call, blocks);
            return "start";
        }
        reason = "failed";
    }
    log::infof("planned blocks due %d min ago: asked first (%s)", call.late_minutes,
               reason.empty() ? std::string("not running") : reason);
    show_ask(call, blocks, reason);
    repaint();
    return "ask";
}

void PlannedBlocks::show_started_notice(const StartCall& call, const json& blocks) {
    BlocksCapsule c;
    c.text = blocks_started_text(call, blocks);
    c.duration_ms = kStartedNoticeMs;
    c.action = "Not now";
    c.secondary = "Stop";
    std::weak_ptr<PlannedBlocks> self = self_;
    c.on_action = [self, day = call.day, blocks] {
        if (auto p = self.lock()) p->notice_not_now(day, blocks);
    };
    c.on_secondary = [self, day = call.day, blocks] {
        if (auto p = self.lock()) p->notice_stop(day, blocks);
    };
    show(std::move(c));
}

void PlannedBlocks::show_ask(const StartCall& call, const json& blocks, const std::string& reason) {
    BlocksCapsule c;
    c.text = blocks_ask_text(call, blocks, reason);
    c.duration_ms = kAskMs;
    c.action = "Start now";
    std::weak_ptr<PlannedBlocks> self = self_;
    c.on_action = [self, day = call.day] {
        if (auto p = self.lock()) p->ask_start(day);
    };
    // Not now, like letting it run out, leaves the plan on Today.
    c.secondary = "Not now";
    show(std::move(c));
}

bool PlannedBlocks::started_plan_is(const std::string& day, const json& blocks) const {
    if (!parts_.config) return false;
    try {
        return is_running(*parts_.config, day) && clean_blocks(ran_on(*parts_.config, day)) == clean_blocks(blocks);
    } catch (...) {
        return false;
    }
}

bool PlannedBlocks::notice_not_now(const std::string& day, const json& started) {
    if (!parts_.has_monitor || !parts_.has_monitor() || !started_plan_is(day, started) || !parts_.cancel) return false;
    try {
        parts_.cancel("not now, at the start");
    } catch (...) {
        log_caught("planned blocks: cancel for not now");
        return false;
    }
    // Back in front of anything planned for the day meanwhile; no time:
    // the plan waits for a press of Start.
    json back = clean_blocks(started);
    for (const json& b : planned_for(*parts_.config, day)) back.push_back(b);
    quietly([&] { set_planned(*parts_.config, day, back); }, "planned blocks: put back");
    repaint();
    show({kBlocksBack, kAnswerMs, {}, {}, {}, {}});
    return true;
}

bool PlannedBlocks::notice_stop(const std::string& day, const json& started) {
    if (!parts_.has_monitor || !parts_.has_monitor() || !started_plan_is(day, started) || !parts_.cancel) return false;
    try {
        parts_.cancel("stopped at the start");
    } catch (...) {
        log_caught("planned blocks: cancel for stop");
        return false;
    }
    repaint();
    show({kBlocksStopped, kAnswerMs, {}, {}, {}, {}});
    return true;
}

int PlannedBlocks::ask_start(const std::string& day) {
    if (parts_.config && is_running(*parts_.config, day)) {
        show({kBlocksOthersRunning, kStartFailedMs, {}, {}, {}, {}});
        return 0;
    }
    const int started = start(day, true);
    if (started == 0 && parts_.config && !planned_for(*parts_.config, day).empty())
        show({kBlocksCouldNotStart, kStartFailedMs, {}, {}, {}, {}});
    return started;
}

namespace {

constexpr char kKeeperName[] = "plannedBlocksKeeper";

class PlannedBlocksKeeper : public QObject {
public:
    PlannedBlocksKeeper(QObject* parent, std::weak_ptr<PlannedBlocks> blocks)
        : QObject(parent), blocks_(std::move(blocks)) {
        setObjectName(QString::fromLatin1(kKeeperName));
    }
    std::weak_ptr<PlannedBlocks> blocks_;
};

}  // namespace

void keep_planned_blocks(QObject& window, std::weak_ptr<PlannedBlocks> blocks) {
    const auto name = QString::fromLatin1(kKeeperName);
    if (auto* kept = window.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        static_cast<PlannedBlocksKeeper*>(kept)->blocks_ = std::move(blocks);
    else
        new PlannedBlocksKeeper(&window, std::move(blocks));
}

std::shared_ptr<PlannedBlocks> planned_blocks_of(const QObject& window) {
    auto* kept = window.findChild<QObject*>(QString::fromLatin1(kKeeperName), Qt::FindDirectChildrenOnly);
    return kept ? static_cast<PlannedBlocksKeeper*>(kept)->blocks_.lock() : nullptr;
}

}  // namespace orvane::gui::today
