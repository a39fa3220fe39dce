#include "gui/developer/dev_probes/pairing_probes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <stdexcept>

#include "agent/browser_clients.h"
#include "agent/client_registry.h"
#include "agent/mcp_messages.h"
#include "agent/pairing_desk.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/developer/dev_probes/text_helpers.h"

namespace orvane::gui::dev_probes {

namespace {

const char* const kEight = "        ";

std::string random_hex(int n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < n; ++i) out += digits[QRandomGenerator::global()->bounded(16)];
    return out;
}

std::string text_of(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

QString state_of(const BridgeReply& r) {
    const std::string s = text_of(r.payload, "state");
    return s.empty() ? QStringLiteral("None") : q(s);
}

long long number_of(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? static_cast<long long>(it->get<double>()) : 0;
}

QString backoff_text(double seconds) {
    const long long s = static_cast<long long>(seconds);
    if (s < 86400) return QStringLiteral("%1h").arg(s / 3600);
    return QStringLiteral("%1d").arg(s / 86400);
}

QString padded(const QString& label, int width, const QString& value) {
    return label.leftJustified(width, QLatin1Char(' ')) + value;
}

}  // namespace

BridgeReply pair_knock(const std::string& base, const std::string& path, const json& body,
                       const std::string& install_id, const std::string& browser, const std::string& origin) {
    std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "application/json"}};
    if (!origin.empty()) headers.emplace_back("Origin", origin);
    if (!install_id.empty()) headers.emplace_back("X-Orvane-Browser-Id", install_id);
    if (!browser.empty()) headers.emplace_back("X-Orvane-Browser", browser);
    // No bearer token on any knock: the door is the tokenless one.
    return loopback_request("POST", base + path, headers, (body.is_null() ? json::object() : body).dump());
}

PairingProof prove_pairing(int port, agent::PairingDesk& desk, agent::LocalClientRegistry* registry,
                           const PairingSources& calls) {
    PairingProof p;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    auto knock = [&](const std::string& path, const json& body, const std::string& install, const std::string& browser,
                     const std::string& origin = agent::EXTENSION_ORIGIN) {
        return calls.knock(base, path, body, install, browser, origin);
    };
    auto bridge = [&](const std::string& token, const std::string& tool, const json& args) {
        const std::string url = base + "/mcp";
        return calls.bridge(url, token, agent::EXTENSION_ORIGIN, tool, "POST", args);
    };
    auto check = [&p](bool ok, const QString& label, const QString& detail) {
        p.lines << (ok ? QStringLiteral("PASS  ") : QStringLiteral("FAIL  ")) + label;
        if (!detail.isEmpty()) p.lines << QLatin1String(kEight) + detail;
        ++p.total;
        if (ok) ++p.passed;
    };

    const std::string install = "devprove" + random_hex(12);
    const BridgeReply first = knock("/pair", json::object(), install, "Proving Browser");
    if (first.status == 0) {
        p.lines << q("Nothing is listening on " + base + ". Switch agent access on and try again.");
        return p;
    }
    const std::string request_id = text_of(first.payload, "request_id");
    check(first.status == 200 && text_of(first.payload, "state") == "pending" && !request_id.empty(),
          QStringLiteral("POST /pair with no token at all raises a request"),
          QStringLiteral("status %1, state %2").arg(first.status).arg(state_of(first)));
    QStringList keys;
    bool quiet = true;
    for (auto it = first.payload.begin(); it != first.payload.end(); ++it) {
        keys << q(it.key());
        static const std::vector<std::string> allowed{"state", "expires_in", "poll_after", "request_id", "retry_after"};
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) quiet = false;
    }
    keys.sort();
    check(quiet, QStringLiteral("the answer says nothing about the user"),
          QStringLiteral("keys: ") + keys.join(QStringLiteral(", ")));

    const BridgeReply second = knock("/pair", json::object(), "devsecond" + random_hex(8), "Another Browser");
    check(text_of(second.payload, "state") == "busy",
          QStringLiteral("a second browser is told to wait rather than stacking a card"),
          QStringLiteral("state %1").arg(state_of(second)));

    const BridgeReply page =
        knock("/pair", json::object(), "devpage" + random_hex(8), "Proving Browser", "https://www.example.com");
    check(page.status == 403, QStringLiteral("a web page origin is refused before the desk is asked"),
          QStringLiteral("status %1").arg(page.status));

    const BridgeReply wrong = knock("/pair/status", json{{"request_id", request_id}}, "devwrong" + random_hex(8), {});
    check(text_of(wrong.payload, "state") == "unknown" && !wrong.payload.contains("token"),
          QStringLiteral("a poll from a different browser gets nothing"),
          QStringLiteral("state %1").arg(state_of(wrong)));

    bool waiting_code = false;
    try {
        waiting_code = registry && registry->pairing_slot().has_value();
    } catch (const std::exception&) {
        waiting_code = false;
    }
    std::string minted;
    bool denied_here = false;
    if (waiting_code) {
        try {
            desk.deny(request_id);
            denied_here = true;
        } catch (const std::exception&) {
        }
        p.lines << QString()
                << QStringLiteral(
                       "SKIPPED the minting half: there is a code waiting to be used, and allowing would hand that "
                       "code to this made up browser and then revoke it. Use the code, or revoke the waiting row in "
                       "Connected software, then press this again.");
    } else {
        std::optional<agent::PairingRequest> allowed;
        try {
            allowed = desk.allow(request_id);
        } catch (const std::exception&) {
            allowed.reset();
        }
        if (allowed) minted = allowed->client_id;
        check(allowed.has_value(), QStringLiteral("allowing it mints a scoped client"),
              QStringLiteral("client %1").arg(minted.empty() ? QStringLiteral("(none)") : q(minted)));
        const BridgeReply poll = knock("/pair/status", json{{"request_id", request_id}}, install, {});
        const std::string token = text_of(poll.payload, "token");
        QStringList scopes;
        if (poll.payload.contains("scopes") && poll.payload["scopes"].is_array())
            for (const auto& s : poll.payload["scopes"])
                if (s.is_string()) scopes << q(s.get<std::string>());
        check(!token.empty(), QStringLiteral("the token comes back over the same connection"),
              QStringLiteral("state %1, scopes %2").arg(state_of(poll), scopes.join(QLatin1Char(','))));
        const BridgeReply again = knock("/pair/status", json{{"request_id", request_id}}, install, {});
        check(!again.payload.contains("token"), QStringLiteral("and exactly once"),
              QStringLiteral("second poll state %1").arg(state_of(again)));
        if (!token.empty()) {
            const BridgeReply works = bridge(token, "get_status", json::object());
            check(works.status == 200 && !works.payload.contains("error"),
                  QStringLiteral("that token actually works on the bridge"),
                  QStringLiteral("status %1").arg(works.status));
            const BridgeReply refused =
                bridge(token, "apply_action", json{{"action", {{"action", "log_win"}, {"text", "no"}}}});
            long long code = 0;
            if (refused.payload.contains("error") && refused.payload["error"].is_object())
                code = number_of(refused.payload["error"], "code");
            check(code == agent::SCOPE_DENIED, QStringLiteral("and is still refused everything outside its scopes"),
                  QStringLiteral("status %1, code %2").arg(refused.status).arg(code));
        }
    }

    if (!minted.empty()) {
        // A working token must not outlive the proof unreported: one retry,
        // then the failure is said.
        bool gone = false;
        for (int attempt = 0; attempt < 2 && !gone; ++attempt) {
            try {
                gone = registry && registry->revoke(minted);
            } catch (const std::exception&) {
                gone = false;
            }
        }
        p.lines << QString();
        if (gone) {
            p.lines << QStringLiteral("Cleaned up: the client this proof minted was revoked again.");
        } else {
            p.cleanup_failed = true;
            p.lines << QStringLiteral(
                           "Could not revoke the client this proof minted (%1). Revoke it in Connected "
                           "software.")
                           .arg(q(minted));
        }
    }
    // Only the proof's own no is forgotten; the person's refusals of other
    // browsers stay as they were.
    try {
        desk.clear_denial_of(install, denied_here);
    } catch (const std::exception&) {
    }
    return p;
}

QString pairing_state_details(const json& summary) {
    const std::string browser = text_of(summary, "pending_browser");
    QStringList l;
    l << padded("pending now", 21,
                number_of(summary, "pending") || (summary.value("pending", json(false)) == true)
                    ? QStringLiteral("yes")
                    : QStringLiteral("no"));
    l << padded("  browser", 21, browser.empty() ? QStringLiteral("(none)") : q(browser));
    l << padded("  expires in", 21, QStringLiteral("%1s").arg(number_of(summary, "pending_expires_in")));
    l << padded("asks this hour", 21,
                QStringLiteral("%1 of %2")
                    .arg(number_of(summary, "asks_this_hour"))
                    .arg(number_of(summary, "asks_allowed_per_hour")));
    l << padded("browsers turned away", 21, QString::number(number_of(summary, "denied_installs")));
    l << padded("everyone quiet for", 21, QStringLiteral("%1s").arg(number_of(summary, "quiet_for")));
    l << QString() << QStringLiteral("How the backoff works:");
    l << padded("  a card lives", 22, QStringLiteral("%1s").arg(static_cast<long long>(agent::PENDING_TTL)));
    l << padded(
        "  nobody answered", 22,
        QStringLiteral("%1s before that browser may ask again").arg(static_cast<long long>(agent::EXPIRE_BACKOFF)));
    l << padded("  said no", 22,
                QStringLiteral("%1, %2, %3 on the first, second and later noes")
                    .arg(backoff_text(agent::DENY_BACKOFF[0]), backoff_text(agent::DENY_BACKOFF[1]),
                         backoff_text(agent::DENY_BACKOFF[2])));
    l << padded("  and everyone else", 22,
                QStringLiteral("%1s quiet after any no").arg(static_cast<long long>(agent::GLOBAL_DENY_QUIET)));
    return l.join(QLatin1Char('\n'));
}

// ------------------------------------------------------------ the probes

PairingProbes::PairingProbes(controls::UiPorts& ui, PairingSources sources, DevOutlets outlets, BoxRunner box,
                             QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(sources)), out_(std::move(outlets)), box_(std::move(box)) {
    wiring::note("DevOutlets", out_);
    wiring::note("PairingSources", s_);
    if (!s_.bridge || !s_.knock) throw std::invalid_argument("the pairing probes need their loopback calls");
}

PairingProbes::~PairingProbes() {
    // A proof cut short by the window going must not leave the card watch held.
    if (proving_) hold(false);
}

std::shared_ptr<agent::PairingDesk> PairingProbes::desk() {
    std::shared_ptr<agent::PairingDesk> live;
    try {
        live = s_.desk ? s_.desk() : nullptr;
    } catch (const std::exception&) {
        live = nullptr;
    }
    if (live) return live;
    if (!own_desk_) {
        auto reg = s_.registry ? s_.registry() : nullptr;
        if (!reg) throw std::runtime_error("agent access is not wired in this session");
        own_desk_ = std::make_shared<agent::PairingDesk>(reg->config(), reg);
    }
    return own_desk_;
}

void PairingProbes::hold(bool on) {
    try {
        if (s_.hold_cards) s_.hold_cards(on);
    } catch (const std::exception&) {
    }
}

bool PairingProbes::box(const DetailBox& b) const {
    try {
        return box_ ? box_(b) : false;
    } catch (const std::exception&) {
        return false;
    }
}

bool PairingProbes::wait_for_workers(int ms) {
    QElapsedTimer t;
    t.start();
    while (proving_) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return true;
}

void PairingProbes::raise_pairing_request() {
    const QString title = QStringLiteral("Raise a pairing request");
    const std::optional<QString> named = ui_.prompt(
        nullptr, title,
        controls::plain_html(QStringLiteral("Which browser should it say is asking?\n\nThis name goes on the card, so "
                                            "for a store screenshot use a real browser rather than a test name.")),
        QStringLiteral("Chrome"));
    if (!named) return;
    QString name = named->simplified();
    if (name.isEmpty()) name = QString::fromLatin1(DEV_PAIR_BROWSER);
    const std::optional<int> wait = ui_.ask_number(
        nullptr, title,
        controls::plain_html(QStringLiteral(
            "Wait how many seconds before raising it?\n\nThe card is modal, so whatever is on screen when "
            "it appears is what shows behind it. A delay gives you time to leave the Developer section "
            "and go to the tab you want in the picture. 0 raises it now.")),
        8, 0, 120);
    if (!wait) return;
    if (*wait <= 0) {
        knock(name, false);
        return;
    }
    out_.say_result(QStringLiteral("Pairing"),
                    QStringLiteral("Raising the card in %1 second(s), as %2.\n\nThe clock starts when you close this. "
                                   "Go to whatever you want behind the card. It comes up on its own and nothing else "
                                   "has to be pressed.")
                        .arg(*wait)
                        .arg(name));
    ui_.single_shot(*wait * 1000, this, [this, name] { knock(name, true); });
}

void PairingProbes::knock(const QString& name, bool quiet) {
    json answer;
    try {
        answer = desk()->request(DEV_PAIR_INSTALL, name.toStdString());
    } catch (const std::exception& e) {
        if (quiet) {
            log::warningf("delayed pairing knock failed: %s", e.what());
            return;
        }
        DetailBox b{QStringLiteral("Pairing"),
                    QStringLiteral("Could not knock on the pairing desk: %1").arg(q(e.what()))};
        b.warning = true;
        box(b);
        return;
    }
    const std::string state = text_of(answer, "state");
    if (quiet) {
        if (state != "pending") log::infof("delayed pairing knock did not raise a card: %s", state);
        return;
    }
    if (state == "pending") {
        out_.say_result(QStringLiteral("Pairing"),
                        QStringLiteral("Request raised. The consent card should appear within a second or two, naming "
                                       "%1.\n\nAllow it and a scoped token is minted for a made up browser, which you "
                                       "can then revoke in the Connected software list. Not now writes the refusal "
                                       "down and stops anything asking again for six hours.")
                            .arg(name));
        return;
    }
    box(DetailBox{
        QStringLiteral("Pairing"),
        QStringLiteral("The desk answered %1 rather than raising a card.\n\nSomebody said no recently, or a "
                       "card is already up, or the hourly budget is spent. It wants %2 more second(s).\n\nUse "
                       "'Pairing: show the state' to see which, and to forget the noes.")
            .arg(q(state))
            .arg(number_of(answer, "retry_after"))});
}

void PairingProbes::prove_pairing() {
    if (proving_) return;
    std::shared_ptr<agent::PairingDesk> d;
    std::shared_ptr<agent::LocalClientRegistry> reg;
    int port = 8377;
    try {
        d = desk();
        reg = s_.registry ? s_.registry() : nullptr;
        if (s_.port) port = s_.port();
    } catch (const std::exception& e) {
        DetailBox b{QStringLiteral("Pairing"), QStringLiteral("Could not reach the pairing desk: %1").arg(q(e.what()))};
        b.warning = true;
        box(b);
        return;
    }
    if (port <= 0) port = 8377;
    proving_ = true;
    hold(true);
    const PairingSources calls = s_;
    off_main<PairingProof>(
        this, "pairing-proof", [d, reg, port, calls] { return dev_probes::prove_pairing(port, *d, reg.get(), calls); },
        [](const QString& what) {
            PairingProof p;
            p.lines << QStringLiteral("The proof stopped: %1").arg(what);
            return p;
        },
        [this](const PairingProof& p) { finish(p); });
}

void PairingProbes::finish(const PairingProof& p) {
    proving_ = false;
    hold(false);
    DetailBox b;
    b.title = QStringLiteral("Pairing");
    b.warning = p.total == 0 || p.passed != p.total || p.cleanup_failed;
    b.text = p.total == 0 ? QStringLiteral("The proof could not run.")
                          : QStringLiteral("%1 of %2 checks passed.").arg(p.passed).arg(p.total);
    b.informative = QStringLiteral(
        "This is the whole handshake without a browser: a tokenless knock, a card allowed from here, the token handed "
        "back over the same connection, and that token proving itself on the bridge. Everything it minted was cleaned "
        "up afterwards.");
    b.details = p.lines.join(QLatin1Char('\n'));
    b.copy_text = b.details;
    box(b);
    if (p.cleanup_failed)
        out_.say_result(QStringLiteral("Pairing"),
                        QStringLiteral("The client this proof minted could not be revoked. Revoke it in Connected "
                                       "software."),
                        true);
    try {
        if (s_.refresh_client_settings) s_.refresh_client_settings();
    } catch (const std::exception&) {
    }
}

void PairingProbes::show_pairing_state() {
    std::shared_ptr<agent::PairingDesk> d;
    json summary;
    try {
        d = desk();
        summary = d->summary();
    } catch (const std::exception& e) {
        DetailBox b{QStringLiteral("Pairing"), QStringLiteral("Could not read the pairing desk: %1").arg(q(e.what()))};
        b.warning = true;
        box(b);
        return;
    }
    DetailBox b;
    b.title = QStringLiteral("Pairing");
    b.text = QStringLiteral("The pairing desk, as it stands.");
    b.informative = QStringLiteral(
        "A no is remembered on purpose: a browser that was turned away does not get to ask again this afternoon. The "
        "button below is the way back for somebody who meant to say yes.");
    b.details = pairing_state_details(summary);
    const long long turned_away = number_of(summary, "denied_installs");
    if (turned_away > 0) b.action = QStringLiteral("Forget %1 no(es)").arg(turned_away);
    if (!box(b) || turned_away <= 0) return;
    int forgotten = 0;
    try {
        forgotten = d->clear_denials();
    } catch (const std::exception& e) {
        out_.say_result(QStringLiteral("Pairing"), QStringLiteral("Could not forget them: %1").arg(q(e.what())), true);
        return;
    }
    out_.say_result(QStringLiteral("Pairing"),
                    QStringLiteral("Forgotten. %1 browser(s) may ask again.").arg(forgotten));
}

}  // namespace orvane::gui::dev_probes
