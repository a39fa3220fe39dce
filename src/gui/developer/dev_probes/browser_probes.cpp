#include "gui/developer/dev_probes/browser_probes.h"

#include <algorithm>
#include <cmath>

#include "agent/browser_character.h"
#include "agent/browser_clients.h"
#include "agent/browser_diagnostics.h"
#include "agent/browser_discovery.h"
#include "agent/browser_focus.h"
#include "agent/client_registry.h"
#include "agent/declared_activity.h"
#include "agent/pairing_desk.h"
#include "agent/scopes.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/developer/dev_probes/detail_box.h"
#include "gui/developer/dev_probes/text_helpers.h"

namespace orvane::gui::dev_probes {

namespace {

namespace focus = agent::browser_focus;
namespace discovery = agent::browser_discovery;

QString or_text(const std::string& s, const char* none) { return s.empty() ? QString::fromUtf8(none) : q(s); }
QString human(double seconds) { return q(agent::humanize_seconds(seconds)); }
QString yes_no(bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); }

QString gate(const char* label, bool yes, const QString& text) {
    return QStringLiteral("  ") + QString::fromLatin1(label).leftJustified(22, QLatin1Char(' ')) +
           (yes ? QStringLiteral("yes   ") : QStringLiteral("no    ")) + text;
}

std::string goal_of(const json& mission) {
    if (!mission.is_object()) return {};
    auto it = mission.find("main_goal");
    return it != mission.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}
long long num(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? static_cast<long long>(it->get<double>()) : 0;
}

}  // namespace

BrowserProbes::BrowserProbes(controls::UiPorts& ui, BrowserSources sources, DevOutlets outlets, BoxRunner box,
                             QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(sources)), out_(std::move(outlets)), box_(std::move(box)) {
    wiring::note("DevOutlets", out_);
    wiring::note("BrowserSources", s_);
}

bool BrowserProbes::box(const DetailBox& b) const {
    try {
        return box_ ? box_(b) : false;
    } catch (const std::exception&) {
        return false;
    }
}

void BrowserProbes::warn(const QString& title, const QString& text) const {
    DetailBox b{title, text};
    b.warning = true;
    box(b);
}

std::shared_ptr<agent::LocalClientRegistry> BrowserProbes::registry(QString* error) const {
    try {
        auto r = s_.registry ? s_.registry() : nullptr;
        if (!r && error) *error = QStringLiteral("agent access is not wired in this session");
        return r;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
    }
    return nullptr;
}

std::map<std::string, std::string> BrowserProbes::characters() const {
    try {
        auto reg = s_.registry ? s_.registry() : nullptr;
        if (reg) return reg->browser_characters();
    } catch (const std::exception& e) {
        log::warningf("dev: browser characters unreadable: %s", e.what());
    }
    return {};
}

agent::DeclaredActivityStore* BrowserProbes::store() const {
    try {
        return s_.declared_activity ? s_.declared_activity() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

json BrowserProbes::mission() const {
    try {
        return s_.mission ? s_.mission() : json();
    } catch (const std::exception&) {
        return json();  // a mission that cannot be read counts as none
    }
}

// ------------------------------------------------------------ the site

void BrowserProbes::show_browser_focus() {
    const auto chars = characters();
    const json m = mission();
    const BrowserFocus f = focus::read(s_.config, m, s_.profiles, focus::Where{store(), 0, &chars});
    DetailBox b;
    b.title = QStringLiteral("The site in the decision");
    QStringList lines;
    QString informative;
    if (!f.known) {
        b.text = QStringLiteral("The browser is not telling me anything right now.");
        informative = q(f.unknown_because) + QStringLiteral(
                                                 ". Everything below stands down when that is the case, which is what "
                                                 "every user without the extension gets: nothing changes for them.");
    } else {
        const QString said = f.verdict == "on_mission"
                                 ? QStringLiteral("on mission, so I hold my tongue and skip the screenshot")
                             : f.verdict == "off_mission" ? QStringLiteral("off mission, by your own lists")
                                                          : QStringLiteral("no rule either way, so nothing changes");
        b.text = q(f.hostname) + QStringLiteral(": ") + said;
        informative = q(f.detail);
        lines << QStringLiteral("hostname           ") + q(f.hostname)
              << QStringLiteral("verdict            ") + q(f.verdict) +
                     QStringLiteral("   (your lists only, and what the screenshot decision reads)")
              << QStringLiteral("browser is for     ") + or_text(f.character, "(not set)")
              << QStringLiteral("lean               ") + q(f.lean) +
                     QStringLiteral("   (what the nudge decision reads)")
              << QStringLiteral("matched your rule  ") + or_text(f.matched, "(none)")
              << QStringLiteral("today              ") + human(f.seconds_today)
              << QStringLiteral("idle discounted    ") + human(f.idle_discounted) << QString()
              << QStringLiteral("reason (safe anywhere, names no site)")
              << QStringLiteral("    ") + or_text(f.reason, "(none)")
              << QStringLiteral("detail (painted locally, names the site)")
              << QStringLiteral("    ") + or_text(f.detail, "(none)");
    }
    const std::string sentence = focus::compose_notice(f, goal_of(m), {}, {});
    lines << QString()
          << QStringLiteral("the sentence Orvane would queue, at %1 min:").arg(focus::notice_minutes(s_.config))
          << QStringLiteral("    ") + or_text(sentence, "(nothing to say)");
    const json discounts = focus::discount_summary();
    if (discounts.is_array() && !discounts.empty()) {
        lines << QString() << QStringLiteral("idle time taken off today (RAM only):");
        int n = 0;
        for (const auto& d : discounts) {
            if (n++ >= 12) break;
            lines << QStringLiteral("    %1  %2")
                         .arg(q(d.value("hostname", std::string())), human(d.value("seconds", 0.0)));
        }
    }
    b.informative = informative + QStringLiteral(
                                      "\n\nThat sentence is written here, on this machine, out of what Orvane already "
                                      "holds about the site and your day. No model wrote it and no model sees it, "
                                      "which is the only reason a nudge is allowed to name the site at all.");
    b.details = lines.join(QLatin1Char('\n'));
    b.action = QStringLiteral("Queue that sentence now");
    if (!box(b)) return;
    if (!s_.queue_sentence || sentence.empty()) {
        box(DetailBox{b.title, QStringLiteral("Nothing to queue: there is either no sentence or no browser nudge queue "
                                              "in this session.")});
        return;
    }
    try {
        const auto [id, hold] = s_.queue_sentence(sentence);
        box(DetailBox{b.title, QStringLiteral("Queued as %1.\n\n%2").arg(or_text(id, "?"), hold)});
    } catch (const std::exception& e) {
        warn(b.title, QString::fromUtf8(e.what()));
    }
}

void BrowserProbes::show_vision_trigger() {
    const auto chars = characters();
    const json m = mission();
    const focus::Where where{store(), 0, &chars};
    const BrowserFocus f = focus::read(s_.config, m, s_.profiles, where);
    const int limit = focus::notice_minutes(s_.config);
    // Reading only: the hourly throttle is never marked from here.
    const std::optional<BrowserFocus> due = focus::due_focus(s_.config, m, s_.profiles, where, false);
    QStringList l;
    l << QStringLiteral("what has to be true before a look is bought") << QString();
    l << gate("extension reporting", f.known, f.known ? QStringLiteral("a site is in front") : q(f.unknown_because));
    if (f.leans_off_mission)
        l << gate("treated as a watch", true,
                  f.by_character ? QStringLiteral("the browser is set up for ") + q(f.character)
                                 : QStringLiteral("matched ") + or_text(f.matched, "(a rule)"));
    else
        l << gate("treated as a watch", false,
                  QStringLiteral("no rule of yours and no character calls this one a distraction"));
    if (limit <= 0)
        l << gate("past your limit", false, QStringLiteral("the per site notice is switched off (0 minutes)"));
    else l << gate("past your limit", f.minutes() >= limit, QStringLiteral("%1 of %2 min").arg(f.minutes()).arg(limit));
    const bool throttled = f.known && f.leans_off_mission && limit > 0 && f.minutes() >= limit && !due;
    l << gate("not said this hour", !throttled,
              throttled ? QStringLiteral("already mentioned, so it waits the hour out") : QStringLiteral("clear"));
    l << QString() << QStringLiteral("checked at nudge time, not here: a browser is actually the window in front,")
      << QStringLiteral("and the desktop capsule did not just say the same thing about the same moment.") << QString()
      << QStringLiteral("what a look would cost right now") << QString();
    QStringList cost;
    try {
        if (s_.vision_cost) cost = s_.vision_cost();
    } catch (const std::exception&) {
        cost.clear();
    }
    if (!s_.vision_cost)
        l << QStringLiteral("  no AI engine in this session, so every notice goes out on the clock alone");
    else l << cost;
    const std::string goal = goal_of(m);
    const std::string plain = focus::compose_notice(f, goal, {}, {});
    const std::string looked = focus::compose_notice(f, goal, TRIGGER_SAMPLE, {});
    l << QString() << QStringLiteral("from the clock alone")
      << QStringLiteral("    ") + or_text(plain, "(nothing to say)")
      << QStringLiteral("after one look, with a stand in reading")
      << QStringLiteral("    ") + or_text(looked, "(nothing to say)") << QString()
      << QStringLiteral("the reading above is a stand in, not something I saw. A real one is taken only")
      << QStringLiteral("when a notice is actually due, and only of the screen at that moment.");
    DetailBox b;
    b.title = QStringLiteral("Would this moment buy a screenshot");
    b.text = f.known ? q(f.hostname) +
                           (due ? QStringLiteral(": a look is due") : QStringLiteral(": no look is due right now"))
                     : QStringLiteral("Nothing to look at: the browser is not telling me anything.");
    b.informative = QStringLiteral(
        "Time on a site you asked me to watch is cheap and reliable, so it is what decides when to spend a "
        "screenshot. The site is what triggers the look. It is never part of what I ask: the model gets the same app, "
        "window and screen it has always got, and the hostname stays here.\n\nIf the look does not happen, for any "
        "reason at all, the notice still goes out. It just says only what I measured.");
    b.details = l.join(QLatin1Char('\n'));
    box(b);
}

void BrowserProbes::browser_report_freshness() {
    agent::DeclaredActivityStore* st = store();
    if (!st) {
        box(DetailBox{QStringLiteral("Browser reports"),
                      QStringLiteral("This Orvane session has no declared activity store. It is attached by main at "
                                     "startup.")});
        return;
    }
    const double t = orvane::now();
    double newest = 0;
    try {
        newest = st->last_report_at();
    } catch (const std::exception&) {
        newest = 0;
    }
    const long long report_age = newest > 0 ? static_cast<long long>(std::floor(t - newest)) : -1;
    std::string label;
    long long claim_age = -1;
    try {
        if (auto c = focus::current_claim(st, t)) {
            label = c->label;
            claim_age = static_cast<long long>(std::floor(t - c->at));
        }
    } catch (const std::exception&) {
        claim_age = -1;
    }
    const long long fresh = static_cast<long long>(focus::FRESH_SECONDS);
    const QString landed = q(agent::last_seen_text(newest));
    DetailBox b;
    b.title = QStringLiteral("Browser reports");
    if (report_age < 0) {
        b.text = QStringLiteral("Nothing has ever been reported to me.");
        b.informative = QStringLiteral(
            "Either the extension is not installed, not connected, or reporting is switched off in its options page.");
    } else if (!label.empty() && claim_age >= 0 && claim_age <= fresh) {
        b.text = QStringLiteral("I believe you are on %1 right now.").arg(q(label));
        b.informative =
            QStringLiteral("That claim is %1s old and I believe anything under %2s. The last roll up landed %3.")
                .arg(claim_age)
                .arg(fresh)
                .arg(landed);
    } else {
        b.text = QStringLiteral("I know where you were, not where you are.");
        b.informative = QStringLiteral(
                            "The last roll up landed %1, and there is no live claim inside the %2s window, so "
                            "browser_focus is standing down.")
                            .arg(landed)
                            .arg(fresh);
    }
    QStringList l;
    l << QStringLiteral("last report        ") +
             (report_age >= 0 ? QStringLiteral("%1s ago").arg(report_age) : QStringLiteral("(never)"))
      << QStringLiteral("current claim      ") + or_text(label, "(none)")
      << QStringLiteral("claim age          ") +
             (claim_age >= 0 && !label.empty() ? QStringLiteral("%1s").arg(claim_age) : QStringLiteral("(none)"))
      << QStringLiteral("believed under     %1s").arg(fresh) << QString()
      << QStringLiteral(
             "The extension sends a roll up when the site in front changes (a few seconds after, so flicking through "
             "tabs is one report and not six), and on its one minute alarm as a backstop. It will not send twice "
             "inside "
             "30 seconds, so a heavy tab switcher cannot turn into constant writes on this side.");
    b.details = l.join(QLatin1Char('\n'));
    box(b);
}

// ------------------------------------------------------------ the browsers

void BrowserProbes::show_browser_clients() {
    QString err;
    auto reg = registry(&err);
    std::vector<agent::LocalClient> clients;
    try {
        if (!reg) throw std::runtime_error(err.toStdString());
        clients = reg->browser_clients();
    } catch (const std::exception& e) {
        warn(QStringLiteral("Connected browsers"), QStringLiteral("Could not read the registry: %1").arg(q(e.what())));
        return;
    }
    if (clients.empty()) {
        box(DetailBox{QStringLiteral("Connected browsers"),
                      QStringLiteral("No browser is registered. Settings, Agent access, Connect a browser hands out a "
                                     "code for one.")});
        return;
    }
    long long used = 0;
    for (const auto& c : clients)
        if (c.claimed()) ++used;
    const long long waiting = static_cast<long long>(clients.size()) - used;
    QString text = QStringLiteral("%1 browser%2 connected").arg(used).arg(used == 1 ? "" : "s");
    text += waiting > 0 ? QStringLiteral(", %1 code%2 waiting to be used.").arg(waiting).arg(waiting == 1 ? "" : "s")
                        : QStringLiteral(".");
    QStringList l;
    for (const auto& c : clients) {
        // The install id is left out on purpose: printed beside a time it
        // would become an identifier.
        l << q(c.id + "  " + c.name) << QStringLiteral("    browser said   ") + or_text(c.browser(), "(would not say)")
          << QStringLiteral("    used yet       ") +
                 (c.claimed() ? QStringLiteral("yes") : QStringLiteral("no, this is a code waiting"))
          << QStringLiteral("    time filed as  ") + or_text(c.activity_source(), "(none yet)")
          << QStringLiteral("    can do         ") + q(c.scope_summary())
          << QStringLiteral("    last used      ") + q(agent::last_seen_text(c.last_seen))
          << QStringLiteral("    switched on    ") + yes_no(c.enabled);
    }
    l << QString()
      << QStringLiteral(
             "The id a browser makes for itself is deliberately NOT shown and never logged. It is a random number "
             "whose "
             "only job is telling two copies of one extension apart, and printing it next to a timestamp would make it "
             "an identifier for no gain.");
    DetailBox b;
    b.title = QStringLiteral("Connected browsers");
    b.text = text;
    b.informative = QStringLiteral(
        "Every browser has its own code, its own nudge queue and its own pile of browsing totals. A code that has not "
        "been used is what Connect a browser hands out again rather than minting a second one, so pressing it twice "
        "cannot strand a browser you already pasted into.");
    b.details = l.join(QLatin1Char('\n'));
    box(b);
}

void BrowserProbes::show_browser_characters() {
    QStringList l;
    l << QStringLiteral("every connected browser, and what you told me it is for") << QString();
    QString err;
    auto reg = registry(&err);
    try {
        if (!reg) throw std::runtime_error(err.toStdString());
        const auto clients = reg->browser_clients();
        if (clients.empty()) l << QStringLiteral("  nothing is connected, so nothing leans either way");
        for (const auto& c : clients)
            l << QStringLiteral("  ") + q(c.name)
              << QStringLiteral("      filed under   ") + or_text(c.activity_source(), "(none)")
              << QStringLiteral("      set up for    ") + or_text(c.character(), "not set")
              << QStringLiteral("      leans to      ") + q(agent::browser_character::lean_for(c.character()));
    } catch (const std::exception& e) {
        l << QStringLiteral("  the registry could not be read: %1").arg(q(e.what()));
    }
    const auto chars = characters();
    const BrowserFocus f = focus::read(s_.config, mission(), s_.profiles, focus::Where{store(), 0, &chars});
    l << QString() << QStringLiteral("the site in front, decided twice") << QString();
    DetailBox b;
    b.title = QStringLiteral("What each browser is for");
    QString informative;
    if (!f.known) {
        b.text = QStringLiteral("Nothing is reporting, so nothing leans.");
        informative = q(f.unknown_because) +
                      QStringLiteral(
                          ". A character changes nothing at all until a browser is actually telling me where "
                          "it is.");
        l << QStringLiteral("  ") + q(f.unknown_because);
    } else {
        l << QStringLiteral("  hostname            ") + q(f.hostname)
          << QStringLiteral("  in a browser for    ") + or_text(f.character, "(not set)")
          << QStringLiteral("  verdict             ") + q(f.verdict)
          << QStringLiteral("      your own lists and ONLY those. This is what decides whether")
          << QStringLiteral("      I spend a screenshot, so a label can never talk me out of looking.")
          << QStringLiteral("  lean                ") + q(f.lean)
          << QStringLiteral("      the verdict, or the browser's character where your lists were silent.")
          << QStringLiteral("      This is what decides whether I say anything.")
          << QStringLiteral("  decided by          ") +
                 (f.by_character ? QStringLiteral("the browser you set up") : QStringLiteral("your own lists"))
          << QStringLiteral("  today               ") + human(f.seconds_today) << QString()
          << QStringLiteral("  reason (safe anywhere, names no site)")
          << QStringLiteral("      ") + or_text(f.reason, "(none)")
          << QStringLiteral("  detail (painted locally, names the site)")
          << QStringLiteral("      ") + or_text(f.detail, "(none)");
        b.text = QStringLiteral("%1: your lists say %2, and I lean %3.").arg(q(f.hostname), q(f.verdict), q(f.lean));
        informative = q(f.detail);
    }
    b.informative = informative + QStringLiteral(
                                      "\n\nSet a browser's character in Settings, Agent access, inside that browser's "
                                      "own section. A rule you wrote wins over a character in both directions, and a "
                                      "character never decides whether I look at the screen.");
    b.details = l.join(QLatin1Char('\n'));
    box(b);
}

// ------------------------------------------------------------ the offer

void BrowserProbes::preview_extension_offer() {
    if (!s_.preview_extension_offer) {
        box(DetailBox{QStringLiteral("The extension offer"),
                      QStringLiteral("The offer is wired up in main, so this only works in the real app rather than in "
                                     "a bare dashboard.")});
        return;
    }
    try {
        s_.preview_extension_offer();
    } catch (const std::exception& e) {
        warn(QStringLiteral("The extension offer"), QString::fromUtf8(e.what()));
    }
}

void BrowserProbes::extension_offer_state() {
    json st;
    std::string why;
    try {
        if (!s_.config) throw std::runtime_error("no configuration");
        std::shared_ptr<agent::PairingDesk> d = s_.desk ? s_.desk() : nullptr;
        const RegistryReader& registry = (s_.browsers ? *s_.browsers : no_browsers()).get_registry;
        st = discovery::offer_state(*s_.config, registry, discovery::PairingProbe(d));
        why = discovery::why_not(*s_.config, registry, discovery::PairingProbe(d));
    } catch (const std::exception& e) {
        warn(QStringLiteral("The extension offer"), QStringLiteral("Could not read the ledger: %1").arg(q(e.what())));
        return;
    }
    const std::string url = st.value("store_url", std::string());
    QStringList l;
    l << QStringLiteral("Store page ready:   ") + yes_no(flag(st, "store_ready"))
      << QStringLiteral("Store URL:          ") + or_text(url, "(none yet)") << QString()
      << QStringLiteral("Blind moments:      %1 (I wait for %2)")
             .arg(num(st, "blind_count"))
             .arg(num(st, "needs_count"))
      << QStringLiteral("On this many days:  %1 (I wait for %2)").arg(num(st, "blind_days")).arg(num(st, "needs_days"))
      << QString() << QStringLiteral("Already offered:    ") + yes_no(flag(st, "offered"))
      << QStringLiteral("Turned down:        ") + yes_no(flag(st, "dismissed"))
      << QStringLiteral("Attempts used:      %1 of %2").arg(num(st, "attempts")).arg(num(st, "max_attempts"))
      << QStringLiteral("Browser connected:  ") + yes_no(flag(st, "connected"))
      << QStringLiteral("Pairing in flight:  ") + yes_no(flag(st, "pairing_pending"));
    DetailBox b;
    b.title = QStringLiteral("The extension offer");
    b.text = flag(st, "would_offer") ? QStringLiteral("The next blind moment would offer it.")
                                     : QStringLiteral("It would not offer.");
    b.informative = q(why);
    b.details = l.join(QLatin1Char('\n'));
    box(b);
}

void BrowserProbes::reset_extension_offer() {
    const QString title = QStringLiteral("Reset the extension offer");
    const QString question = QStringLiteral(
        "Forget every blind moment, the offered stamp and the dismissal, so the offer can happen again on this "
        "install?");
    bool yes = false;
    try {
        yes = ui_.confirm(nullptr, title, controls::plain_html(question), QStringLiteral("Yes"), QStringLiteral("No"),
                          false, true);
    } catch (const std::exception&) {
        yes = false;  // a question that failed counts as no
    }
    if (!yes) return;
    try {
        if (!s_.config) throw std::runtime_error("no configuration");
        discovery::reset_offer(*s_.config);
    } catch (const std::exception& e) {
        warn(title, QStringLiteral("Could not reset it: %1").arg(q(e.what())));
        return;
    }
    box(DetailBox{title, QStringLiteral("Done. It will offer again once I have been blind %1 times across %2 days, and "
                                        "only if there is a store page to send you to.")
                             .arg(discovery::BLIND_OCCASIONS)
                             .arg(discovery::BLIND_DAYS)});
}

void BrowserProbes::set_store_url() {
    const QString title = QStringLiteral("The extension store URL");
    if (!s_.config) return;
    const QString label = QStringLiteral(
        "Paste the Chrome Web Store listing URL. Empty puts it back to the one this build shipped with.\n\nMust be an "
        "https address; anything else is refused and reads as no URL at all.");
    const QString current = q(discovery::store_url(s_.config));
    const std::optional<QString> answer = ui_.prompt(nullptr, title, controls::plain_html(label), current);
    if (!answer) return;
    const std::string cleaned = discovery::clean_url(json(answer->toStdString()));
    if (!answer->trimmed().isEmpty() && cleaned.empty()) {
        warn(title,
             QStringLiteral("That is not an https address, so I have left it alone. A value I cannot trust would "
                            "become an argument to a browser process, so anything unclear is treated as no "
                            "value at all."));
        return;
    }
    try {
        s_.config->set({"settings", discovery::STORE_URL_SETTING}, cleaned);
    } catch (const std::exception& e) {
        warn(title, QStringLiteral("Could not save it: %1").arg(q(e.what())));
        return;
    }
    try {
        if (s_.refresh_extension_get) s_.refresh_extension_get();
    } catch (const std::exception&) {
    }
    box(DetailBox{title,
                  cleaned.empty()
                      ? QStringLiteral("Cleared. Every surface is back to the store page this build shipped with.")
                      : QStringLiteral("Set to %1\n\nSettings, Agent access now shows the Get the Orvane "
                                       "extension button.")
                            .arg(q(cleaned))});
}

// ------------------------------------------------------------ diagnostics

void BrowserProbes::open_browser_diagnostics() {
    try {
        if (s_.open_browser_diagnostics) {
            s_.open_browser_diagnostics();
            return;
        }
        box(DetailBox{QStringLiteral("Browser diagnostics"),
                      QStringLiteral("The Settings page is not built in this session.")});
    } catch (const std::exception& e) {
        warn(QStringLiteral("Browser diagnostics"), QString::fromUtf8(e.what()));
    }
}

void BrowserProbes::copy_browser_diagnostics() {
    std::string dump;
    try {
        QString err;
        auto reg = registry(&err);
        if (!reg) throw std::runtime_error(err.toStdString());
        dump = agent::browser_diagnostics::report_text(s_.config, reg->browser_clients());
    } catch (const std::exception& e) {
        warn(QStringLiteral("Browser diagnostics"), QStringLiteral("Could not build the dump: %1").arg(q(e.what())));
        return;
    }
    try {
        ui_.copy_text(q(dump));
    } catch (const std::exception&) {
    }
    DetailBox b;
    b.title = QStringLiteral("Browser diagnostics");
    b.text = QStringLiteral("Copied to the clipboard.");
    b.informative = QStringLiteral(
        "Safe to paste into a support email. It carries no website, no page address, no code and no token, and no "
        "install id either: the random number a copy of the extension makes for itself is an identifier and buys "
        "nothing in a mail.");
    b.details = q(dump);
    box(b);
}

void BrowserProbes::fake_stale_extension() {
    const QString title = QStringLiteral("Pretend a browser is behind");
    QString err;
    auto reg = registry(&err);
    std::optional<agent::LocalClient> first;
    try {
        if (!reg) throw std::runtime_error(err.toStdString());
        for (const auto& c : reg->browser_clients())
            if (c.claimed()) {
                first = c;
                break;
            }
    } catch (const std::exception& e) {
        warn(title, QStringLiteral("Could not read the registry: %1").arg(q(e.what())));
        return;
    }
    if (!first) {
        box(DetailBox{title, QStringLiteral("No browser has actually connected yet, so there is no record to write a "
                                            "version onto. Connect one first.")});
        return;
    }
    const bool putting_back = first->extension_version() == DEV_STALE_VERSION;
    const std::string version = putting_back ? agent::EXTENSION_VERSION : DEV_STALE_VERSION;
    try {
        reg->note_browser(first->id, version);
    } catch (const std::exception& e) {
        warn(title, QString::fromUtf8(e.what()));
        return;
    }
    try {
        if (s_.refresh_local_clients) s_.refresh_local_clients();
    } catch (const std::exception&) {
    }
    box(DetailBox{title, putting_back
                             ? QStringLiteral("%1 is back to reporting %2.").arg(q(first->name), q(version))
                             : QStringLiteral(
                                   "%1 now reports extension %2, which I expect to be %3.\n\nLook at its section under "
                                   "Connected software, and at Why is nothing happening. Press this again to put the "
                                   "real version back. The browser itself will also correct it on its next call, "
                                   "which is the honest behaviour: this only ever lies until the truth turns up.")
                                   .arg(q(first->name), q(version), QString::fromLatin1(agent::EXTENSION_VERSION))});
}

}  // namespace orvane::gui::dev_probes
