#include "gui/developer/dev_probes/sync_probes.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPushButton>
#include <algorithm>
#include <set>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "data/mission_store.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/developer/dev_probes/text_helpers.h"
#include "sync/adapters.h"
#include "sync/consent.h"

namespace orvane::gui::dev_probes {

namespace {

double state_number(const ConfigManager* config, const char* key) {
    if (!config) return 0.0;
    try {
        const json v = config->get({"state", key});
        return v.is_number() ? v.get<double>() : 0.0;
    } catch (const std::exception&) {
        return 0.0;
    }
}

QString number_text(double v) {
    // As the stored value reads: whole numbers keep one decimal.
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s += QLatin1Char('0');
    return s;
}

QString local_time(double at) {
    if (at <= 0) return QStringLiteral("never");
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(at * 1000))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::size_t payload_bytes(const json& envelope) {
    const json& p = envelope.contains("payload") ? envelope["payload"] : json();
    return p.dump(-1, ' ', false, json::error_handler_t::replace).size();
}

QString kb(std::size_t bytes) { return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 1); }

}  // namespace

QString sync_cycle_report(double took, const json& r, double cursor, double last_push) {
    QStringList l;
    l << QStringLiteral("took %1s").arg(took, 0, 'f', 1) << QString();
    auto truthy = [&r](const char* k) { return r.contains(k) && r[k].is_boolean() && r[k].get<bool>(); };
    auto count = [&r](const char* k) { return r.contains(k) && r[k].is_number() ? r[k].get<long long>() : 0LL; };
    const std::string error = r.contains("error") && r["error"].is_string() ? r["error"].get<std::string>() : "";
    if (truthy("ok")) {
        const json skipped = r.contains("skipped") && r["skipped"].is_array() ? r["skipped"] : json::array();
        l << QStringLiteral("  applied in   %1").arg(count("pulled"))
          << QStringLiteral("  pushed out   %1").arg(count("pushed"))
          << QStringLiteral("  pull pages   %1").arg(count("pages"))
          << QStringLiteral("  skipped      %1").arg(static_cast<qulonglong>(skipped.size()));
        int shown = 0;
        for (const auto& s : skipped) {
            if (shown++ >= SYNC_SKIPPED_SHOWN) break;
            const std::string id = s.is_object() ? s.value("id", std::string()) : std::string();
            const std::string why = s.is_object() ? s.value("reason", std::string()) : std::string();
            l << QStringLiteral("      ") + q(id.substr(0, 8)) + QStringLiteral("  ") +
                     (why.empty() ? QStringLiteral("?") : q(why));
        }
    } else if (truthy("signed_out")) {
        l << QStringLiteral("  FAILED: signed out (HTTP 401 or no saved session).  Sign in again.");
    } else if (truthy("rate_limited")) {
        l << QStringLiteral("  FAILED: rate limited (HTTP 429).  Retry after %1s.").arg(count("retry_after"));
    } else if (truthy("unavailable")) {
        l << QStringLiteral("  FAILED: server unavailable or offline (%1).")
                 .arg(error.empty() ? QStringLiteral("no detail") : q(error));
    } else {
        l << QStringLiteral("  FAILED: ") + (error.empty() ? QStringLiteral("unknown error") : q(error));
    }
    l << QString() << QStringLiteral("  cursor       ") + number_text(cursor)
      << QStringLiteral("  last push    ") + number_text(last_push);
    return l.join(QLatin1Char('\n'));
}

SyncProbes::SyncProbes(controls::UiPorts& ui, SyncSources sources, DevOutlets outlets, QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(sources)), out_(std::move(outlets)) {
    wiring::note("DevOutlets", out_);
    wiring::note("SyncSources", s_);
}

bool SyncProbes::switched_on() const {
    if (!s_.config) return false;
    try {
        const json v = s_.config->get({"settings", "sync_enabled"});
        return v.is_boolean() && v.get<bool>();
    } catch (const std::exception&) {
        return false;
    }
}

bool SyncProbes::ready() const {
    try {
        if (s_.ready) return s_.ready();
        return switched_on() && sync::has_consent(*s_.config);
    } catch (const std::exception&) {
        return false;
    }
}

void SyncProbes::refresh() const {
    try {
        if (s_.refresh_labels) s_.refresh_labels();
    } catch (const std::exception&) {
    }
}

void SyncProbes::sync_now() {
    const QString title = QStringLiteral("Sync");
    if (!switched_on()) {
        out_.say_result(
            title,
            QStringLiteral("Sync is off, so nothing ran.\n\nTurn it on in Settings, About and advanced, Sync "
                           "across devices first.  The toggle gates every path that talks to the server, "
                           "including this button."),
            true);
        return;
    }
    if (!ready()) {
        out_.say_result(title,
                        QStringLiteral("Sync is on but there's no consent on record, so nothing ran.\n\nConsent gates "
                                       "every upload path, this button included.  Switch the Settings toggle off and "
                                       "on again to walk through the consent sheet."),
                        true);
        return;
    }
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    try {
        if (s_.clear_backoff) s_.clear_backoff();
    } catch (const std::exception&) {
    }
    bool ran = false;
    try {
        ConfigManager* config = s_.config;
        DevOutlets out = out_;
        ran = s_.start_cycle && s_.start_cycle("dev", [started, config, out](const json& result) {
            const double took = static_cast<double>(started->elapsed()) / 1000.0;
            const bool ok = result.contains("ok") && result["ok"].is_boolean() && result["ok"].get<bool>();
            out.say_result(QStringLiteral("Sync"),
                           sync_cycle_report(took, result, state_number(config, "sync_cursor"),
                                             state_number(config, "sync_last_push")),
                           !ok);
        });
    } catch (const std::exception&) {
        ran = false;
    }
    if (!ran) {
        out_.say_result(title, QStringLiteral("A sync cycle is already running.  Try again in a moment."), true);
        return;
    }
    out_.say_toast(QStringLiteral("Syncing..."));
}

void SyncProbes::consent() {
    const QString title = QStringLiteral("Sync consent");
    const QString summary = s_.config ? q(sync::consent_summary(*s_.config)) : QString();
    using Role = controls::MessageDialog::Role;
    controls::MessageDialog box(nullptr, title, summary);
    QPushButton* off = box.add_button(QStringLiteral("Reset, switch sync off"), Role::Destructive);
    QPushButton* on = box.add_button(QStringLiteral("Reset, leave sync on"), Role::Destructive);
    QPushButton* close = box.add_button(QStringLiteral("Close"), Role::Reject);
    box.set_default_button(close);
    ui_.run_dialog(box);
    const int answer = box.clicked_button() == off ? 1 : box.clicked_button() == on ? 2 : 0;
    if (answer == 0 || !s_.config) return;
    sync::clear_consent(*s_.config);
    try {
        if (s_.forget_asked) s_.forget_asked();
    } catch (const std::exception&) {
    }
    if (answer == 2) {
        refresh();
        out_.say_result(
            title, QStringLiteral("Consent forgotten, sync left ON.\n\nThis is the pre-gate shape: the toggle says yes "
                                  "and nobody ever agreed.  Nothing will upload, and the first-time consent sheet "
                                  "appears by itself on the next cycle (or immediately via Sync now)."));
        return;
    }
    try {
        s_.config->set({"settings", "sync_enabled"}, false);
    } catch (const std::exception&) {
    }
    try {
        if (s_.uncheck_switch) s_.uncheck_switch();
    } catch (const std::exception&) {
    }
    try {
        if (s_.set_state_off) s_.set_state_off();
    } catch (const std::exception&) {
    }
    refresh();
    out_.say_result(title, QStringLiteral("Consent forgotten and sync switched off.\n\nTurning the Settings, About and "
                                          "advanced, Sync across devices toggle back on will show the consent sheet "
                                          "again."));
}

void SyncProbes::rescope() {
    const QString title = QStringLiteral("Sync scope");
    if (!switched_on()) {
        out_.say_result(title,
                        QStringLiteral("Sync is off, so there is nothing to re-ask about.\n\nTurn on Settings, About "
                                       "and advanced, Sync across devices first."),
                        true);
        return;
    }
    if (!sync::has_consent(*s_.config)) {
        out_.say_result(title,
                        QStringLiteral("There's no consent on record, so the FIRST-TIME sheet is the one that applies, "
                                       "not the re-consent one.\n\nSwitch the sync toggle off and on again to see it."),
                        true);
        return;
    }
    const sync::ConsentRecord rec = sync::consent_record(*s_.config);
    // Same time, same version (this build's when none was kept), the narrow kinds.
    const std::optional<std::string> version =
        rec.version.empty() ? std::nullopt : std::optional<std::string>(rec.version);
    sync::record_consent(*s_.config, version, rec.at, sync::legacy_scope());
    bool yes = false;
    try {
        if (s_.forget_asked) s_.forget_asked();
        yes = s_.ask_wider_scope && s_.ask_wider_scope();
    } catch (const std::exception&) {
        yes = false;
    }
    refresh();
    const QString summary = q(sync::consent_summary(*s_.config));
    out_.say_result(title, (yes ? QStringLiteral("Accepted.  The full scope is on record and both sync cursors were "
                                                 "rewound, so the next few cycles reconcile everything.")
                                : QStringLiteral("Declined.  The narrow scope is still what's recorded, and sync keeps "
                                                 "running on it.  Nothing outside brain dump and notes will be "
                                                 "uploaded.")) +
                               QStringLiteral("\n\n") + summary);
}

void SyncProbes::inventory() {
    const QString title = QStringLiteral("Sync inventory");
    std::vector<std::shared_ptr<sync::SyncAdapter>> adapters;
    try {
        if (!s_.adapters) throw std::runtime_error("the sync stores are not wired in this session");
        adapters = s_.adapters();
    } catch (const std::exception& e) {
        out_.say_result(title, QStringLiteral("Could not build the adapters: %1").arg(q(e.what())), true);
        return;
    }
    const double mark = state_number(s_.config, "sync_last_push");
    std::vector<std::string> allowed;
    try {
        allowed = s_.allowed_kinds ? s_.allowed_kinds()
                                   : (s_.config ? sync::consented_kinds(*s_.config) : std::vector<std::string>());
    } catch (const std::exception&) {
        allowed.clear();
    }
    const std::set<std::string> in_scope(allowed.begin(), allowed.end());
    std::sort(adapters.begin(), adapters.end(), [](const auto& a, const auto& b) { return a->kind() < b->kind(); });
    const QString rule(46, QLatin1Char('-'));
    QStringList l;
    l << QStringLiteral("kind             live  new  del   biggest") << rule;
    long long live_sum = 0, new_sum = 0, del_sum = 0;
    std::size_t biggest_all = 0;
    bool outside = false;
    for (const auto& a : adapters) {
        const QString kind = q(a->kind()).leftJustified(16, QLatin1Char(' '));
        std::vector<json> live, dead;
        try {
            live = a->list_envelopes(0.0);
            dead = a->tombstone_envelopes(0.0);
        } catch (const std::exception& e) {
            l << kind + QStringLiteral(" unreadable (%1)").arg(q(e.what()));
            continue;
        }
        long long fresh = 0;
        std::size_t biggest = 0;
        for (const auto& env : live) {
            const double at =
                env.contains("updated_at") && env["updated_at"].is_number() ? env["updated_at"].get<double>() : 0;
            if (at > mark) ++fresh;
            try {
                biggest = std::max(biggest, payload_bytes(env));
            } catch (const std::exception&) {
            }
        }
        QString row = kind + QStringLiteral("%1%2%3   %4 KB")
                                 .arg(static_cast<qulonglong>(live.size()), 5)
                                 .arg(fresh, 5)
                                 .arg(static_cast<qulonglong>(dead.size()), 5)
                                 .arg(kb(biggest));
        if (!in_scope.count(a->kind())) {
            row += QStringLiteral("   NOT CONSENTED");
            outside = true;
        } else {
            live_sum += static_cast<long long>(live.size());
            new_sum += fresh;
            del_sum += static_cast<long long>(dead.size());
            biggest_all = std::max(biggest_all, biggest);
        }
        l << row;
    }
    std::vector<std::string> sorted(allowed);
    std::sort(sorted.begin(), sorted.end());
    QStringList kinds;
    for (const auto& k : sorted) kinds << q(k);
    l << rule
      << QStringLiteral("TOTAL (in scope)") + QStringLiteral("%1%2%3").arg(live_sum, 5).arg(new_sum, 5).arg(del_sum, 5)
      << QString() << QStringLiteral("biggest single payload: %1 KB of the server's 64 KB ceiling").arg(kb(biggest_all))
      << QStringLiteral("push high-water mark:   %1").arg(mark, 0, 'f', 0)
      << QStringLiteral("consented kinds:        ") + (kinds.isEmpty() ? QStringLiteral("(none)") : kinds.join(", "));
    try {
        if (s_.placeholder_days)
            if (auto n = s_.placeholder_days())
                l << QStringLiteral(
                         "days held as placeholders: %1 (only tasks on them: the tasks travel, the empty day "
                         "never does)")
                         .arg(*n);
    } catch (const std::exception&) {
    }
    try {
        if (s_.field_time_days)
            if (auto n = s_.field_time_days())
                l << QStringLiteral(
                         "days carrying field times: %1 of %2 (the rest were last written before 0.5.0, or "
                         "are placeholders)")
                         .arg(n->first)
                         .arg(n->second);
    } catch (const std::exception&) {
    }
    if (outside)
        l << QString()
          << QStringLiteral(
                 "Rows marked NOT CONSENTED stay on this machine.  They are wired for sync but the recorded "
                 "consent does not cover them, so nothing in them is pushed, pulled or counted above.");
    l << QString()
      << QStringLiteral(
             "'new' is what a cycle would send right now.  Nothing was sent by this button, and nothing here "
             "is content.");
    out_.say_result(title, l.join(QLatin1Char('\n')));
}

void SyncProbes::day_field_times() {
    const QString title = QStringLiteral("Day field times");
    std::optional<json> day;
    try {
        day = s_.today_day ? s_.today_day() : std::nullopt;
    } catch (const std::exception&) {
        day.reset();
    }
    if (!day || !day->is_object()) {
        out_.say_result(title, QStringLiteral("Today has no day record yet."));
        return;
    }
    const double stamp =
        day->contains("updated_at") && (*day)["updated_at"].is_number() ? (*day)["updated_at"].get<double>() : 0;
    QStringList l;
    l << QStringLiteral("day's own stamp: ") + local_time(stamp) +
             (stamp <= 0 ? QStringLiteral("  (a placeholder: only tasks on it, never sent)") : QString())
      << QString();
    const json times =
        day->contains("field_times") && (*day)["field_times"].is_object() ? (*day)["field_times"] : json();
    if (times.is_null()) {
        l << QStringLiteral(
            "No field times: this day was last written before 0.5.0 (or never).  Every part of it reads "
            "as written at the day's stamp until the next edit.");
    } else {
        l << QStringLiteral("field                      written              replaced");
        for (std::string_view f : MERGE_FIELDS) {
            double written = 0, replaced = 0;
            const std::string key(f);
            if (times.contains(key) && times[key].is_array() && times[key].size() >= 2) {
                if (times[key][0].is_number()) written = times[key][0].get<double>();
                if (times[key][1].is_number()) replaced = times[key][1].get<double>();
            }
            l << q(key).leftJustified(26, QLatin1Char(' ')) + QLatin1Char(' ') +
                     local_time(written).leftJustified(20, QLatin1Char(' ')) + QLatin1Char(' ') + local_time(replaced);
        }
        l << QString()
          << QStringLiteral(
                 "'replaced' is the time of the value this one was written over (or won a merge against).  A "
                 "field never written here or elsewhere reads 'never'.");
    }
    out_.say_result(title, l.join(QLatin1Char('\n')));
}

void SyncProbes::cycle_tab_sync_lines() {
    std::vector<std::function<void(const sync_status_line::SyncLineStatus&)>> lines;
    try {
        if (s_.tab_lines) lines = s_.tab_lines();
    } catch (const std::exception&) {
        lines.clear();
    }
    if (lines.empty()) {
        out_.say_result(QStringLiteral("Tab sync line"),
                        QStringLiteral("Neither the Notes tab nor the Brain Dump tab built its sync line, so there is "
                                       "nothing to cycle."),
                        true);
        return;
    }
    struct Step {
        const char* name;
        bool enabled, consented, session;
        double ago;  // seconds before now of the last good cycle; 0: never
        bool syncing;
    };
    static const Step steps[] = {{"off", false, false, true, 0, false},
                                 {"on, waiting on consent", true, false, true, 0, false},
                                 {"paused, signed out", true, true, false, 3600, false},
                                 {"ready, never synced", true, true, true, 0, false},
                                 {"ready, synced 3 min ago", true, true, true, 180, false},
                                 {"syncing", true, true, true, 180, true}};
    constexpr int kSteps = 6;
    const int index = tab_step_ % kSteps;
    const Step& st = steps[index];
    const double t = orvane::now();
    sync_status_line::SyncLineFacts facts;
    facts.sync_enabled = st.enabled;
    facts.consented = st.consented;
    facts.session_present = st.session;
    facts.last_sync_ts = st.ago > 0 ? t - st.ago : 0.0;
    facts.now = t;
    facts.syncing = st.syncing;
    const sync_status_line::SyncLineStatus status = sync_status_line::resolve_sync_line(facts);
    int shown = 0;
    for (const auto& apply : lines) {
        try {
            apply(status);
            ++shown;
        } catch (const std::exception& e) {
            log::infof("dev: tab sync line apply failed: %s", e.what());
        }
    }
    tab_step_ = index + 1;
    out_.say_toast(QStringLiteral("Tab sync line %1/%2: %3  ->  \"%4\" [%5] on %6 tab(s).  Open Notes or Brain Dump to "
                                  "see it.")
                       .arg(index + 1)
                       .arg(kSteps)
                       .arg(QString::fromLatin1(st.name), status.text, status.action)
                       .arg(shown));
}

}  // namespace orvane::gui::dev_probes
