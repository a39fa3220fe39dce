#include "gui/developer/dev_probes/nudge_probes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "agent/browser_clients.h"
#include "agent/browser_focus.h"
#include "agent/browser_message.h"
#include "agent/browser_nudges.h"
#include "agent/client_registry.h"
#include "agent/declared_activity.h"
#include "core/clock.h"
#include "core/slot_census.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/developer/dev_probes/text_helpers.h"

namespace orvane::gui::dev_probes {

namespace {

QString or_text(const std::string& s, const char* none) { return s.empty() ? QString::fromUtf8(none) : q(s); }

const QString kQueueTitle = QStringLiteral("Browser nudges");

std::string first_text(const json& payload) {
    const json* r = payload.contains("result") && payload["result"].is_object() ? &payload["result"] : nullptr;
    if (!r || !r->contains("content") || !(*r)["content"].is_array() || (*r)["content"].empty()) return {};
    const json& b = (*r)["content"][0];
    return b.is_object() && b.contains("text") && b["text"].is_string() ? b["text"].get<std::string>() : std::string();
}

long long whole(double s) { return static_cast<long long>(std::floor(s)); }

}  // namespace

QString hold_sentence(const std::string& holding) {
    if (holding.empty()) return QStringLiteral("Nothing is holding it: it goes out on the next poll.");
    QString words = q(holding);
    if (holding == "away") words = QStringLiteral("you are in away mode, so Orvane is holding everything");
    if (holding == "paused") words = QStringLiteral("monitoring is paused");
    if (holding == "quiet") words = QStringLiteral("nudges are quieted right now");
    if (holding == "cooldown") words = QStringLiteral("another nudge fired within the last gap");
    return QStringLiteral("Held back, because ") + words +
           QStringLiteral(". It waits in the queue and goes out when that lifts, or times out if it does not.");
}

QString present_words(const std::string& present) {
    if (present == "escalate")
        return QStringLiteral("the corner first, then the middle of the screen if you leave it alone");
    if (present == "centre") return QStringLiteral("the middle of the screen, over a dimmed page");
    if (present == "corner") return QStringLiteral("the corner only, louder, until you close it");
    return q(present);
}

NudgeProbes::NudgeProbes(controls::UiPorts& ui, NudgeSources sources, DevOutlets outlets, BoxRunner box,
                         QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(sources)), out_(std::move(outlets)), box_(std::move(box)) {
    wiring::note("DevOutlets", out_);
    wiring::note("NudgeSources", s_);
    if (!s_.bridge) throw std::invalid_argument("the nudge probes need their loopback call");
}

bool NudgeProbes::box(const DetailBox& b) const {
    try {
        return box_ ? box_(b) : false;
    } catch (const std::exception&) {
        return false;
    }
}

agent::BrowserNudgeStore* NudgeProbes::queue() const {
    try {
        return s_.queue ? s_.queue() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void NudgeProbes::no_queue() const {
    box(DetailBox{
        kQueueTitle,
        QStringLiteral("This Orvane session has no browser nudge queue. It is attached by main at startup.")});
}

std::vector<agent::LocalClient> NudgeProbes::browser_clients() const {
    try {
        auto reg = s_.registry ? s_.registry() : nullptr;
        if (reg) return reg->browser_clients();
    } catch (const std::exception&) {
    }
    return {};
}

std::optional<QString> NudgeProbes::ask_text(const QString& title, const QString& label, const QString& value) const {
    return ui_.prompt(nullptr, title, controls::plain_html(label), value);
}

std::optional<std::pair<std::string, std::string>> NudgeProbes::ask_browser_and_words(const QString& title,
                                                                                      const QString& words) {
    const auto browsers = agent::connected(browser_clients());
    QStringList labels;
    for (const auto& b : browsers) labels << q(b.label());
    if (labels.isEmpty()) labels << QStringLiteral("Chrome");
    const QString prompt = QStringLiteral("Which browser should get it?");
    const std::optional<QString> chosen = ui_.ask_choice(nullptr, title, controls::plain_html(prompt), labels);
    if (!chosen) return std::nullopt;
    std::string source = agent::NUDGE_DEFAULT_SOURCE;
    for (const auto& b : browsers)
        if (q(b.label()) == *chosen) {
            source = b.source;
            break;
        }
    const std::optional<QString> said =
        ask_text(title,
                 QStringLiteral("What should it say?\n\nThese are the words on the card. For a store screenshot, write "
                                "what a real nudge would actually say."),
                 words.isEmpty() ? QString::fromUtf8(DEV_NUDGE_DEFAULT) : words);
    if (!said) return std::nullopt;
    const QString clean = said->simplified();
    if (clean.isEmpty()) {
        box(DetailBox{title, QStringLiteral("Nothing to say, so nothing was sent.")});
        return std::nullopt;
    }
    return std::make_pair(source, clean.toStdString());
}

void NudgeProbes::queue_nudge(Variant v) {
    agent::BrowserNudgeStore* store = queue();
    if (!store) {
        no_queue();
        return;
    }
    QString title = kQueueTitle, words, text = QStringLiteral("Queued one nudge for the browser."), rest;
    QStringList extra;
    double ttl = 0;
    switch (v) {
        case Variant::Test:
            rest = QStringLiteral(
                "Chrome asks about once a minute while a Chrome window is the window you are in, so watch the toolbar "
                "icon for a teal mark. Click it to read the nudge and close it.");
            break;
        case Variant::Page:
            title = QStringLiteral("Queue a page nudge");
            rest = QStringLiteral(
                "It should appear as a teal edged card in the bottom right of whatever page you are reading, within "
                "about a minute. If it only ever turns up on the toolbar icon, one of the three in the details below "
                "is why.");
            extra << QString() << QStringLiteral("For the card to be drawn on the page, all three:")
                  << QStringLiteral("  1. the extension is connected and 'Let Orvane nudge me here' is on;")
                  << QStringLiteral(
                         "  2. 'Show Orvane's nudges on the page I am on' is ticked in the extension's options;")
                  << QStringLiteral(
                         "  3. Chrome granted it access to websites when that was ticked (check "
                         "chrome://extensions, Site access).")
                  << QString()
                  << QStringLiteral(
                         "Where you happen to be is no longer on that list. Since 0.7.1 the extension holds the nudge "
                         "and tries again every minute, so being in another application, or on one of Chrome's own "
                         "pages, the Web Store, a local file, a PDF or a blank new tab, delays the card rather than "
                         "losing it. The panel behind the toolbar icon says which of those it is waiting on, and never "
                         "names the page.");
            break;
        case Variant::Return:
            title = QStringLiteral("Queue one for when you get back");
            words = QStringLiteral("You were not in the browser when I said this, so I waited until you were.");
            text = QStringLiteral("Queued one, from the worst possible moment.");
            rest = QStringLiteral(
                "Now go to the browser and leave it alone. Do not click the toolbar icon, do not switch tab, do not "
                "reload. The card has to appear on the page by itself within about a minute.\n\nIf you have to click "
                "the toolbar icon to see it, the fix has regressed and this is the button that says so.");
            extra << QString() << QStringLiteral("What is being tested, in order:")
                  << QStringLiteral(
                         "  1. the extension collects this while the browser is behind Orvane, or while you "
                         "are on one of Chrome's own pages, so there is nowhere to draw;")
                  << QStringLiteral(
                         "  2. it records that it is waiting, and says which of the two it is waiting on, "
                         "rather than blaming the page;")
                  << QStringLiteral(
                         "  3. its one minute alarm tries again, and keeps trying, until you are on a page "
                         "it may draw on;")
                  << QStringLiteral("  4. it draws there without any click from you.") << QString()
                  << QStringLiteral(
                         "Step 3 is the fix. Before 0.7.1 the only retry was a tab or window event, and neither of "
                         "those is promised: a browser you come back to without touching a tab may raise none at all, "
                         "which is why Opera GX never showed the card.");
            break;
        case Variant::Stale:
            title = QStringLiteral("Queue one that runs out of time");
            words = QStringLiteral(
                "This one is meant to time out before you read it. If you are reading it, the deadline is not being "
                "honoured.");
            ttl = DEV_STALE_NUDGE_SECONDS;
            text = QStringLiteral("Queued one that runs out in %1 seconds.").arg(DEV_STALE_NUDGE_SECONDS);
            rest = QStringLiteral(
                       "Stay in this window for two minutes, then go to the browser.\n\nWhat should happen: the mark "
                       "appears on the toolbar icon while the nudge is alive, nothing is ever drawn on a page, and the "
                       "mark clears itself within about a minute of the %1 seconds running out.\n\nIf a card is drawn "
                       "on the page when you get there, the browser is holding a nudge past its deadline and this is "
                       "the button that says so.")
                       .arg(DEV_STALE_NUDGE_SECONDS);
            extra << QString() << QStringLiteral("What is being tested, in order:")
                  << QStringLiteral(
                         "  1. the browser collects it while you are in here, so there is nowhere to draw it;")
                  << QStringLiteral(
                         "  2. it holds it and retries every minute, which is the 0.7.1 behaviour and is correct;")
                  << QStringLiteral("  3. the deadline travels with the nudge, so the retry has an end;")
                  << QStringLiteral(
                         "  4. once it is past, the nudge is let go of on both surfaces at once: no card, "
                         "and no mark on the icon.")
                  << QString()
                  << QStringLiteral(
                         "Nothing is acknowledged for it. You did not close it, so telling me you did would be telling "
                         "me something that did not happen. I time it out on my side either way.");
            break;
    }
    const auto asked = ask_browser_and_words(title, words);
    if (!asked) return;
    std::optional<agent::BrowserNudge> n;
    std::string holding;
    long long open_chrome = 0;
    try {
        n = store->enqueue(asked->second, asked->first, "nudge", ttl);
        if (n) {
            holding = store->hold_reason(n->kind);
            open_chrome = static_cast<long long>(store->pending_count(agent::NUDGE_DEFAULT_SOURCE));
        }
    } catch (const std::exception&) {
        n.reset();
    }
    if (!n) {
        DetailBox b{kQueueTitle, QStringLiteral("I could not queue that one.")};
        b.warning = true;
        box(b);
        return;
    }
    QStringList l;
    l << q("id " + n->id) << q("source " + n->source) << q("kind " + n->kind)
      << QStringLiteral("expires in %1s").arg(std::max<long long>(0, whole(n->expires - orvane::now())))
      << QStringLiteral("holding ") + or_text(holding, "(nothing)")
      << QStringLiteral("open in the queue: %1").arg(open_chrome);
    l << extra;
    DetailBox b;
    b.title = kQueueTitle;
    b.text = text;
    b.informative = hold_sentence(holding) + QStringLiteral("\n\n") + rest;
    b.details = l.join(QLatin1Char('\n'));
    box(b);
}

void NudgeProbes::queue_presented_nudge() {
    agent::BrowserNudgeStore* store = queue();
    if (!store) {
        no_queue();
        return;
    }
    const json p = agent::presentation_for(s_.config);
    const std::string present = p.value("present", std::string("escalate"));
    const long long after = p.contains("escalate_after") && p["escalate_after"].is_number()
                                ? static_cast<long long>(p["escalate_after"].get<double>())
                                : agent::DEFAULT_ESCALATE_SECONDS;
    const auto asked = ask_browser_and_words(QStringLiteral("Show a nudge in the browser"), {});
    if (!asked) return;
    std::optional<agent::BrowserNudge> n;
    std::string holding;
    try {
        n = store->enqueue(asked->second, asked->first, "nudge");
        if (n) holding = store->hold_reason(n->kind);
    } catch (const std::exception&) {
        n.reset();
    }
    if (!n) {
        DetailBox b{kQueueTitle, QStringLiteral("I could not queue that one.")};
        b.warning = true;
        box(b);
        return;
    }
    QString walk;
    if (present == "escalate")
        walk =
            QStringLiteral(
                "What should happen:\n  1. a small card in the bottom right of the page you are reading;\n  2. "
                "leave it alone for %1s and the extension asks me whether to escalate;\n  3. I say yes only if the "
                "nudge is still open, you are still in that same tab, and it is still the tab in front of a focused "
                "Chrome window;\n  4. it comes to the middle of the screen over a dimmed page.\nEscape closes the "
                "middle one, and so does clicking outside it. Both count as closing the nudge, so I hear about it on "
                "the next poll.")
                .arg(after);
    else if (present == "centre")
        walk = QStringLiteral(
            "What should happen: the middle of the screen straight away, over a dimmed page. Escape "
            "closes it, and so does clicking outside it.");
    else
        walk = QStringLiteral(
            "What should happen: a larger, brighter card in the bottom right. It never moves to the "
            "middle, and it stays until you close it.");
    DetailBox b;
    b.title = kQueueTitle;
    b.text = QStringLiteral("Queued one nudge for the browser.");
    b.informative = hold_sentence(holding) + QStringLiteral("\n\nIt will be drawn ") + present_words(present) +
                    QStringLiteral(".\n\n") + walk;
    QStringList l;
    l << q("id " + n->id) << q("source " + n->source) << q("kind " + n->kind)
      << QStringLiteral("holding ") + or_text(holding, "(nothing)") << QString()
      << QStringLiteral("what goes over the bridge with it:") << QStringLiteral("  \"present\": \"%1\"").arg(q(present))
      << QStringLiteral("  \"escalate_after\": %1").arg(after) << QString()
      << QStringLiteral("setting  settings.browser_nudge_presentation")
      << QStringLiteral("timing   settings.browser_nudge_escalate_seconds")
      << QStringLiteral(
             "Change the presentation in Settings, About and advanced, Agent access. The extension has no "
             "setting of its own for this on purpose: it obeys whatever I send.");
    b.details = l.join(QLatin1Char('\n'));
    box(b);
}

bool NudgeProbes::wait_for_workers(int ms) {
    QElapsedTimer t;
    t.start();
    while (running_ > 0) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return true;
}

namespace {
struct Collected {
    int status = 0;
    std::string error;  // a JSON-RPC error's message
    bool refused = false;
    QStringList texts;
    std::string holding;
    bool got = false;
};
}  // namespace

void NudgeProbes::collect_browser_nudge() {
    std::shared_ptr<agent::LocalClientRegistry> reg;
    std::optional<agent::LocalClient> client;
    std::string token;
    try {
        reg = s_.registry ? s_.registry() : nullptr;
        if (reg) client = reg->extension_client();
        if (client) token = reg->token_for(client->id);
    } catch (const std::exception&) {
        client.reset();
    }
    if (!client) {
        box(DetailBox{
            kQueueTitle,
            QStringLiteral("The extension is not registered yet. Press Connect the browser extension first.")});
        return;
    }
    int port = 0;
    try {
        port = s_.port ? s_.port() : 0;
    } catch (const std::exception&) {
    }
    const std::string url = bridge_url(port > 0 ? port : 8377);
    const BridgeCaller call = s_.bridge;
    ++running_;
    off_main<Collected>(
        this, "dev-collect-nudge",
        [url, token, call] {
            Collected c;
            const json src{{"source", "chrome"}};
            const BridgeReply first = call(url, token, agent::EXTENSION_ORIGIN, "next_nudge", "POST", src);
            c.status = first.status;
            if (first.status == 0) return c;
            if (first.payload.contains("error")) {
                const json& e = first.payload["error"];
                c.refused = true;
                c.error = e.is_object() && e.contains("message") && e["message"].is_string()
                              ? e["message"].get<std::string>()
                              : e.dump();
                return c;
            }
            const std::string text = first_text(first.payload);
            c.texts << QStringLiteral("collect:\n") + q(text);
            json answer = json::parse(text.empty() ? std::string("{}") : text, nullptr, false);
            if (answer.is_discarded() || !answer.is_object()) answer = json::object();
            if (answer.contains("holding") && answer["holding"].is_string())
                c.holding = answer["holding"].get<std::string>();
            std::string id;
            if (answer.contains("nudge") && answer["nudge"].is_object())
                id = answer["nudge"].value("id", std::string());
            if (id.empty()) return c;
            c.got = true;
            json shown = src;
            shown["shown"] = json::array({id});
            const BridgeReply a = call(url, token, agent::EXTENSION_ORIGIN, "next_nudge", "POST", shown);
            c.texts << QStringLiteral("acknowledge shown:\n") + q(first_text(a.payload));
            json dismissed = src;
            dismissed["dismissed"] = json::array({id});
            const BridgeReply b = call(url, token, agent::EXTENSION_ORIGIN, "next_nudge", "POST", dismissed);
            c.texts << QStringLiteral("acknowledge dismissed:\n") + q(first_text(b.payload));
            return c;
        },
        [](const QString& what) {
            Collected c;
            c.refused = true;
            c.status = -1;
            c.error = what.toStdString();
            return c;
        },
        [this, url](const Collected& c) {
            --running_;
            if (c.status == 0) {
                DetailBox b{
                    kQueueTitle,
                    QStringLiteral("Nothing is listening on %1. Switch agent access on and try again.").arg(q(url))};
                b.warning = true;
                box(b);
                return;
            }
            if (c.refused) {
                DetailBox b{kQueueTitle,
                            QStringLiteral("Orvane refused it: %1\n\nIf that mentions a scope, the extension client is "
                                           "still on the older grant. Press Connect the browser extension, or restart "
                                           "Orvane.")
                                .arg(q(c.error))};
                b.warning = true;
                box(b);
                return;
            }
            DetailBox b;
            b.title = kQueueTitle;
            b.details = c.texts.join(QStringLiteral("\n\n"));
            if (!c.got) {
                b.text = QStringLiteral("The bridge answered, with nothing to hand over.");
                b.informative = hold_sentence(c.holding) +
                                QStringLiteral("\n\nQueue one with the button next to this and press this again.");
            } else {
                b.text = QStringLiteral("Collected one nudge and acknowledged it both ways.");
                b.informative = QStringLiteral(
                    "That is the whole round trip a browser makes: collect, say it was shown, say it was closed. The "
                    "queue now has it as dismissed, so Orvane will not offer it again.");
                b.copy_text = b.details;
            }
            box(b);
        });
}

void NudgeProbes::show_browser_nudges() {
    agent::BrowserNudgeStore* store = queue();
    if (!store) {
        no_queue();
        return;
    }
    json sum;
    try {
        sum = store->summary();
    } catch (const std::exception& e) {
        DetailBox b{kQueueTitle, QString::fromUtf8(e.what())};
        b.warning = true;
        box(b);
        return;
    }
    const double t = orvane::now();
    QStringList l;
    if (sum.contains("rows") && sum["rows"].is_array())
        for (const auto& r : sum["rows"]) {
            const double created = r.value("created", 0.0);
            l << QStringLiteral("[%1] %2 (%3, %4s old, %5 delivery/ies)")
                     .arg(q(r.value("status", std::string())), q(r.value("id", std::string())),
                          q(r.value("kind", std::string())))
                     .arg(std::max<long long>(0, whole(t - created)))
                     .arg(r.value("deliveries", 0LL));
            l << QStringLiteral("    ") + q(r.value("text", std::string()));
        }
    if (l.isEmpty()) l << QStringLiteral("The queue is empty.");
    auto count = [&sum](const char* k) {
        return sum.contains(k) && sum[k].is_number() ? sum[k].get<long long>() : 0LL;
    };
    DetailBox b;
    b.title = kQueueTitle;
    b.text = QStringLiteral("%1 waiting, %2 shown, %3 dismissed, %4 timed out.")
                 .arg(count("open"))
                 .arg(count("shown"))
                 .arg(count("dismissed"))
                 .arg(count("expired"));
    b.informative = hold_sentence(sum.value("holding", std::string()));
    b.details = l.join(QLatin1Char('\n'));
    b.action = QStringLiteral("Clear the queue");
    if (!box(b)) return;
    const std::size_t gone = store->forget_all();
    box(DetailBox{kQueueTitle, QStringLiteral("Cleared. %1 row(s) gone.").arg(static_cast<qulonglong>(gone))});
}

void NudgeProbes::send_browser_message() {
    const QString title = QStringLiteral("Send a browser nudge");
    json routing;
    try {
        routing = s_.routing ? s_.routing() : json();
    } catch (const std::exception&) {
        routing = json();
    }
    const auto browsers = agent::mark_front(agent::connected(browser_clients()), routing);
    QStringList labels;
    QString front;
    for (const auto& b : browsers) {
        labels << q(b.label());
        if (b.in_front && front.isEmpty()) front = q(b.label());
    }
    const QString known = labels.isEmpty() ? QStringLiteral("(nothing connected)") : labels.join(QStringLiteral(", "));
    if (front.isEmpty()) front = QStringLiteral("(nothing)");
    const std::optional<QString> who = ask_text(
        title,
        QStringLiteral("Which browser should get it? A name, or 'me' for whichever one you are in.\n\nConnected: "
                       "%1\nIn front right now: %2\n\nTry a name that is not connected to see the offer to "
                       "connect it.")
            .arg(known, front),
        QStringLiteral("me"));
    if (!who) return;
    const std::optional<QString> said =
        ask_text(title,
                 QStringLiteral("What should it say?\n\nThis is the text that appears on the card, so for a store "
                                "screenshot write what a real nudge would say."),
                 QString::fromUtf8(DEV_NUDGE_DEFAULT));
    if (!said) return;
    const QString words = said->simplified();
    if (words.isEmpty()) {
        box(DetailBox{title, QStringLiteral("Nothing to say, so nothing was sent.")});
        return;
    }
    const json change{{"action", "send_browser_nudge"}, {"browser", who->toStdString()}, {"text", words.toStdString()}};
    agent::BrowserNudgeStore* store = queue();
    // A new nudge, or one folded into a pending one with the same words (its
    // life extended), is what the change queued.
    std::map<std::string, double> before;
    if (store)
        for (const auto& n : store->items()) before[n.id] = n.expires;
    try {
        if (!s_.apply_changes) throw std::runtime_error("the companion's changes are not wired in this session");
        s_.apply_changes(json::array({change}));
    } catch (const std::exception& e) {
        DetailBox b{title, QString::fromUtf8(e.what())};
        b.warning = true;
        box(b);
        return;
    }
    std::string sent, source;
    if (store)
        for (const auto& n : store->items())
            if (auto it = before.find(n.id); it == before.end() || n.expires > it->second) {
                source = n.source;
                sent = n.source;
                for (const auto& br : browsers)
                    if (br.source == n.source) sent = br.label();
                break;
            }
    DetailBox b;
    b.title = title;
    if (!sent.empty()) {
        b.text = QStringLiteral("Queued one for %1.").arg(q(sent));
        b.informative = QStringLiteral(
            "It is queued, not delivered. The browser collects it on its next poll, and only if away mode, a pause, "
            "quiet nudges and the gap since the last nudge all allow it. The toast that just appeared says which of "
            "those, if any, is holding it.");
    } else {
        b.text = QStringLiteral("Nothing was queued.");
        b.informative = QStringLiteral(
            "The dialog or toast that just appeared says why: no browser connected, that browser not connected, you "
            "said not now, or that browser was sent one in the last 30 seconds.");
    }
    QStringList l;
    l << QStringLiteral("asked for: ") + (who->trimmed().isEmpty() ? QStringLiteral("(nothing, so me)") : *who)
      << QStringLiteral("connected: ") + known << QStringLiteral("in front: ") + front
      << QStringLiteral("queued for: ") + or_text(sent, "(nothing)");
    if (store && !source.empty())
        l << q("filed under: " + source)
          << QStringLiteral("open in that queue: %1").arg(static_cast<qulonglong>(store->pending_count(source)));
    b.details = l.join(QLatin1Char('\n'));
    box(b);
}

void NudgeProbes::show_browser_routing() {
    const QString title = QStringLiteral("Browser routing");
    agent::DeclaredActivityStore* st = nullptr;
    try {
        st = s_.declared_activity ? s_.declared_activity() : nullptr;
    } catch (const std::exception&) {
        st = nullptr;
    }
    if (!st) {
        box(DetailBox{title,
                      QStringLiteral("This Orvane session has no declared activity store. It is attached by main "
                                     "at startup.")});
        return;
    }
    const json snap = agent::browser_focus::routing_snapshot(st);
    const std::string chosen = snap.value("chosen", std::string(agent::NUDGE_DEFAULT_SOURCE));
    const json rows = snap.contains("rows") && snap["rows"].is_array() ? snap["rows"] : json::array();
    DetailBox b;
    b.title = title;
    if (rows.empty()) {
        b.text = QStringLiteral("Nothing has ever reported, so there is nothing to route.");
        b.informative = QStringLiteral(
                            "A nudge would still be queued, under '%1', rather than dropped. It would time out "
                            "unseen if no browser ever came for it, which is the honest outcome when there "
                            "is no browser.")
                            .arg(q(chosen));
        box(b);
        return;
    }
    int in_front = 0;
    for (const auto& r : rows)
        if (r.value("in_front", false)) ++in_front;
    if (in_front > 1)
        b.text = QStringLiteral("%1 browsers are both claiming to be in front. The freshest wins: %2.")
                     .arg(in_front)
                     .arg(q(chosen));
    else if (in_front == 1) b.text = QStringLiteral("You are in %1 right now, so it gets the nudge.").arg(q(chosen));
    else
        b.text = QStringLiteral("No browser is in front. Falling back to the one that reported most recently: %1.")
                     .arg(q(chosen));
    b.informative = QStringLiteral(
                        "A nudge is never dropped because routing could not decide. If the browser it goes "
                        "to never comes for it, another browser adopts it after %1s rather than letting it "
                        "expire unseen.")
                        .arg(static_cast<long long>(agent::NUDGE_REROUTE_AFTER));
    QStringList l;
    for (const auto& r : rows) {
        const double claim = r.value("claim_age", -1.0);
        const double report = r.value("last_report_age", -1.0);
        l << (r.value("chosen", false) ? QStringLiteral(">") : QStringLiteral(" ")) + QLatin1Char(' ') +
                 q(r.value("source", std::string())).leftJustified(18, QLatin1Char(' ')) + QLatin1Char(' ') +
                 (r.value("in_front", false) ? QStringLiteral("in front") : QStringLiteral("not in front"))
                     .leftJustified(12, QLatin1Char(' ')) +
                 QStringLiteral(" claim ") +
                 (claim >= 0 ? QStringLiteral("%1s").arg(whole(claim)) : QStringLiteral("(none)"))
                     .leftJustified(9, QLatin1Char(' ')) +
                 QStringLiteral(" last report ") +
                 (report >= 0 ? QStringLiteral("%1s ago").arg(whole(report)) : QStringLiteral("(never)"))
                     .leftJustified(11, QLatin1Char(' ')) +
                 QLatin1Char(' ') + q(agent::humanize_seconds(r.value("seconds_today", 0.0))) +
                 QStringLiteral(" today");
    }
    l << QString()
      << QStringLiteral("a claim counts as live under %1s")
             .arg(static_cast<long long>(snap.value("fresh_seconds", agent::browser_focus::FRESH_SECONDS)))
      << QString()
      << QStringLiteral(
             "A browser only counts time while its own window has the OS focus, so the browser sending a "
             "live claim IS the browser in front. That is the signal, and it needed nothing new.");
    b.details = l.join(QLatin1Char('\n'));
    box(b);
}

}  // namespace orvane::gui::dev_probes
