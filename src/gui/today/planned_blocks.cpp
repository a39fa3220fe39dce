#include "gui/today/planned_blocks.h"

#include <QString>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/text.h"
#include "data/time_blocks.h"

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
    quietly(parts_.refresh_card, "planned blocks: Today card");
    quietly(parts_.refresh_calendar, "planned blocks: calendar");
    return started;
}

std::string PlannedBlocks::check(double now) {
    if (!parts_.config || !has_start_times(*parts_.config)) return {};
    StartCall call = start_due(*parts_.config, now);
    if (call.what == NOTHING || call.day != local_from_epoch(now).date().toString(Qt::ISODate).toStdString()) return {};
    if (call.what != WAIT) {
        std::string reason;
        try {
            reason = parts_.hold ? held_reason(parts_.hold()) : std::string();
        } catch (...) {
            log_caught("planned blocks: hold test");
        }
        if (!reason.empty()) call = start_due(*parts_.config, now, reason);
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
            QString text = call.late_minutes >= 1
                               ? QString::fromUtf8(kBlocksStartedLate)
                                     .arg(call.late_minutes)
                                     .arg(call.late_minutes == 1 ? "" : "s")
                                     .arg(QString::fromStdString(clock_text(call.at)))
                                     .arg(QString::fromStdString(first_block_text(blocks)))
                               : QString::fromUtf8(kBlocksStarted).arg(QString::fromStdString(first_block_text(blocks)));
            if (parts_.notice) quietly([&] { parts_.notice(text.toStdString()); }, "planned blocks: notice");
            return "start";
        }
        reason = "failed";
    }
    log::infof("planned blocks due %d min ago: asked first (%s)", call.late_minutes,
               reason.empty() ? std::string("not running") : reason);
    if (parts_.ask) quietly([&] { parts_.ask(call.day, call.at, reason, blocks); }, "planned blocks: question");
    quietly(parts_.refresh_card, "planned blocks: Today card");
    quietly(parts_.refresh_calendar, "planned blocks: calendar");
    return "ask";
}

}  // namespace orvane::gui::today
