#include "gui/developer/dev_probes/agent_probes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <stdexcept>

#include "agent/browser_clients.h"
#include "agent/client_registry.h"
#include "agent/declared_activity.h"
#include "agent/mcp_messages.h"
#include "agent/scopes.h"
#include "core/clock.h"
#include "core/slot_census.h"
#include "gui/developer/dev_probes/text_helpers.h"

namespace orvane::gui::dev_probes {

namespace {

const char* const kEight = "        ";

// The bare names the fake report uses, and the label it must have refused.
constexpr const char* kFakeSites[] = {"example.com", "example.org", "example.net"};
constexpr const char* kFakeUrl = "shop.example/cart/items?ref=dev";

std::string body_for(const std::string& tool) {
    return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":{}}})";
}

std::string curl_line(const std::string& url, const std::string& token, const std::string& origin,
                      const std::string& tool) {
    std::string line = "  curl -s " + url;
    if (!token.empty()) line += " -H \"Authorization: Bearer " + token + "\"";
    line += " -H \"Origin: " + origin + "\"";
    line += " -d '" + body_for(tool) + "'";
    return line;
}

QString plural(long long n, const char* word) { return QStringLiteral("%1 %2(s)").arg(n).arg(QLatin1String(word)); }

int content_blocks(const json& payload) {
    const json* result = payload.contains("result") ? &payload["result"] : nullptr;
    if (!result || !result->is_object() || !result->contains("content") || !(*result)["content"].is_array()) return 0;
    return static_cast<int>((*result)["content"].size());
}

bool result_is_error(const json& payload) {
    if (!payload.contains("result") || !payload["result"].is_object()) return false;
    const json& e = payload["result"].value("isError", json(false));
    return e.is_boolean() && e.get<bool>();
}

std::string first_text(const json& payload) {
    if (content_blocks(payload) == 0) return {};
    const json& block = payload["result"]["content"][0];
    return block.is_object() && block.contains("text") && block["text"].is_string() ? block["text"].get<std::string>()
                                                                                    : std::string();
}

}  // namespace

// ------------------------------------------------------------ the routines

BridgeProof prove_bridge(const std::string& url, const std::string& token, bool full_access, const BridgeCaller& call) {
    BridgeProof p;
    const std::string origin = agent::EXTENSION_ORIGIN;
    auto check = [&p](bool ok, const QString& label, const QString& detail) {
        p.lines << (ok ? QStringLiteral("PASS  ") : QStringLiteral("FAIL  ")) + label;
        if (!detail.isEmpty()) p.lines << QLatin1String(kEight) + detail;
        ++p.total;
        if (ok) ++p.passed;
    };

    const BridgeReply status = call(url, token, origin, "get_status", "POST", json::object());
    if (status.status == 0) {
        check(false, QStringLiteral("get_status from the pinned origin"),
              QStringLiteral("nothing is listening on %1. Switch agent access on and try again.").arg(q(url)));
        p.nothing_listening = true;
        return p;
    }
    check(status.status == 200 && !status.payload.contains("error") && !result_is_error(status.payload),
          QStringLiteral("get_status from the pinned origin"),
          QStringLiteral("HTTP %1, answered with %2 content block(s)")
              .arg(status.status)
              .arg(content_blocks(status.payload)));

    if (full_access) {
        p.lines << QStringLiteral(
            "SKIP  out of scope call: this client has been given Full access, so nothing is out of scope");
    } else {
        const BridgeReply scoped = call(url, token, origin, "add_task", "POST", json::object());
        json code;
        if (scoped.payload.contains("error") && scoped.payload["error"].is_object())
            code = scoped.payload["error"].value("code", json());
        const bool denied = code.is_number_integer() && code.get<long long>() == agent::SCOPE_DENIED;
        check(scoped.status == 200 && denied, QStringLiteral("add_task is refused by scope, not run"),
              QStringLiteral("HTTP %1, JSON-RPC error code %2")
                  .arg(scoped.status)
                  .arg(code.is_null() ? QStringLiteral("None") : q(code.dump())));
    }

    const BridgeReply other =
        call(url, token, "chrome-extension://" + std::string(32, 'a'), "get_status", "POST", json::object());
    check(other.status == 403, QStringLiteral("a different extension id is turned away"),
          QStringLiteral("HTTP %1").arg(other.status));

    const BridgeReply bare = call(url, {}, origin, "get_status", "POST", json::object());
    check(bare.status == 401, QStringLiteral("no token is turned away"), QStringLiteral("HTTP %1").arg(bare.status));

    const BridgeReply pre = call(url, {}, origin, {}, "OPTIONS", json::object());
    const std::string allow = pre.header("Access-Control-Allow-Origin");
    check((pre.status == 200 || pre.status == 204) && allow == origin,
          QStringLiteral("the CORS preflight allows the pinned origin"),
          QStringLiteral("HTTP %1, Allow-Origin %2")
              .arg(pre.status)
              .arg(allow.empty() ? QStringLiteral("(none)") : q(allow)));
    return p;
}

QString test_client_details(const std::string& id, const std::string& token, const std::string& origin,
                            const std::string& scopes, const std::string& url) {
    QStringList l;
    l << q("id: " + id) << q("token: " + token) << q("pinned origin: " + origin) << q("scopes: " + scopes) << QString();
    l << QStringLiteral("Should work (its own origin, in scope):") << q(curl_line(url, token, origin, "get_status"))
      << QString();
    l << QStringLiteral("Should be refused by scope and never run:") << q(curl_line(url, token, origin, "add_task"))
      << QString();
    l << QStringLiteral("Should be 403 (an origin it is not pinned to):")
      << q(curl_line(url, token, "chrome-extension://other", "get_status")) << QString();
    l << QStringLiteral("Should be 401 (no token at all):") << q(curl_line(url, {}, origin, "get_status"));
    return l.join(QLatin1Char('\n'));
}

json fake_activity_arguments(double now) {
    const long long t = static_cast<long long>(now);
    json entries = json::array();
    const int seconds[] = {300, 180, 60};
    for (int i = 0; i < 3; ++i) entries.push_back({{"label", kFakeSites[i]}, {"seconds", seconds[i]}});
    entries.push_back({{"label", kFakeUrl}, {"seconds", 90}});
    return json{{"source", "chrome"}, {"kind", "site"},     {"started", t - 600},
                {"ended", t},         {"entries", entries}, {"current", {{"label", kFakeSites[0]}}}};
}

// ------------------------------------------------------------ the probes

AgentProbes::AgentProbes(AgentSources sources, DevOutlets outlets, BoxRunner box, QObject* parent)
    : QObject(parent), s_(std::move(sources)), out_(std::move(outlets)), box_(std::move(box)) {
    wiring::note("DevOutlets", out_);
    wiring::note("AgentSources", s_);
    if (!s_.bridge) throw std::invalid_argument("the agent probes need their loopback call");
}

std::shared_ptr<agent::LocalClientRegistry> AgentProbes::registry(QString* error) const {
    try {
        auto r = s_.registry ? s_.registry() : nullptr;
        if (!r && error) *error = QStringLiteral("agent access is not wired in this session");
        return r;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
    }
    return nullptr;
}

BridgeReply program_bridge_call(const std::string& url, const std::string& token, const std::string& origin,
                                const std::string& tool, const std::string& method, const json& arguments) {
    return dev_bridge_call(url, token, origin, tool, method, arguments);
}

BridgeCaller AgentProbes::caller() const { return s_.bridge; }

std::string AgentProbes::url() const {
    int port = 0;
    try {
        port = s_.port ? s_.port() : 0;
    } catch (const std::exception&) {
    }
    return bridge_url(port > 0 ? port : 8377);
}

bool AgentProbes::box(const DetailBox& b) const {
    try {
        return box_ ? box_(b) : false;
    } catch (const std::exception&) {
        return false;
    }
}

void AgentProbes::refresh_clients() const {
    try {
        if (s_.refresh_client_settings) s_.refresh_client_settings();
    } catch (const std::exception&) {
    }
}

void AgentProbes::refresh_browsing() const {
    try {
        if (s_.refresh_browsing_report) s_.refresh_browsing_report();
    } catch (const std::exception&) {
    }
}

template <class T>
void AgentProbes::off_main_counted(const char* name, std::function<T()> job, std::function<T(const QString&)> on_throw,
                                   std::function<void(const T&)> back) {
    ++running_;
    off_main<T>(this, name, std::move(job), std::move(on_throw), [this, back = std::move(back)](const T& answer) {
        --running_;
        try {
            back(answer);
        } catch (const std::exception& e) {
            out_.say_result(QStringLiteral("Agent access"), QString::fromUtf8(e.what()), true);
        }
    });
}

bool AgentProbes::wait_for_workers(int ms) {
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

void AgentProbes::register_test_client() {
    QString err;
    auto reg = registry(&err);
    std::pair<agent::LocalClient, std::string> made;
    try {
        if (!reg) throw std::runtime_error(err.toStdString());
        made = reg->register_client(DEV_TEST_CLIENT_NAME, "extension", DEV_TEST_CLIENT_ORIGIN, {"read"});
    } catch (const std::exception& e) {
        DetailBox b{QStringLiteral("Local clients"), QStringLiteral("Could not register: %1").arg(q(e.what()))};
        b.warning = true;
        box(b);
        return;
    }
    const auto& [client, token] = made;
    DetailBox b;
    b.title = QStringLiteral("Throwaway test client registered");
    b.text = QStringLiteral("A read-only client is now in the registry.");
    // The token stays masked until "Show the token" is ticked; the copy is
    // the whole text, marked secret and taken back after a minute.
    b.details = test_client_details(client.id, masked_token(token), client.origin, client.scope_summary(), url());
    b.revealed_details = test_client_details(client.id, token, client.origin, client.scope_summary(), url());
    b.copy_text = b.revealed_details;
    b.copy_secret = true;
    box(b);
    refresh_clients();
}

void AgentProbes::list_local_clients() {
    QString err;
    auto reg = registry(&err);
    std::vector<agent::LocalClient> clients;
    try {
        if (!reg) throw std::runtime_error(err.toStdString());
        clients = reg->list_clients();
    } catch (const std::exception& e) {
        DetailBox b{QStringLiteral("Local clients"),
                    QStringLiteral("Could not read the registry: %1").arg(q(e.what()))};
        b.warning = true;
        box(b);
        return;
    }
    if (clients.empty()) {
        box(DetailBox{QStringLiteral("Local clients"), QStringLiteral("The registry is empty.")});
        return;
    }
    QStringList rows;
    std::vector<std::string> throwaway;
    for (const auto& c : clients) {
        if (!rows.isEmpty()) rows << QString();
        rows << q(c.id + "  " + c.name);
        rows << q("    kind=" + c.kind + " enabled=" + (c.enabled ? "True" : "False") +
                  " origin=" + (c.origin.empty() ? std::string("(none expected)") : c.origin));
        rows << q("    can do: " + c.scope_summary());
        rows << q("    last used: " + agent::last_seen_text(c.last_seen));
        if (c.name == DEV_TEST_CLIENT_NAME) throwaway.push_back(c.id);
    }
    DetailBox b;
    b.title = QStringLiteral("Local clients");
    b.text = plural(static_cast<long long>(clients.size()), "registered client") + QLatin1Char('.');
    b.details = rows.join(QLatin1Char('\n'));
    if (!throwaway.empty())
        b.action =
            QStringLiteral("Revoke %1").arg(plural(static_cast<long long>(throwaway.size()), "throwaway client"));
    if (!box(b) || throwaway.empty()) return;
    for (const auto& id : throwaway) {
        try {
            reg->revoke(id);
        } catch (const std::exception&) {
            // one that will not go leaves the others to go on
        }
    }
    refresh_clients();
}

void AgentProbes::connect_browser_extension() {
    try {
        if (s_.connect_browser_extension) {
            s_.connect_browser_extension();
            return;
        }
        box(DetailBox{QStringLiteral("Browser extension"),
                      QStringLiteral("The Settings page is not built in this session, so there is nothing to connect "
                                     "through.")});
    } catch (const std::exception& e) {
        DetailBox b{QStringLiteral("Browser extension"), QString::fromUtf8(e.what())};
        b.warning = true;
        box(b);
    }
}

std::optional<std::pair<agent::LocalClient, std::string>> AgentProbes::extension_key(const QString& title) const {
    QString err;
    auto reg = registry(&err);
    std::optional<agent::LocalClient> client;
    std::string token;
    try {
        if (!reg) throw std::runtime_error(err.toStdString());
        client = reg->extension_client();
        if (client) token = reg->token_for(client->id);
    } catch (const std::exception& e) {
        DetailBox b{title, QStringLiteral("Could not read the registry: %1").arg(q(e.what()))};
        b.warning = true;
        box(b);
        return std::nullopt;
    }
    if (!client) {
        box(DetailBox{
            title, QStringLiteral("The extension is not registered yet. Press Connect the browser extension first.")});
        return std::nullopt;
    }
    return std::make_pair(*client, token);
}

void AgentProbes::prove_extension_bridge() {
    const auto key = extension_key(QStringLiteral("Browser extension"));
    if (!key) return;
    const agent::LocalClient& client = key->first;
    const std::string& token = key->second;
    const bool full = client.full_access();
    const std::string u = url();
    const BridgeCaller call = caller();
    off_main_counted<BridgeProof>(
        "dev-prove-bridge", [u, token, full, call] { return prove_bridge(u, token, full, call); },
        [](const QString& what) {
            BridgeProof p;
            p.lines << QStringLiteral("FAIL  the checks could not run") << QLatin1String(kEight) + what;
            p.total = 1;
            return p;
        },
        [this](const BridgeProof& p) {
            if (p.nothing_listening) {
                DetailBox b{QStringLiteral("Browser extension"), p.lines.join(QLatin1Char('\n'))};
                b.warning = true;
                box(b);
                return;
            }
            const bool green = p.passed == p.total;
            DetailBox b;
            b.title = QStringLiteral("Browser extension bridge");
            b.warning = !green;
            b.text = QStringLiteral("%1 of %2 checks passed.").arg(p.passed).arg(p.total);
            b.informative = green ? QStringLiteral(
                                        "All green means the bridge is fine and any problem in Chrome is the "
                                        "extension's.")
                                  : QStringLiteral("Something on the Orvane side is not behaving.");
            b.details = p.lines.join(QLatin1Char('\n'));
            b.copy_text = b.details;
            box(b);
        });
}

void AgentProbes::declare_fake_activity() {
    const auto key = extension_key(QStringLiteral("Browsing time"));
    if (!key) return;
    const std::string& token = key->second;
    const std::string u = url();
    const BridgeCaller call = caller();
    const json args = fake_activity_arguments(orvane::now());
    off_main_counted<BridgeReply>(
        "dev-declare-activity",
        [u, token, call, args] { return call(u, token, agent::EXTENSION_ORIGIN, "declare_activity", "POST", args); },
        [](const QString& what) {
            BridgeReply r;
            r.payload = json{{"_reason", what.toStdString()}};
            return r;
        },
        [this, u](const BridgeReply& r) {
            if (r.status == 0) {
                DetailBox b{
                    QStringLiteral("Browsing time"),
                    QStringLiteral("Nothing is listening on %1. Switch agent access on and try again.").arg(q(u))};
                b.warning = true;
                box(b);
                return;
            }
            if (r.payload.contains("error")) {
                const json& e = r.payload["error"];
                const std::string msg = e.is_object() && e.contains("message") && e["message"].is_string()
                                            ? e["message"].get<std::string>()
                                            : e.dump();
                DetailBox b{QStringLiteral("Browsing time"),
                            QStringLiteral("Orvane refused it: %1\n\nIf that mentions a scope, the extension client is "
                                           "still on the older grant. Press Connect the browser extension, or restart "
                                           "Orvane.")
                                .arg(q(msg))};
                b.warning = true;
                box(b);
                return;
            }
            const QString answer = q(first_text(r.payload));
            refresh_browsing();
            DetailBox b;
            b.title = QStringLiteral("Browsing time");
            b.warning = result_is_error(r.payload);
            b.text = QStringLiteral("Reported three fake sites and one URL.");
            b.informative = QStringLiteral(
                "Three should be accepted and exactly one refused: the one carrying a path and a query. Settings, "
                "Agent access now shows the three. Use Show what the browser reported to clear them again.");
            b.details = QStringLiteral("HTTP %1\n\n%2").arg(r.status).arg(answer);
            b.copy_text = answer;
            box(b);
        });
}

void AgentProbes::show_declared_activity() {
    agent::DeclaredActivityStore* store = nullptr;
    try {
        store = s_.declared_activity ? s_.declared_activity() : nullptr;
    } catch (const std::exception&) {
        store = nullptr;
    }
    if (!store) {
        box(DetailBox{QStringLiteral("Browsing time"),
                      QStringLiteral("This Orvane session has no declared activity store. It is attached by main at "
                                     "startup.")});
        return;
    }
    QStringList lines;
    std::vector<std::string> days;
    std::size_t today = 0;
    try {
        days = store->days();
        today = store->count();
        const std::size_t shown_days = std::min<std::size_t>(days.size(), 14);
        for (std::size_t i = 0; i < shown_days; ++i) {
            const auto rows = store->top(days[i], {}, {}, 15);
            lines << q(days[i] + "  (" + agent::humanize_seconds(store->total_seconds(days[i])) + " over " +
                       std::to_string(rows.size()) + " shown)");
            for (const auto& row : rows)
                lines << q("    [" + row.source + "/" + row.kind + "] " + row.label + "  " +
                           agent::humanize_seconds(row.seconds) + "  (" + std::to_string(row.reports) + " report(s))");
        }
        for (const auto& claim : store->current()) lines << q("right now, per " + claim.source + ": " + claim.label);
    } catch (const std::exception& e) {
        DetailBox b{QStringLiteral("Browsing time"), QString::fromUtf8(e.what())};
        b.warning = true;
        box(b);
        return;
    }
    if (lines.isEmpty()) lines << QStringLiteral("Nothing has been reported.");
    DetailBox b;
    b.title = QStringLiteral("What the browser reported");
    b.text = QStringLiteral("%1 on file, %2 today.")
                 .arg(plural(static_cast<long long>(days.size()), "day"))
                 .arg(plural(static_cast<long long>(today), "site"));
    b.informative = QStringLiteral(
        "Site names and seconds only. No addresses, no order, no timeline. None of this is ever put in front of the "
        "AI.");
    b.details = lines.join(QLatin1Char('\n'));
    b.action = QStringLiteral("Forget all of it");
    if (!box(b)) return;
    std::size_t gone = 0;
    try {
        gone = store->forget_all();
    } catch (const std::exception& e) {
        DetailBox w{QStringLiteral("Browsing time"), QString::fromUtf8(e.what())};
        w.warning = true;
        box(w);
        return;
    }
    refresh_browsing();
    box(DetailBox{QStringLiteral("Browsing time"),
                  QStringLiteral("Forgotten. %1 gone.").arg(plural(static_cast<long long>(gone), "row"))});
}

}  // namespace orvane::gui::dev_probes
