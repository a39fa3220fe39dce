#include "gui/developer/dev_tools/timer_readouts.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/caught.h"
#include "data/cowork.h"
#include "data/timers.h"
#include "gui/developer/dev_tools/text_helpers.h"

namespace orvane::gui::dev_tools {

namespace {

QString fixed3(double v) { return QString::number(v, 'f', 3); }
QString signed3(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+.3f", v);
    return QString::fromLatin1(buf);
}
QString yes_no(bool on) { return on ? QStringLiteral("yes") : QStringLiteral("no"); }
QString padded(const std::string& s, int width) { return q(s).leftJustified(width, QLatin1Char(' ')); }

long long whole(const json& body, const char* key) {
    if (!body.is_object()) return 0;
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number()) return 0;
    const double v = it->get<double>();
    return std::isfinite(v) ? static_cast<long long>(std::llround(v)) : 0;
}

// "  (<s>s ago)" for an instant less than ten minutes back, else nothing.
QString ago(double at, double now) {
    if (at <= 0) return {};
    const double back = now - at;
    if (back >= 600.0) return {};
    return QStringLiteral("  (%1s ago)").arg(std::max(0LL, static_cast<long long>(std::llround(back))));
}

}  // namespace

QString instant_text(double epoch, bool with_date) {
    if (!(epoch > 0) || !std::isfinite(epoch)) return QStringLiteral("-");
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(epoch * 1000.0)));
    return at.toLocalTime().toString(with_date ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss"));
}

QString in_text(double seconds) {
    const long long s = std::isfinite(seconds) ? std::max(0LL, static_cast<long long>(std::llround(seconds))) : 0;
    return QStringLiteral("in %1m %2s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QStringList clock_lines(const orvane::sync::server_clock::State& c) {
    QStringList lines{QString(), QStringLiteral("THE CLOCK (timers only)")};
    if (!c.measured_yet) {
        lines << QStringLiteral("  offset          none measured yet, so timers use this computer's clock")
              << QStringLiteral("  (a pull or a wait answer carries the server's own time; an older backend")
              << QStringLiteral("   sends none, and then this stays at zero forever, which is last week's app.)");
        return lines;
    }
    lines << QStringLiteral("  offset          %1s  (the server is %2s %3 this computer)")
                 .arg(signed3(c.offset), fixed3(std::fabs(c.offset)),
                      c.offset > 0 ? QStringLiteral("ahead of") : QStringLiteral("behind"))
          << QStringLiteral("  from            %1 sample(s), the median of the last few").arg(c.samples)
          << QStringLiteral("  measured        %1  (thrown away %2: too slow a round trip to mean anything)")
                 .arg(c.measured)
                 .arg(c.ignored)
          << QStringLiteral("  last round trip %1s, suggesting %2s").arg(fixed3(c.last_rtt), signed3(c.last_sample));
    return lines;
}

QString timer_state_text(TimerStore& store, CoworkStore* cowork, double now,
                         const orvane::sync::server_clock::State& clock) {
    QStringList lines;
    std::optional<Timer> running;
    try {
        running = store.active(now);
    } catch (const std::exception& e) {
        lines << QStringLiteral("active() raised ") + QString::fromUtf8(e.what());
        running.reset();
    } catch (...) {
        lines << QStringLiteral("active() raised ") + q(caught_kind());
        running.reset();
    }
    if (!running) {
        lines << QStringLiteral("Nothing is running.");
    } else {
        const Timer& t = *running;
        const double shown = t.countdown() ? t.remaining(now) : t.elapsed(now);
        lines << QStringLiteral("RUNNING NOW") << QStringLiteral("  id            ") + q(t.id.substr(0, 8))
              << QStringLiteral("  preset        ") + q(t.preset) << QStringLiteral("  mode          ") + q(t.mode)
              << QStringLiteral("  label         ") + (t.label.empty() ? QStringLiteral("(none)") : q(t.label))
              << QStringLiteral("  length        %1s").arg(t.length_sec)
              << QStringLiteral("  started at    ") + instant_text(t.started_at, true)
              << QStringLiteral("  paused        %1  (banked %2s)").arg(yes_no(t.paused()), fixed3(t.paused_total_sec))
              << QStringLiteral("  started on    ") + q(t.device)
              << QStringLiteral("  pill shows    ") + q(format_clock(shown));
    }

    if (cowork) {
        lines << QString();
        std::optional<CoworkSession> session;
        try {
            session = cowork->active();
        } catch (...) {
            log_caught("dev timer state: co-work");
            session.reset();
        }
        if (!session) lines << QStringLiteral("No co-work session is running.");
        else
            lines << QStringLiteral("A co-work session IS running and its timer is ") +
                         (running && running->preset == "cowork"
                              ? QStringLiteral("mirrored.")
                              : QStringLiteral("NOT mirrored, which is a bug unless it just ran out."));
    }

    std::vector<Timer> ended;
    try {
        ended = store.recent_ended(6);
    } catch (...) {
        log_caught("dev timer state: recent");
        ended.clear();
    }
    lines << QString() << QStringLiteral("LAST %1 ENDED").arg(ended.size());
    for (const Timer& t : ended)
        lines << QStringLiteral("  %1 %2 ended %3  ran %4  (%5)")
                     .arg(padded(t.preset, 9), padded(t.outcome, 9), instant_text(t.ended_at, true),
                          q(format_clock(t.final_elapsed(now))), q(t.device));

    try {
        const std::size_t held = store.all().size();
        const std::size_t markers = store.tombstones().size();
        lines << QString() << QStringLiteral("%1 timers held, %2 delete markers.").arg(held).arg(markers);
    } catch (...) {
        log_caught("dev timer state: counts");
    }
    lines << clock_lines(clock);
    return lines.join(QLatin1Char('\n'));
}

QString cadence_text(const CadenceReading& r) {
    const bool hot = r.now < r.hot_until;
    QString reason;
    if (!r.budget_left) reason = QStringLiteral("today's share of the account's calls is spent");
    else if (hot) reason = QStringLiteral("a timer changed in the last 10 minutes");
    else if (r.timer_running) reason = QStringLiteral("a timer is running, nothing new lately");
    else reason = QStringLiteral("no timer is running");
    const auto seconds = [](int ms) { return QStringLiteral("%1s").arg(ms / 1000); };

    QStringList lines{QStringLiteral("CADENCE")};
    lines << QStringLiteral("  rule says      ") +
                 (r.interval_ms <= 0 ? QStringLiteral("off") : seconds(r.interval_ms)) + QStringLiteral("  (") +
                 reason + QLatin1Char(')');
    lines << QStringLiteral("  timer set to   ") +
                 (r.hot_interval_ms <= 0 ? QStringLiteral("stopped") : seconds(r.hot_interval_ms));
    lines << QStringLiteral("  minute tick    %1s, always").arg(60000 / 1000);
    if (hot)
        lines << QStringLiteral("  hot until      %1  (%2)")
                     .arg(instant_text(r.hot_until, false), in_text(r.hot_until - r.now));
    else lines << QStringLiteral("  hot window     closed");

    lines << QString() << QStringLiteral("GATES");
    lines << (r.ready ? QStringLiteral("  sync ready     yes")
                      : QStringLiteral("  sync ready     no  (nothing brisk happens with sync off or unconsented)"));
    if (r.next_allowed_at > r.now)
        lines << QStringLiteral("  backing off    until %1  (%2)")
                     .arg(instant_text(r.next_allowed_at, false), in_text(r.next_allowed_at - r.now));
    else lines << QStringLiteral("  backing off    no");
    lines << QStringLiteral("  in flight      ") + yes_no(r.in_flight);
    lines << QStringLiteral("  queued next    ") + (r.followup.empty() ? QStringLiteral("nothing") : q(r.followup));

    lines << QString() << QStringLiteral("TODAY'S SHARE (UTC day, the one the server counts)")
          << QStringLiteral("  extra cycles   %1 of 4000").arg(r.spent)
          << QStringLiteral("  one cycle is one pull, plus one push when this machine has something to send.")
          << QStringLiteral("  The account allows 10,000 calls a day and the phone spends from the same pot.");

    lines << QString() << QStringLiteral("LAST %1 CYCLES (newest last)").arg(r.cycles.size());
    if (r.cycles.empty()) lines << QStringLiteral("  none yet this run.");
    for (const auto& [reason_of, at] : r.cycles)
        lines << QStringLiteral("  %1  %2").arg(instant_text(at, false), q(reason_of));

    lines << QString()
          << QStringLiteral(
                 "Reasons: timer-local = something you did to a timer here, timer-hot = the brisk cadence, "
                 "timer = the minute tick, tab-open = you opened a tab that shows synced records, startup = "
                 "the cycle just after launch, manual = Sync now.");
    return lines.join(QLatin1Char('\n'));
}

QString wait_text(const WaitReading& r, const orvane::sync::server_clock::State& clock) {
    QStringList lines{
        QStringLiteral("THE HELD REQUEST"),
        QStringLiteral("  One GET /v1/sync/wait at a time, held by the server for up to 25 seconds"),
        QStringLiteral("  and answered the moment a record lands. Open for as long as sync is on and"),
        QStringLiteral("  consented, whether or not a timer is running: a timer STARTED on the phone is"),
        QStringLiteral("  the one thing this computer has not heard about yet. About 3,500 calls a day"),
        QStringLiteral("  out of 10,000. While it is open the 5 second polling is off; the 15 second"),
        QStringLiteral("  and minute cadences stay as the safety net."),
        QString(),
        QStringLiteral("THE RULE"),
    };
    lines << QStringLiteral("  should be open  %1  %2")
                 .arg(yes_no(r.wanted), r.ready ? QStringLiteral("(sync is on and consented)")
                                                : QStringLiteral("(sync is off or unconsented)"));
    QStringList kinds;
    for (const std::string& k : r.kinds) kinds << q(k);
    lines << QStringLiteral("  asking for      ") +
                 (kinds.isEmpty() ? QStringLiteral("nothing yet") : kinds.join(QStringLiteral(", ")));
    lines << clock_lines(clock);

    lines << QString() << QStringLiteral("THE CHANNEL");
    if (!r.channel) {
        lines << QStringLiteral("  never started this run.  It is made as the sync cadence is set up, so")
              << QStringLiteral("  this means sync has been off for the whole session.");
        return lines.join(QLatin1Char('\n'));
    }
    const gui::sync::WaitChannelState& c = *r.channel;
    lines << QStringLiteral("  thread          ") + (c.running ? QStringLiteral("running") : QStringLiteral("stopped"));
    lines << (c.open ? QStringLiteral("  holding one     yes  since ") + instant_text(c.open_since, false)
                     : QStringLiteral("  holding one     no"));
    if (!c.disabled.empty())
        lines << QStringLiteral("  switched off    ") + q(c.disabled)
              << QStringLiteral("  (for this session.  The polling cadence carries on as if none of this")
              << QStringLiteral("   were here, which is what makes it safe on a backend without the route.)");
    else lines << QStringLiteral("  switched off    no");
    if (c.backoff_until > r.now)
        lines << QStringLiteral("  backing off     until %1  (step %2s)")
                     .arg(instant_text(c.backoff_until, false), QString::number(c.backoff_s));
    else lines << QStringLiteral("  backing off     no");
    lines << QStringLiteral("  asking from     ") + fixed3(c.since) + QStringLiteral("  (the sync cursor)");

    const gui::sync::WaitChannelStats& s = c.stats;
    lines << QString() << QStringLiteral("SINCE LAUNCH") << QStringLiteral("  requests held   %1").arg(s.arms)
          << QStringLiteral("  answers         %1").arg(s.answers)
          << QStringLiteral("  with records    %1  (%2 record(s))").arg(s.answers - s.timeouts).arg(s.records)
          << QStringLiteral("  timed out       %1  (nothing happened in 25s, which is the normal case)").arg(s.timeouts)
          << QStringLiteral("  rate limited    %1").arg(s.rate_limited)
          << QStringLiteral("  unavailable     %1").arg(s.unavailable)
          << QStringLiteral("  failed          %1").arg(s.errors)
          << QStringLiteral("  last answer     ") + instant_text(s.last_answer_at, false) + ago(s.last_answer_at, r.now)
          << QStringLiteral("  last arm        ") + instant_text(s.last_arm_at, false) + ago(s.last_arm_at, r.now);

    lines << QString() << QStringLiteral("THE PHONE'S RING (bookings this machine made)");
    if (!r.ring) {
        lines << QStringLiteral("  nothing booked yet this run.");
    } else {
        const orvane::sync::PushStats& p = *r.ring;
        lines << QStringLiteral("  scheduled       %1").arg(p.scheduled)
              << QStringLiteral("  canceled        %1").arg(p.canceled)
              << QStringLiteral("  sent now        %1").arg(p.sent)
              << QStringLiteral("  unavailable     %1  (no such route on this backend; ignored on purpose)")
                     .arg(p.unavailable)
              << QStringLiteral("  failed          %1").arg(p.failed)
              << QStringLiteral("  dropped         %1").arg(p.dropped)
              << QStringLiteral("  queued          %1").arg(p.queued)
              << QStringLiteral("  last            %1 %2  %3")
                     .arg(p.last_op.empty() ? QStringLiteral("-") : q(p.last_op), q(p.last_result),
                          instant_text(p.last_at, false));
    }
    lines << (r.booked_at ? QStringLiteral("  booked now      yes, for ") + instant_text(*r.booked_at, false)
                          : QStringLiteral("  booked now      no"));
    lines << QStringLiteral("  The text of a notice is built from the PRESET and the length, never the")
          << QStringLiteral("  label, so a co-work intent never reaches the server.");
    return lines.join(QLatin1Char('\n'));
}

PushReport push_report(const QString& key, const QString& backend, const PushAnswer& a) {
    if (a.unavailable)
        return {QStringLiteral("This backend has no push routes yet (or push is not configured there).\n\nBackend: ") +
                    backend + QStringLiteral("\nSaid: ") + q(a.error) +
                    QStringLiteral("\n\nThe routes are on staging. Switch the backend above and try again."),
                true};
    if (a.failed) return {QStringLiteral("The call failed: ") + q(a.error), true};
    const json body = a.body.is_null() ? json::object() : a.body;
    const long long sent = whole(body, "sent"), failed = whole(body, "failed"), removed = whole(body, "removed");
    QStringList lines{QStringLiteral("Backend:  ") + backend,
                      QStringLiteral("Key:      ") + key,
                      QStringLiteral("Title:    \"Orvane\""),
                      QStringLiteral("Body:     \"This is the phone ring test. It works.\""),
                      QString(),
                      QStringLiteral("  accepted by a push service   %1").arg(sent),
                      QStringLiteral("  refused                      %1").arg(failed),
                      QStringLiteral("  subscriptions dropped        %1").arg(removed),
                      QString(),
                      QStringLiteral("\"Accepted\" is the push service taking the message, not a phone showing it:"),
                      QStringLiteral("delivery is the service's business and it does not report back.")};
    if (sent == 0 && failed == 0 && removed == 0)
        lines << QString() << QStringLiteral("Zero of everything means this account has no phone subscribed yet. Open")
              << QStringLiteral("the Timers page in the phone app, start a timer, and allow notifications;")
              << QStringLiteral("that is the moment a phone subscribes.");
    return {lines.join(QLatin1Char('\n')), false};
}

}  // namespace orvane::gui::dev_tools
