// OrvaneMCP, the bridge Claude Desktop starts: every JSON-RPC message that
// arrives as a line on standard input is posted to the agent-access server
// on 127.0.0.1 with the bridge's own key, and the answer goes out on
// standard output as one line.  It stores nothing, remembers nothing from
// one message to the next and decides nothing: the key's scopes settle
// what the main program allows.  Standard output carries the protocol only;
// what the bridge says about itself goes to standard error, and is only
// ever states and HTTP codes, never a message's content.
//
// It links nothing of the main program and no GUI toolkit, so it starts at
// once: the C++ library, libcurl and nlohmann only.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform.h"

namespace orvane::mcp_bridge {

using json = nlohmann::ordered_json;

inline constexpr int DEFAULT_PORT = 8377;
inline constexpr char TOKEN_ENV[] = "ORVANE_MCP_TOKEN";
inline constexpr char PORT_ENV[] = "ORVANE_MCP_PORT";
inline constexpr int RETRIES = 3;  // attempts in all
inline constexpr std::chrono::milliseconds RETRY_GAP{700};
inline constexpr std::chrono::seconds TIMEOUT{30};

inline constexpr char NOT_RUNNING[] =
    "Orvane is not answering on this PC. Open Orvane, and check that Settings, About and advanced, Agent access "
    "is switched on.";
inline constexpr char BAD_KEY[] =
    "Orvane did not accept this connection's key. In Orvane, open Settings, About and advanced, Agent access, and "
    "press Connect Claude, which needs nothing copied. Or press Set up by hand instead there and copy the setup "
    "again.";
inline constexpr char NO_KEY[] =
    "This connection has no key. In Orvane, open Settings, About and advanced, Agent access, and press Connect "
    "Claude, which needs nothing copied. Or press Set up by hand instead there and copy the setup into Claude "
    "Desktop again.";
// The message may have reached Orvane (it was sent, or the answer was cut
// off), so it is never sent again: a tool call must not run twice.
inline constexpr char NO_ANSWER_IN_TIME[] =
    "Orvane did not answer in time. It may still have done what was asked; check in Orvane before asking again.";
inline constexpr char NOT_A_MESSAGE[] = "Expected a JSON-RPC message.";
inline constexpr char PARSE_ERROR[] = "Parse error";
inline constexpr char UNREADABLE_ANSWER[] = "Orvane's answer could not be read.";
// "Orvane could not take that (HTTP {code})."
std::string could_not_take(int status);

inline constexpr char USER_AGENT[] = "Orvane/1 (mcp bridge)";

// The key (trimmed; empty means none) and the port from the environment.
struct BridgeConfig {
    std::string key;
    int port = DEFAULT_PORT;
};
BridgeConfig config_from_env(const std::map<std::string, std::string>& environment);

// The program's version (the main program's own), or empty when unknown.
std::string app_version();

// A JSON-RPC error response built by the bridge.
json error_answer(const json& id, int code, const std::string& message);

// One POST of a JSON body to the agent-access server, with the key as the
// bearer when there is one.  `answered`: an HTTP answer came (any status).
struct LocalReply {
    bool answered = false;
    int status = 0;
    std::string body;
};
LocalReply post_local(const std::string& url, const std::string& key, const std::string& body,
                      std::chrono::milliseconds timeout);

class Pairing;

class Bridge {
public:
    // The wait between two attempts; tests give one that only records.
    using Pause = std::function<void(std::chrono::milliseconds)>;

    // `err` gets the notes (standard error in the program).  The timeout
    // is a constructor value only: the program uses TIMEOUT.
    Bridge(std::string key, int port, std::chrono::milliseconds timeout, std::ostream& err, Pause pause = {});

    const std::string& key() const { return key_; }
    int port() const { return port_; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    // "http://127.0.0.1:{port}/mcp"
    const std::string& url() const { return url_; }

    // Pairing mode: with no key of its own the bridge takes the key the
    // pairing collects, and hands back a key Orvane refused.
    void use_pairing(Pairing* pairing) { pairing_ = pairing; }

    // Reads lines until `input` ends; one answer line per answer, flushed.
    int serve(std::istream& input, std::ostream& output);

    // The answer to one parsed value (a message or a batch), or nothing.
    std::optional<json> forward(const json& message);

private:
    std::optional<json> forward_one(const json& message);
    void note(const std::string& text);

    std::string key_;
    int port_;
    std::chrono::milliseconds timeout_;
    std::string url_;
    std::ostream& err_;
    Pause pause_;
    Pairing* pairing_ = nullptr;
};

// The program: the arguments after the program name (a `--mcp-bridge`
// among them is ignored); the exit code.
int main(const std::vector<std::string>& args);

}  // namespace orvane::mcp_bridge
