#include "ai/messages_client.h"

#include <optional>
#include <utility>

namespace orvane::ai {

using Kind = MessagesError::Kind;

MessagesClient::MessagesClient(std::string base_url, std::string api_key, http::Options options)
    : base_url_(std::move(base_url)), api_key_(std::move(api_key)), http_(options) {}

http::Request MessagesClient::request(const json& body) const {
    http::Request r;
    r.method = "POST";
    r.url = base_url_ + "/v1/messages";
    r.headers = {{"content-type", "application/json"},
                 {"accept", "application/json"},
                 {"anthropic-version", ANTHROPIC_VERSION},
                 {"x-api-key", api_key_}};
    r.body = dump(body, -1, false);
    return r;
}

void MessagesClient::fail(const http::Response& r) const {
    switch (r.failure) {
    case http::Failure::None:
        break;
    case http::Failure::Connect:
        // The transfer layer's text names the address; it is left out.
        throw MessagesError(Kind::Connection, 0, "",
                            r.timed_out ? "Connection error: connect timed out."
                                                                          : "Connection error.");
    case http::Failure::Timeout:
        throw MessagesError(Kind::Timeout, 0, "", "Request timed out.");
    case http::Failure::Transfer:
    case http::Failure::Aborted:
        throw MessagesError(Kind::Connection, 0, "", "Connection error: the answer broke off.");
    case http::Failure::Setup:
        throw MessagesError(Kind::Setup, 0, "", "The request could not be made.");
    }
    const json body = parse_or_discarded(r.body);
    std::string type, message;
    if (body.is_object() && body.contains("error") && body["error"].is_object()) {
        type = get_str(body["error"], "type");
        message = get_str(body["error"], "message");
    }
    std::string text = "Error code: " + std::to_string(r.status);
    if (!type.empty() || !message.empty()) text += " - " + type + (message.empty() ? "" : ": " + message);
    throw MessagesError(Kind::Status, r.status, type, text);
}

json MessagesClient::create(const json& body) const {
    const http::Response r = http_.send(request(body));
    if (!r.ok()) fail(r);
    json answer = parse_or_discarded(r.body);
    if (!answer.is_object()) throw MessagesError(Kind::Stream, r.status, "", "The answer was not a message.");
    return answer;
}

json MessagesClient::stream(const json& body, const std::function<void(std::string_view)>& on_text) const {
    json streamed = body;
    streamed["stream"] = true;
    http::Request req = request(streamed);
    req.headers[1].second = "text/event-stream";
    MessageAssembler assembler;
    std::optional<MessagesError> event_error;
    http::SseParser parser([&](const http::SseParser::Event& e) {
        if (event_error || assembler.complete()) return;
        try {
            assembler.add(e.event, parse_or_discarded(e.data), on_text);
        } catch (const MessagesError& err) {
            event_error = err;
        }
    });
    req.on_body = [&](std::string_view chunk) {
        parser.feed(chunk);
        return !event_error;
    };
    const http::Response r = http_.send(req);
    if (event_error) throw *event_error;
    if (!r.ok()) fail(r);
    parser.feed("\n");
    if (!assembler.complete())
        throw MessagesError(Kind::Connection, r.status, "", "Connection error: the stream ended early.");
    return assembler.message();
}

// ----------------------------------------------------------- the assembler

bool MessageAssembler::add(const std::string& event, const json& event_data,
                           const std::function<void(std::string_view)>& on_text) {
    if (done_) return false;
    const json data = event_data.is_object() ? event_data : json::object();
    if (event == "message_start") {
        if (data.is_object() && data.contains("message") && data["message"].is_object()) message_ = data["message"];
        if (!message_.contains("content") || !message_["content"].is_array()) message_["content"] = json::array();
    } else if (event == "content_block_start") {
        const auto index = static_cast<std::size_t>(get_int(data, "index"));
        json& content = message_["content"];
        if (!content.is_array()) content = json::array();
        while (content.size() <= index) content.push_back(json::object());
        content[index] = data.value("content_block", json::object());
    } else if (event == "content_block_delta") {
        const auto index = static_cast<std::size_t>(get_int(data, "index"));
        json& content = message_["content"];
        if (!content.is_array() || index >= content.size()) return true;
        json& block = content[index];
        const json delta = data.value("delta", json::object());
        const std::string type = get_str(delta, "type");
        if (type == "text_delta") {
            const std::string piece = get_str(delta, "text");
            block["text"] = get_str(block, "text") + piece;
            if (on_text && !piece.empty()) on_text(piece);
        } else if (type == "thinking_delta") {
            block["thinking"] = get_str(block, "thinking") + get_str(delta, "thinking");
        } else if (type == "signature_delta") {
            block["signature"] = get_str(delta, "signature");
        } else if (type == "input_json_delta") {
            block["_partial_json"] = get_str(block, "_partial_json") + get_str(delta, "partial_json");
        }
    } else if (event == "content_block_stop") {
        const auto index = static_cast<std::size_t>(get_int(data, "index"));
        json& content = message_["content"];
        if (content.is_array() && index < content.size() && content[index].contains("_partial_json")) {
            const json input = parse_or_discarded(get_str(content[index], "_partial_json"));
            content[index]["input"] = input.is_discarded() ? json::object() : input;
            content[index].erase("_partial_json");
        }
    } else if (event == "message_delta") {
        const json delta = data.value("delta", json::object());
        if (delta.is_object())
            for (const auto& [k, v] : delta.items()) message_[k] = v;
        const json usage = data.value("usage", json::object());
        if (usage.is_object()) {
            if (!message_.contains("usage") || !message_["usage"].is_object()) message_["usage"] = json::object();
            for (const auto& [k, v] : usage.items())
                if (!v.is_null()) message_["usage"][k] = v;
        }
    } else if (event == "message_stop") {
        done_ = true;
        return false;
    } else if (event == "error") {
        const json err = data.value("error", json::object());
        const std::string type = get_str(err, "type");
        const std::string message = get_str(err, "message");
        throw MessagesError(Kind::Stream, 0, type,
                            "Error in the stream - " + type + (message.empty() ? "" : ": " + message));
    }
    return true;
}

}  // namespace orvane::ai
