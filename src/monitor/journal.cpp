#include "monitor/journal.h"

#include <QDateTime>
#include <set>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/settings.h"
#include "core/text.h"
#include "monitor/presence.h"

namespace orvane {

void ContextJournal::add(const std::string& note) {
    try {
        const double t = now();
        std::string cut = cut_chars(note, NOTE_CHARS);
        std::lock_guard lock(mu_);
        entries_.emplace_back(t, std::move(cut));
        while (entries_.size() > MAX_ENTRIES) entries_.pop_front();
    } catch (...) {
        log_caught("journal: ContextJournal::add");
    }
}

void ContextJournal::note_activity(const std::string& app_in, const std::string& title_in) {
    const std::string app = trim(app_in);
    if (app.empty()) return;
    const std::string title = trim(title_in);
    const std::string key = app + "|" + cut_chars(title, 60);
    {
        std::lock_guard lock(mu_);
        if (key == last_key_) return;
        last_key_ = key;
    }
    std::string note = "switched to " + app;
    if (!title.empty()) note += " - " + cut_chars(title, 80);
    add(note);
}

std::vector<std::string> ContextJournal::context_thread(int minutes, int limit) const {
    try {
        const std::vector<Entry> copy = entries();
        const double since = now() - minutes * 60.0;
        std::vector<std::string> lines;
        for (const auto& [t, note] : copy)
            if (t >= since)
                lines.push_back("[" + local_from_epoch(t).toString(QStringLiteral("HH:mm")).toStdString() + "] " +
                                note);
        if (limit >= 0 && lines.size() > static_cast<std::size_t>(limit))
            lines.erase(lines.begin(), lines.end() - limit);
        return lines;
    } catch (...) {
        log_caught("journal: ContextJournal::context_thread");
        return {};
    }
}

std::vector<ContextJournal::Entry> ContextJournal::entries() const {
    std::lock_guard lock(mu_);
    return {entries_.begin(), entries_.end()};
}

std::optional<ChurnDetector::Churn> ChurnDetector::note_switch(double now, const std::string& app,
                                                               const ConfigManager& config,
                                                               const std::function<bool()>& on_break) {
    try {
        switches_.emplace_back(now, app);
        while (switches_.size() > KEEP_SWITCHES) switches_.pop_front();
        return check(now, config, on_break);
    } catch (...) {
        log_caught("journal: ChurnDetector::note_switch");
        return std::nullopt;
    }
}

std::optional<ChurnDetector::Churn> ChurnDetector::check(double now, const ConfigManager& config,
                                                         const std::function<bool()>& on_break) {
    if (!settings::churn_detection_enabled.get(config)) return std::nullopt;
    if (now - last_signalled_ < COOLDOWN_SEC) return std::nullopt;
    try {
        if (on_break && on_break()) return std::nullopt;
    } catch (...) {
        log_caught("journal: ChurnDetector::check (on_break)");
    }
    while (!switches_.empty() && switches_.front().first < now - WINDOW_SEC) switches_.pop_front();
    std::set<std::string> distinct;
    for (const auto& [t, a] : switches_)
        if (!a.empty()) distinct.insert(a);
    if (distinct.size() < DISTINCT_APPS) return std::nullopt;
    try {
        if (!nudge_cooldown::can_fire(settings::min_seconds_between_nudges.get(config))) return std::nullopt;
    } catch (...) {
        log_caught("journal: ChurnDetector::check (nudge_cooldown::can_fire)");
    }
    last_signalled_ = now;
    switches_.clear();
    const Churn churn{static_cast<int>(distinct.size()), static_cast<int>(WINDOW_SEC / 60)};
    log::infof("churn detected: %d distinct apps in %d min", churn.distinct_apps, churn.window_minutes);
    return churn;
}

}  // namespace orvane
