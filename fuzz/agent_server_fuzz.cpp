// The agent server's request path: each input is the bytes a client sent
// on one connection, taken through the same head parsing, framing and
// serve() as the server's socket front (answer_bytes): the Host check, the
// routing, the token and Origin checks, the body read and the JSON-RPC
// handling down to the tools.  An input that does not start like an HTTP
// request is the JSON-RPC body of a well-formed POST /mcp with the
// full-access token, so the message handling is reached whatever the
// mutations do to a head.
//
// The tools answer from fakes: the GUI hop runs the call at once, the
// status, thread, block rules and change dispatch are fixed answers, the
// notes, captures and planning sides are small in-memory fakes, and the
// declared activity and browser nudge stores are real ones in a private
// folder.  The clients' tokens are fixed, so the seeds can carry them.
#include <QCoreApplication>

#include "agent/browser_nudges.h"
#include "agent/client_registry.h"
#include "agent/declared_activity.h"
#include "agent/http_wire.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/scopes.h"
#include "core/config_manager.h"
#include "data/library_seam.h"
#include "fuzz_util.h"
#include "planning/planning_access.h"

namespace {

using namespace orvane;

constexpr const char* kFullToken = "fuzz-full-0123456789abcdef0123456789abcdef";
constexpr const char* kReadToken = "fuzz-read-0123456789abcdef0123456789abcdef";
constexpr const char* kBrowserToken = "fuzz-browser-0123456789abcdef0123456789ab";

class FakeNotes : public NotesLibrary {
public:
    std::string path() const override { return {}; }
    std::vector<LibraryNote> all() const override { return {note()}; }
    std::optional<LibraryNote> get(const std::string& id) const override {
        if (id == "n1") return note();
        return std::nullopt;
    }

private:
    static LibraryNote note() {
        LibraryNote n;
        n.id = "n1";
        n.title = "Plan";
        n.body_md = "# Plan\n- ship";
        return n;
    }
};

class FakeCaptures : public BrainDumpLibrary {
public:
    std::string path() const override { return {}; }
    std::vector<LibraryCapture> all(const std::optional<std::string>&) const override { return items_; }
    LibraryCapture add(const std::string& content, const std::string& category) override {
        LibraryCapture c;
        c.id = "c" + std::to_string(items_.size());
        c.content = content;
        c.category = category;
        if (items_.size() < 50) items_.push_back(c);
        return c;
    }

private:
    std::vector<LibraryCapture> items_;
};

class FakePlanning : public planning::PlanningAccess {
public:
    json planning_brief() override { return json{{"goals", json::array()}, {"missing", json::array()}}; }
    json read_days(const std::string& start, const std::optional<std::string>&) override {
        return json::array({json{{"date", start}, {"tasks", json::array()}}});
    }
    json propose(const planning::PlanningClient&, const json& changes, const std::string&) override {
        return json{{"status", changes.is_array() && !changes.empty() ? "waiting" : "refused"}, {"id", "plan_1"}};
    }
    std::optional<json> describe(const planning::PlanningClient&, const std::string& id) override {
        if (id != "plan_1") return std::nullopt;
        return json{{"id", id}, {"status", "waiting"}};
    }
};

struct Host {
    std::unique_ptr<ConfigManager> config;
    std::shared_ptr<agent::LocalClientRegistry> registry;
    std::shared_ptr<agent::PairingDesk> desk;
    FakeNotes notes;
    FakeCaptures captures;
    FakePlanning planning;
    std::unique_ptr<agent::DeclaredActivityStore> activity;
    std::unique_ptr<agent::BrowserNudgeStore> nudges;
    std::unique_ptr<agent::OrvaneMCP> server;

    Host() {
        auto& rig = fuzz::rig();
        config = std::make_unique<ConfigManager>(rig.file("config.json"), json::object());
        registry = std::make_shared<agent::LocalClientRegistry>(*config);
        registry->register_client("Fuzz agent", "agent", {}, {"*"}, kFullToken);
        registry->register_client("Fuzz reader", "agent", {}, {"read"}, kReadToken);
        registry->register_client("Fuzz browser", "extension", {}, agent::EXTENSION_SCOPES, kBrowserToken);
        desk = std::make_shared<agent::PairingDesk>(*config, registry);
        activity = std::make_unique<agent::DeclaredActivityStore>(rig.file(agent::DECLARED_ACTIVITY_FILE));
        nudges = std::make_unique<agent::BrowserNudgeStore>(rig.file(agent::BROWSER_NUDGES_FILE), config.get());

        agent::Providers p;
        p.get_status = [] { return json{{"app_version", "0.0.0"}, {"away_mode", false}, {"mission", nullptr}}; };
        p.get_thread = [] { return std::vector<std::string>{"user: hello", "assistant: hi"}; };
        p.apply_changes = [](const json& changes) {
            return std::make_pair(changes.is_array() && changes.size() < 4, std::string("fake dispatch"));
        };
        p.notes_store = [this]() -> NotesLibrary* { return &notes; };
        p.brain_dump_store = [this]() -> BrainDumpLibrary* { return &captures; };
        p.declared_activity_store = [this] { return activity.get(); };
        p.browser_nudge_store = [this] { return nudges.get(); };
        p.block_rules = [] { return json::array({json{{"host", "example.com"}, {"path", "/feed"}}}); };
        p.planning = [this]() -> planning::PlanningAccess* { return &planning; };
        p.run_on_gui = [](const std::function<void()>& call, double, const std::shared_ptr<agent::HopTicket>& ticket) {
            if (!ticket || ticket->begin()) call();
        };
        p.registry = [this] { return registry; };
        server = std::make_unique<agent::OrvaneMCP>(std::string(), std::move(p), registry, desk);
    }
};

Host& host() {
    static int argc = 1;
    static char name[] = "fuzz_agent_server";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    (void)app;
    static Host* h = new Host;  // lives for the whole run
    return *h;
}

bool looks_like_http(std::string_view bytes) {
    for (const char* method : {"GET ", "POST ", "PUT ", "HEAD ", "OPTIONS ", "DELETE ", "PATCH "})
        if (bytes.substr(0, std::string_view(method).size()) == method) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Host& h = host();
    const auto bytes = fuzz::bytes_of(data, size);
    if (looks_like_http(bytes)) {
        (void)agent::answer_bytes(*h.server, bytes);
        return 0;
    }
    std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:8377\r\nAuthorization: Bearer " +
                          std::string(kFullToken) + "\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(bytes.size()) + "\r\n\r\n";
    request.append(bytes);
    (void)agent::answer_bytes(*h.server, request);
    return 0;
}
