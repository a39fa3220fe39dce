#include "oslayer/text_typing.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#endif

namespace orvane::os {

namespace {

bool high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Units of the character starting at i (2 for a whole surrogate pair).
std::size_t width_at(const std::u16string& s, std::size_t i) {
    return high_surrogate(s[i]) && i + 1 < s.size() && low_surrogate(s[i + 1]) ? 2 : 1;
}

std::u16string without_crlf(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        out += text[i];
    }
    return out;
}

std::mutex& typing_lock() {
    static std::mutex m;
    return m;
}

template <class... A>
std::string format(const char* f, A... a) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

// The background typist.  Never destroyed: its thread may outlive main().
class Typist {
public:
    void queue(std::function<void()> job) {
        std::lock_guard lock(mu_);
        jobs_.push_back(std::move(job));
        ++pending_;
        if (!alive_) {
            alive_ = true;
            std::thread([this] { run(); }).detach();
        }
        cv_.notify_one();
    }

    bool queued() {
        std::lock_guard lock(mu_);
        return pending_ > 0;
    }

private:
    void run() {
#ifdef __linux__
        pthread_setname_np(pthread_self(), "dictation-type");
#endif
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mu_);
                cv_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            try {
                job();
            } catch (...) {
                // A failing job ends only itself.
            }
            std::lock_guard lock(mu_);
            --pending_;
        }
    }

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    int pending_ = 0;
    bool alive_ = false;
};

Typist& typist() {
    static Typist* t = new Typist;
    return *t;
}

}  // namespace

std::vector<std::u16string> text_pieces(const std::u16string& text, int limit_in) {
    const std::size_t limit = static_cast<std::size_t>(std::max(2, limit_in));
    std::vector<std::u16string> pieces;
    std::size_t start = 0;
    std::size_t count = 0;
    std::size_t after_blank = std::u16string::npos;  // position just after the piece's last blank
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t w = width_at(text, i);
        while (count > 0 && count + w > limit) {
            const std::size_t cut = after_blank != std::u16string::npos ? after_blank : i;
            pieces.push_back(text.substr(start, cut - start));
            start = cut;
            count = i - start;
            after_blank = std::u16string::npos;
        }
        count += w;
        if (text[i] == u' ') after_blank = i + w;
        i += w;
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<KeyStroke> text_events(const std::u16string& text_in) {
    const std::u16string text = without_crlf(text_in);
    std::vector<KeyStroke> events;
    events.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == u'\n') {
            events.push_back({KeyStroke::Kind::Key, vk::RETURN, false, INJECTION_TAG});
            events.push_back({KeyStroke::Kind::Key, vk::RETURN, true, INJECTION_TAG});
            ++i;
            continue;
        }
        const std::size_t w = width_at(text, i);
        for (std::size_t k = 0; k < w; ++k) events.push_back({KeyStroke::Kind::Unit, text[i + k], false, INJECTION_TAG});
        for (std::size_t k = 0; k < w; ++k) events.push_back({KeyStroke::Kind::Unit, text[i + k], true, INJECTION_TAG});
        i += w;
    }
    return events;
}

std::size_t code_points(const std::u16string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += width_at(text, i)) ++n;
    return n;
}

bool is_typeable(const std::u16string& text) {
    if (text.empty()) return false;
    for (char16_t u : text)
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == 0) return false;
    return code_points(text) <= MAX_TYPE_CHARS;
}

std::string outcome_of(const TypeStats& stats, bool ok) {
    if (stats.stopped == "window changed") return "stopped";
    if (!ok) return "failed";
    if (!stats.stopped.empty()) return "partial";
    return "typed";
}

bool can_type() { return key_injector().can_type(); }

bool type_text(const std::u16string& text_in, const TypeOptions& options, TypeStats* stats) {
    KeyInjector& keys = key_injector();
    if (text_in.empty() || !keys.can_type()) return false;
    const std::u16string text = without_crlf(text_in);
    std::vector<std::vector<KeyStroke>> batches;
    std::size_t total = 0;
    for (const std::u16string& piece : text_pieces(text, options.chunk_units)) {
        auto events = text_events(piece);
        if (events.empty()) continue;
        total += events.size();
        batches.push_back(std::move(events));
    }
    if (batches.empty()) return false;
    if (stats) *stats = TypeStats{0, static_cast<int>(total), 0, {}};
    if (options.dry_run) return true;

    std::lock_guard lock(typing_lock());
    try {
        keys.release_held_modifiers();
    } catch (...) {
    }
    const std::uint64_t target = keys.foreground_window();
    int calls = 0;
    std::size_t accepted = 0;
    std::string stopped;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        if (i > 0 && target != 0 && keys.foreground_window() != target) {
            stopped = "window changed";
            if (options.log)
                options.log(format("dictation: typing stopped, the window changed after %zu of %zu keystrokes",
                                   accepted, total));
            break;
        }
        std::size_t got = 0;
        try {
            got = keys.send(batches[i]);
        } catch (...) {
            got = 0;
        }
        ++calls;
        accepted += got;
        if (got < batches[i].size()) {
            stopped = "refused";
            if (accepted > 0 && options.log)
                options.log(format("dictation: typing stopped early, %zu of %zu keystrokes accepted", accepted, total));
            break;
        }
        if (options.gap_s > 0 && i + 1 < batches.size())
            std::this_thread::sleep_for(std::chrono::duration<double>(options.gap_s));
    }
    if (stats) {
        stats->calls = calls;
        stats->accepted = static_cast<int>(accepted);
        stats->stopped = stopped;
    }
    return accepted > 0;
}

void queue_typing(std::function<void()> job) { typist().queue(std::move(job)); }

bool typing_queued() { return typist().queued(); }

}  // namespace orvane::os
