#include "pairing.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>

#include "bridge.h"
#include "platform.h"

namespace orvane::mcp_bridge {

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kAskTimeout{10};

// Paths are UTF-8 text here, whatever the system's own code page.
fs::path from_utf8(const std::string& s) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

std::string to_utf8(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

double number_or(const json& answer, const char* name, double fallback) {
    auto it = answer.find(name);
    if (it == answer.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : fallback;
}

std::string text_or_empty(const json& answer, const char* name) {
    auto it = answer.find(name);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string key_file_path(const std::string& config_folder) {
    if (config_folder.empty()) return {};
    return to_utf8(from_utf8(config_folder) / KEY_FOLDER / KEY_FILE);
}

KeptKey read_kept(const std::string& path) {
    KeptKey kept;
    std::ifstream in(from_utf8(path), std::ios::binary);
    if (!in) return kept;
    std::stringstream text;
    text << in.rdbuf();
    const json value = json::parse(text.str(), nullptr, false);
    if (!value.is_object()) return kept;
    kept.install_id = text_or_empty(value, "install_id");
    kept.token = text_or_empty(value, "token");
    return kept;
}

bool write_kept(const std::string& path, const KeptKey& kept) {
    std::error_code ec;
    fs::create_directories(from_utf8(path).parent_path(), ec);
    json value = json::object();
    value["install_id"] = kept.install_id;
    if (!kept.token.empty()) value["token"] = kept.token;
    return write_private_file(path, value.dump(2) + "\n");
}

std::string new_install_id() {
    std::random_device random;
    std::ostringstream id;
    id << "claude-";
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 24; ++i) id << hex[random() & 15u];
    return id.str();
}

Pairing::Pairing(int port, std::string key_file, std::ostream& err)
    : port_(port), key_file_(std::move(key_file)), err_(err) {}

Pairing::~Pairing() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Pairing::note(const std::string& text) {
    std::lock_guard lock(mu_);
    err_ << "orvane bridge: " << text << '\n';
    err_.flush();
    err_.clear();
}

void Pairing::start() {
    KeptKey kept = read_kept(key_file_);
    bool keep = false;
    if (kept.install_id.empty()) {
        kept.install_id = new_install_id();
        keep = true;
    }
    {
        std::lock_guard lock(mu_);
        install_id_ = kept.install_id;
        key_ = kept.token;
    }
    if (keep && !write_kept(key_file_, kept)) note("pairing: could not keep the install id");
    if (!kept.token.empty()) {
        note("pairing: using the key Orvane gave earlier");
    } else {
        note("pairing: no key yet, asking Orvane");
    }
    {
        std::lock_guard lock(mu_);
        asking_ = kept.token.empty();
        waiting_on_answer_ = asking_;
    }
    thread_ = std::thread([this] { run(); });
}

std::string Pairing::no_key_reason() const {
    std::lock_guard lock(mu_);
    return unreachable_ ? NOT_RUNNING : NOT_PAIRED;
}

std::string Pairing::key() const {
    std::lock_guard lock(mu_);
    return key_;
}

std::string Pairing::wait_for_key(std::chrono::milliseconds limit) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, limit, [this] { return !key_.empty() || !waiting_on_answer_ || stopping_; });
    return key_;
}

void Pairing::refused(const std::string& key) {
    std::string install_id;
    {
        std::lock_guard lock(mu_);
        if (key.empty() || key != key_) return;
        key_.clear();
        asking_ = true;
        waiting_on_answer_ = true;
        install_id = install_id_;
    }
    if (!write_kept(key_file_, KeptKey{install_id, {}})) note("pairing: could not forget the refused key");
    note("pairing: Orvane refused the kept key, asking again");
    cv_.notify_all();
}

bool Pairing::rest(double seconds, bool waiting_on_answer) {
    seconds = std::clamp(seconds, 0.1, LONGEST_WAIT);
    std::unique_lock lock(mu_);
    if (waiting_on_answer_ != waiting_on_answer) {
        waiting_on_answer_ = waiting_on_answer;
        cv_.notify_all();
    }
    cv_.wait_for(lock, std::chrono::milliseconds(static_cast<long long>(seconds * 1000)), [this] { return stopping_; });
    return !stopping_;
}

void Pairing::run() {
    const std::string base = "http://127.0.0.1:" + std::to_string(port_);
    std::string request_id;
    for (;;) {
        std::string install_id;
        {
            std::unique_lock lock(mu_);
            // While the kept key works there is nothing to ask.
            cv_.wait(lock, [this] { return asking_ || stopping_; });
            if (stopping_) return;
            install_id = install_id_;
            if (!waiting_on_answer_) {
                // A knock goes out: a message may wait for its answer.
                waiting_on_answer_ = true;
                cv_.notify_all();
            }
        }
        json body = json::object();
        std::string path;
        if (request_id.empty()) {
            path = PAIR_APP_PATH;
            body["app"] = PAIR_APP;
            body["install_id"] = install_id;
            body["client"] = PAIR_CLIENT;
        } else {
            path = PAIR_STATUS_PATH;
            body["request_id"] = request_id;
            body["install_id"] = install_id;
        }
        const LocalReply reply = post_local(base + path, std::string(), body.dump(), kAskTimeout);
        const json answer = reply.answered && reply.status == 200 ? json::parse(reply.body, nullptr, false) : json();
        {
            std::lock_guard lock(mu_);
            unreachable_ = !reply.answered;
        }
        if (!answer.is_object()) {
            request_id.clear();
            note(reply.answered ? "pairing: Orvane answered " + std::to_string(reply.status)
                                : std::string("pairing: Orvane is not reachable"));
            if (!rest(UNREACHABLE_WAIT, false)) return;
            continue;
        }
        const std::string state = text_or_empty(answer, "state");
        if (state == "pending") {
            if (request_id.empty()) note("pairing: waiting for the person to answer in Orvane");
            request_id = text_or_empty(answer, "request_id");
            if (!rest(number_or(answer, "poll_after", 2), true)) return;
            continue;
        }
        request_id.clear();
        if (state == "allowed") {
            const std::string token = text_or_empty(answer, "token");
            if (!token.empty()) {
                if (!write_kept(key_file_, KeptKey{install_id, token}))
                    note("pairing: could not keep the key; it holds until Claude closes");
                {
                    std::lock_guard lock(mu_);
                    key_ = token;
                    asking_ = false;
                    waiting_on_answer_ = false;
                }
                cv_.notify_all();
                note("pairing: allowed, key kept");
                continue;
            }
            // Allowed, but the key went to an earlier poll: ask afresh.
            if (!rest(POLL_WAIT, true)) return;
            continue;
        }
        double wait = DOOR_SHUT_WAIT;
        if (state == "denied" || state == "expired" || state == "busy") wait = number_or(answer, "retry_after", 60);
        else if (state == "unknown") wait = POLL_WAIT;
        note("pairing: " + (state.empty() ? std::string("no state") : state) + ", asking again in " +
             std::to_string(static_cast<long long>(std::ceil(std::clamp(wait, 0.1, LONGEST_WAIT)))) + " s");
        if (!rest(wait, state == "unknown")) return;
    }
}

}  // namespace orvane::mcp_bridge
