// The capture and anywhere tools' AI requests, scripted by a test: queued
// answers per operation, an empty answer, a throw, a latch that holds every
// call until the test lets it go, and each call recorded with its texts.
// With nothing queued a call answers its empty form (the text unchanged
// for the clean-up).  Safe to call from worker threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <atomic>
#include <vector>

#include "ai/capture_engine.h"

namespace orvane::test {

class ScriptedCaptureEngine final : public ai::CaptureEngine {
public:
    enum class Kind { Answer, Empty, Throw };
    struct Step {
        Kind kind = Kind::Answer;
        json answer;
        std::string message;
    };
    struct Call {
        std::string op;  // "categorize", "topics", "reminder", "polish", "transform", "generate", "screenshot", "deck"
        std::vector<std::string> texts;
    };

    void answer(const std::string& op, json value) { script(op, {Kind::Answer, std::move(value), {}}); }
    void empty(const std::string& op) { script(op, {Kind::Empty, {}, {}}); }
    void fail(const std::string& op, std::string message) { script(op, {Kind::Throw, {}, std::move(message)}); }
    void hold() {
        std::lock_guard lock(mu_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mu_);
            held_ = false;
        }
        cv_.notify_all();
    }
    std::vector<Call> calls() const {
        std::lock_guard lock(mu_);
        return calls_;
    }
    // Whether a model is set up (signed in or an own key).
    std::atomic<bool> model{true};
    bool has_model() override { return model; }
    // The configuration the engine answers for (its privacy mode); none
    // unless the test gives one.
    ConfigManager* configuration = nullptr;
    ConfigManager* config() const override { return configuration; }

    std::optional<json> categorize_brain_dump(const json& context) override {
        auto s = step("categorize", {context.dump()});
        if (!s || s->kind == Kind::Empty) return std::nullopt;
        return s->answer;
    }
    std::optional<json> assign_brain_dump_topics(const json& context) override {
        auto s = step("topics", {context.dump()});
        if (!s || s->kind == Kind::Empty) return std::nullopt;
        return s->answer;
    }
    std::optional<json> detect_reminder_in_text(const std::string& text) override {
        auto s = step("reminder", {text});
        if (!s || s->kind == Kind::Empty) return std::nullopt;
        return s->answer;
    }
    std::string polish_transcript(const std::string& text, const std::string& style,
                                  const std::string& custom) override {
        auto s = step("polish", {text, style, custom});
        if (!s) return text;
        return text_of(*s);
    }
    std::string transform_text(const std::string& text, const std::string& instruction) override {
        auto s = step("transform", {text, instruction});
        return s ? text_of(*s) : std::string();
    }
    std::string generate_text(const std::string& request, const std::string& context) override {
        auto s = step("generate", {request, context});
        return s ? text_of(*s) : std::string();
    }
    ai::ScreenshotAnswer ask_about_screenshot(const std::string& image_b64, const std::string& question) override {
        auto s = step("screenshot", {image_b64, question});
        return ai::ScreenshotAnswer{s ? text_of(*s) : std::string(), false};
    }
    ai::Deck generate_deck(const std::string& request, int count) override {
        auto s = step("deck", {request, std::to_string(count)});
        ai::Deck d;
        if (!s || s->kind == Kind::Empty || !s->answer.is_object()) return d;
        d.deck_name = s->answer.value("deck_name", std::string());
        for (const json& c : s->answer.value("cards", json::array()))
            d.cards.emplace_back(c.value("front", std::string()), c.value("back", std::string()));
        return d;
    }

private:
    void script(const std::string& op, Step s) {
        std::lock_guard lock(mu_);
        script_[op].push_back(std::move(s));
    }
    // Records the call, waits while held, and takes the next step (nothing
    // when none is queued).  A Throw step throws here.
    std::optional<Step> step(const std::string& op, std::vector<std::string> texts) {
        std::unique_lock lock(mu_);
        calls_.push_back({op, std::move(texts)});
        cv_.wait(lock, [this] { return !held_; });
        auto& q = script_[op];
        if (q.empty()) return std::nullopt;
        Step s = q.front();
        q.pop_front();
        if (s.kind == Kind::Throw) throw std::runtime_error(s.message);
        return s;
    }
    static std::string text_of(const Step& s) {
        if (s.kind == Kind::Empty) return {};
        return s.answer.is_string() ? s.answer.get<std::string>() : s.answer.dump();
    }

    mutable std::mutex mu_;
    std::condition_variable cv_;
    bool held_ = false;
    std::map<std::string, std::deque<Step>> script_;
    std::vector<Call> calls_;
};

}  // namespace orvane::test
