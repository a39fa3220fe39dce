#include "monitor/hosts_reconcile.h"

#include <QString>
#include <algorithm>
#include <exception>
#include <set>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/text.h"
#include "core/settings.h"
#include "monitor/block_categories.h"
#include "monitor/block_modes.h"
#include "monitor/block_windows.h"
#include "monitor/enforcer.h"
#include "monitor/hosts_file.h"
#include "monitor/rule_conflicts.h"
#include "monitor/rules.h"

namespace orvane {

std::string HostsReconciler::normalise_domain(std::string_view entry) {
    QString s = QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())).trimmed().toLower();
    if (s.startsWith(QLatin1String("www."))) s = s.mid(4);
    return s.toStdString();
}

std::vector<std::string> HostsReconciler::wanted_domains(const ConfigManager& config, std::optional<QDateTime> when) {
    const QDateTime now = when ? *when : local_now();
    std::vector<std::string> out;
    std::set<std::string> seen;
    const auto add = [&](std::string d) {
        // In the form the enforcer writes and reads back, so a domain it has
        // blocked is found again ("www.www.a.com" is written as "a.com" and
        // would otherwise be blocked and unblocked on alternate runs).
        // A name that is no host name never reaches the file.
        auto written = hosts::sanitize_domain(d);
        if (!written) return;
        d = std::move(*written);
        if (!rule_conflicts::never_blocked(config, d, false) && seen.insert(d).second) out.push_back(d);
    };
    const json windows = settings::websites_block_windows.get(config);
    // The base list plus the sites of the schedules in force.
    for (const auto& entry : rules::Scheduler(config).get_active_rules(now).websites_blocked) {
        const std::string d = normalise_domain(entry);
        if (d.empty() || d.find('/') != std::string::npos) continue;  // parts of sites go through the browser
        json win;
        if (windows.is_object()) {
            for (const std::string& k : {d, QString::fromStdString(trim(entry)).toLower().toStdString()}) {
                auto it = windows.find(k);
                if (it != windows.end() && truthy(*it)) {
                    win = *it;
                    break;
                }
            }
        }
        const bool switched_on = win.is_object() && truthy(win.value("enabled", json()));
        if (switched_on && !block_windows::window_is_open(win, now)) continue;
        add(d);
    }
    for (const auto& site : block_categories::sites_for(rules::active_blocked_categories(config, now))) {
        const std::string d = normalise_domain(site);
        if (!d.empty()) add(d);
    }
    return out;
}

std::mutex& HostsReconciler::run_lock() {
    static std::mutex mu;
    return mu;
}

HostsReconciler::Outcome HostsReconciler::reconcile(const ConfigManager& config, Enforcer& enforcer,
                                                    std::optional<QDateTime> now) {
    std::lock_guard lock(run_lock());
    Outcome out;
    try {
        out.wanted = wanted_domains(config, now);
        if (!block_modes::cuts_sites_off(config)) out.wanted.clear();
        if (!out.wanted.empty() && enforcer.is_managed_machine().value_or(false)) out.wanted.clear();

        const Enforcer::HostsState current = enforcer.blocked_domains();
        if (out.wanted.empty() && current.blocked.empty() && current.partial.empty()) return out;

        std::vector<std::string> block, unblock;
        for (const auto& d : out.wanted)
            if (!current.blocked.count(d)) block.push_back(d);
        const std::set<std::string> wanted(out.wanted.begin(), out.wanted.end());
        std::set<std::string> ours = current.blocked;
        ours.insert(current.partial.begin(), current.partial.end());
        for (const auto& d : ours)
            if (!wanted.count(d)) unblock.push_back(d);
        // One edit of the hosts file for every change, not one per site.
        if (!block.empty() || !unblock.empty()) {
            Enforcer::WebsiteChanges done = enforcer.change_websites(block, unblock);
            out.blocked = std::move(done.blocked);
            out.unblocked = std::move(done.unblocked);
        }

        // Counts only: host names stay out of the log.
        if (!out.blocked.empty()) log::infof("reconcile -> blocking %s", std::to_string(out.blocked.size()) + " domain(s)");
        if (!out.unblocked.empty())
            log::infof("reconcile -> unblocking %s", std::to_string(out.unblocked.size()) + " domain(s)");
    } catch (const std::exception& e) {
        out.failed = true;
        log::warningf("blocked-sites reconcile failed: %s", e.what());
    } catch (...) {
        out.failed = true;
        log::warningf("blocked-sites reconcile failed: %s", caught_kind());
    }
    return out;
}

}  // namespace orvane
