#include "bridge.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include "orvane_version.h"
#include "pairing.h"

namespace orvane::mcp_bridge {

namespace {

constexpr char kNotePrefix[] = "orvane bridge: ";
// Messages nest a few levels; anything far deeper is refused before a tree
// is built, since writing it out again would recurse that deep.
constexpr int kMaxDepth = 512;

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(ws);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

bool blank(std::string_view s) { return trim(s).empty(); }

// A port: decimal digits only, 1 to 65535.
std::optional<int> read_port(std::string_view text) {
    text = trim(text);
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

// Whether brackets outside strings nest deeper than the limit.
bool too_deep(std::string_view text) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The text parsed as JSON (UTF-8 checked by the parser), or nothing.
std::optional<json> parse(std::string_view text) {
    if (too_deep(text)) return std::nullopt;
    json value = json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void ensure_curl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One POST's outcome.
struct Post {
    enum class Outcome {
        Answered,      // an HTTP answer, any status
        NotConnected,  // no connection could be made: safe to send again
        AfterSend,     // connected, then no (whole) answer: may have run
    };
    Outcome outcome = Outcome::NotConnected;
    int status = 0;
    std::string body;
    std::string kind;  // the failure's short name
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Called once the connection stands, just before the request goes out.
int mark_connected(void* user, char*, char*, int, int) {
    *static_cast<bool*>(user) = true;
    return CURL_PREREQFUNC_OK;
}

Post post(const std::string& url, const std::string& key, const std::string& body,
          std::chrono::milliseconds timeout) {
    ensure_curl();
    Post result;
    // One handle for the thread's whole life: setting it up again for every
    // message costs more than the message itself on loopback.  Connections
    // are never reused (FORBID_REUSE), so each message still has its own.
    thread_local std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    CURL* curl = handle.get();
    if (!curl) {
        result.kind = "no client";
        return result;
    }
    curl_easy_reset(curl);
    const std::string auth = "Authorization: Bearer " + key;
    curl_slist* headers = nullptr;
    if (!key.empty()) headers = curl_slist_append(headers, auth.c_str());
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Accept: application/json");
    headers = curl_slist_append(headers, "Expect:");  // no 100-continue round
    bool connected = false;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // the only peer is 127.0.0.1, never a proxy
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, USER_AGENT);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, mark_connected);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &connected);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.outcome = Post::Outcome::Answered;
        result.status = static_cast<int>(status);
    } else if (!connected) {
        long os_errno = 0;
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
        result.outcome = Post::Outcome::NotConnected;
        if (code == CURLE_OPERATION_TIMEDOUT)
            result.kind = "timeout";
        else if (code == CURLE_COULDNT_CONNECT)
            result.kind = os_errno == ECONNREFUSED ? "refused" : "unreachable";
        else
            result.kind = "network";
        result.body.clear();
    } else {
        result.outcome = Post::Outcome::AfterSend;
        result.kind = code == CURLE_OPERATION_TIMEDOUT ? "timeout" : "cut off";
        result.body.clear();
    }
    curl_slist_free_all(headers);
    return result;
}

}  // namespace

LocalReply post_local(const std::string& url, const std::string& key, const std::string& body,
                      std::chrono::milliseconds timeout) {
    const Post p = post(url, key, body, timeout);
    LocalReply r;
    r.answered = p.outcome == Post::Outcome::Answered;
    r.status = p.status;
    if (r.answered) r.body = p.body;
    return r;
}

std::string could_not_take(int status) { return "Orvane could not take that (HTTP " + std::to_string(status) + ")."; }

BridgeConfig config_from_env(const std::map<std::string, std::string>& environment) {
    BridgeConfig config;
    if (auto it = environment.find(TOKEN_ENV); it != environment.end()) config.key = std::string(trim(it->second));
    if (auto it = environment.find(PORT_ENV); it != environment.end())
        if (auto port = read_port(it->second)) config.port = *port;
    return config;
}

std::string app_version() {
    return ORVANE_VERSION;
}

json error_answer(const json& id, int code, const std::string& message) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

void note(const char* text) {
    std::fputs(kNotePrefix, stderr);
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool on_console_event(int event) {
    for (int close : CLOSE_EVENTS) {
        if (event == close) {
            note("asked to close, stopping");
            std::_Exit(0);
        }
    }
    return false;
}

Bridge::Bridge(std::string key, int port, std::chrono::milliseconds timeout, std::ostream& err, Pause pause)
    : key_(trim(key)),
      port_(port),
      timeout_(timeout),
      url_("http://127.0.0.1:" + std::to_string(port) + "/mcp"),
      err_(err),
      pause_(pause ? std::move(pause) : Pause([](std::chrono::milliseconds gap) { std::this_thread::sleep_for(gap); })) {}

void Bridge::note(const std::string& text) {
    err_ << kNotePrefix << text << '\n';
    err_.flush();
    err_.clear();  // a standard error that cannot be written is ignored
}

int Bridge::serve(std::istream& input, std::ostream& output) {
    note("started, talking to " + url_);
    std::string line;
    while (std::getline(input, line)) {
        const std::string_view text = trim(line);
        if (text.empty()) continue;
        std::optional<json> answer;
        if (auto value = parse(text))
            answer = forward(*value);
        else
            answer = error_answer(nullptr, -32700, PARSE_ERROR);
        if (!answer) continue;
        output << dump(*answer) << '\n';
        output.flush();
        output.clear();  // a reader that went away: keep serving to the end of input
    }
    note("stdin closed, stopping");
    return 0;
}

std::optional<json> Bridge::forward(const json& message) {
    if (!message.is_array()) return forward_one(message);
    // A batch: one request each, in order (the server takes single
    // messages only).  An element that is itself an array is not a message.
    json answers = json::array();
    for (const auto& element : message)
        if (auto answer = forward_one(element)) answers.push_back(std::move(*answer));
    if (answers.empty()) return std::nullopt;
    return answers;
}

std::optional<json> Bridge::forward_one(const json& message) {
    if (!message.is_object()) return error_answer(nullptr, -32600, NOT_A_MESSAGE);
    const auto id_it = message.find("id");
    const bool notification = id_it == message.end();
    const json id = notification ? json(nullptr) : *id_it;
    std::string key = key_;
    const bool paired_key = key.empty() && pairing_;
    if (paired_key) {
        key = pairing_->key();
        if (key.empty()) {
            // Nothing to tell Orvane yet; a request waits for the person's answer.
            if (notification) return std::nullopt;
            key = pairing_->wait_for_key(PAIR_WAIT);
            if (key.empty()) return error_answer(id, -32000, pairing_->no_key_reason());
        }
    }
    if (key.empty()) {
        if (notification) return std::nullopt;
        return error_answer(id, -32000, NO_KEY);
    }
    const std::string body = dump(message);
    Post reply;
    for (int attempt = 1; attempt <= RETRIES; ++attempt) {
        reply = post(url_, key, body, timeout_);
        if (reply.outcome != Post::Outcome::NotConnected) break;
        if (attempt < RETRIES) pause_(RETRY_GAP);
    }
    if (reply.outcome == Post::Outcome::NotConnected) {
        note("Orvane is not reachable (" + reply.kind + ")");
        if (notification) return std::nullopt;
        return error_answer(id, -32000, NOT_RUNNING);
    }
    if (reply.outcome == Post::Outcome::AfterSend) {
        note("Orvane is not reachable (" + reply.kind + ")");
        if (notification) return std::nullopt;
        return error_answer(id, -32000, NO_ANSWER_IN_TIME);
    }
    if (reply.status < 200 || reply.status > 299) {
        note("Orvane answered " + std::to_string(reply.status));
        if (paired_key && reply.status == 401) pairing_->refused(key);
        if (notification) return std::nullopt;
        if (reply.status == 401 || reply.status == 409) return error_answer(id, -32000, BAD_KEY);
        const std::optional<json> parsed = blank(reply.body) ? std::optional<json>(json::object()) : parse(reply.body);
        if (parsed && parsed->is_object() && parsed->contains("jsonrpc")) return parsed;
        return error_answer(id, -32000, could_not_take(reply.status));
    }
    if (reply.status == 202 || blank(reply.body)) return std::nullopt;
    // Notifications never get an answer, whatever the main program says.
    if (notification) return std::nullopt;
    auto parsed = parse(reply.body);
    if (!parsed) return error_answer(id, -32000, UNREADABLE_ANSWER);
    return parsed;
}

int main(const std::vector<std::string>& args) {
    std::map<std::string, std::string> environment;
    for (const char* name : {TOKEN_ENV, PORT_ENV})
        if (const char* value = std::getenv(name)) environment[name] = value;
    BridgeConfig config = config_from_env(environment);
    for (const auto& arg : args) {
        if (arg == "--version") {
            const std::string version = app_version();
            std::fputs(version.empty() ? "unknown" : version.c_str(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
            return 0;
        }
    }
    exit_when_asked();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--port") continue;
        if (i + 1 < args.size())
            if (auto port = read_port(args[i + 1])) config.port = *port;
        break;
    }
    if (!standard_streams_ready()) {
        note("no stdin or stdout to talk over");
        return 2;
    }
    Bridge bridge(config.key, config.port, TIMEOUT, std::cerr);
    // The Claude extension starts the bridge with no key and the pairing
    // switch; a key in the environment (set up by hand) still wins.
    std::optional<Pairing> pairing;
    const bool pair = std::find(args.begin(), args.end(), PAIR_SWITCH) != args.end();
    if (pair && config.key.empty()) {
        const std::string file = key_file_path(user_config_folder());
        if (file.empty()) {
            note("no settings folder to keep a key in, so no pairing");
        } else {
            pairing.emplace(config.port, file, std::cerr);
            pairing->start();
            bridge.use_pairing(&*pairing);
        }
    }
    return bridge.serve(std::cin, std::cout);
}

}  // namespace orvane::mcp_bridge
