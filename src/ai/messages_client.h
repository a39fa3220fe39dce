// A thin client of the model service's Messages API over the program's one
// HttpClient: one create-message call, plain or streamed.  Answers are the
// service's JSON as they came (for a stream, the message put together from
// its events), so the clean-up functions read both the same way.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/http_client.h"
#include "core/json.h"

namespace orvane::ai {

// The API version every request names (the one the pinned official SDK sends).
inline constexpr const char* ANTHROPIC_VERSION = "2026-10-21";
// The service's own address, for the personal key.
inline constexpr const char* VENDOR_BASE_URL = "https://api.anthropic.com";

// A request that got no usable answer.  Its text names the kind of failure
// the way the offline flag reads it ("Connection error.", "Request timed
// out.", "Error code: 503 - ..."); it never holds the key or the address.
class MessagesError : public std::runtime_error {
public:
    enum class Kind { Connection, Timeout, Status, Stream, Setup };
    MessagesError(Kind kind, int status, std::string type, const std::string& text)
        : std::runtime_error(text), kind_(kind), status_(status), type_(std::move(type)) {}
    Kind kind() const { return kind_; }
    int status() const { return status_; }  // the HTTP status, 0 without one
    // The service's error type ("overloaded_error", "authentication_error", ...), or "".
    const std::string& type() const { return type_; }

private:
    Kind kind_;
    int status_;
    std::string type_;
};

class MessagesClient {
public:
    // `base_url` without a trailing "/"; the key goes in x-api-key.
    MessagesClient(std::string base_url, std::string api_key, http::Options options = {});

    const std::string& base_url() const { return base_url_; }
    // The key this client sends (tests check which way in was taken).
    const std::string& api_key() const { return api_key_; }
    const http::Options& options() const { return http_.options(); }

    // One create-message call; the answer's JSON.  Throws MessagesError.
    json create(const json& body) const;
    // The same call streamed: `on_text` gets each piece of text as it
    // arrives; the answer is the whole message.  Throws MessagesError, also
    // for an error event or a stream that ends before message_stop.
    json stream(const json& body, const std::function<void(std::string_view)>& on_text = {}) const;

private:
    http::Request request(const json& body) const;
    [[noreturn]] void fail(const http::Response& r) const;

    std::string base_url_;
    std::string api_key_;
    http::HttpClient http_;
};

// Puts a streamed message together from its events, one at a time.
class MessageAssembler {
public:
    // Answers false once message_stop has arrived.  Throws MessagesError for
    // an error event.
    bool add(const std::string& event, const json& data, const std::function<void(std::string_view)>& on_text);
    bool complete() const { return done_; }
    json message() const { return message_; }

private:
    json message_ = json::object();
    bool done_ = false;
};

}  // namespace orvane::ai
