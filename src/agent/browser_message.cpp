#include "agent/browser_message.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <string>

#include "agent/browser_clients.h"
#include "agent/browser_nudges.h"
#include "agent/local_client.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/text.h"

namespace orvane::agent {
namespace {

// Runs of white space become one space; the ends are trimmed.
std::string collapse(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    bool gap = false;
    for (char c : trim(raw)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out.push_back(' ');
        gap = false;
        out.push_back(c);
    }
    return out;
}

// The first `n` characters (code points) of UTF-8 text.
std::string first_chars(const std::string& s, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (count == n) return s.substr(0, i);
        ++count;
    }
    return s;
}

std::string list_names(const std::vector<Browser>& browsers) {
    std::vector<std::string> names;
    for (const Browser& b : browsers)
        if (!b.label().empty()) names.push_back(b.label());
    if (names.empty()) return {};
    if (names.size() == 1) return names[0];
    std::string out;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out + " and " + names.back();
}

std::string hold_words(const std::string& reason) {
    if (reason == "away") return "you are in away mode";
    if (reason == "paused") return "nudges are paused";
    if (reason == "quiet") return "you have focus nudges quieted";
    if (reason == "cooldown") return "another nudge has just gone out, and they share one gap";
    return "something is holding nudges";
}

Plan make_plan(const char* status, std::string text, std::string requested) {
    Plan p;
    p.status = status;
    p.text = std::move(text);
    p.requested = std::move(requested);
    return p;
}

}  // namespace

std::string Browser::label() const { return name.empty() ? std::string(UNKNOWN_BROWSER_NAME) : name; }

bool Browser::has_alias(std::string_view slug) const {
    return std::find(aliases.begin(), aliases.end(), slug) != aliases.end();
}

bool wants_current(std::string_view requested) {
    static constexpr std::array<std::string_view, 19> kSelfWords{
        "this one",  "this browser", "wherever i am", "the active one", "the current one", "the focused one",
        "the one i am in", "the browser i am in", "", "me", "now", "here", "self", "this", "front", "active",
        "current", "focused", "whichever"};
    const std::string w = to_lower_ascii(collapse(requested));
    return std::find(kSelfWords.begin(), kSelfWords.end(), w) != kSelfWords.end();
}

std::vector<Browser> connected(const std::vector<LocalClient>& clients) {
    std::vector<Browser> out;
    for (const LocalClient& c : clients) {
        try {
            if (!c.claimed() || !c.enabled) continue;
            const std::string reported = clean_browser_name(c.browser());
            const std::string shown = c.renamed() ? clean_browser_name(c.name) : reported;
            std::string source = trim(c.activity_source());
            if (source.empty()) source = source_slug(reported);
            if (source.empty()) continue;
            if (std::any_of(out.begin(), out.end(), [&](const Browser& b) { return b.source == source; })) continue;
            Browser b;
            b.source = source;
            b.name = shown.empty() ? reported : shown;
            b.aliases.push_back(source);
            for (const std::string* n : {&shown, &reported}) {
                if (n->empty()) continue;
                std::string slug = source_slug(*n);
                if (!b.has_alias(slug)) b.aliases.push_back(std::move(slug));
            }
            out.push_back(std::move(b));
        } catch (...) {
            // A client whose fields cannot be read is no browser to send to.
        }
    }
    return out;
}

std::vector<Browser> mark_front(std::vector<Browser> browsers, const json& routing) {
    std::vector<std::string> front;
    try {
        if (routing.is_object() && routing.contains("rows") && routing["rows"].is_array()) {
            for (const json& row : routing["rows"]) {
                if (!row.is_object()) continue;
                const auto it = row.find("in_front");
                if (it == row.end() || !it->is_boolean() || !it->get<bool>()) continue;
                const auto src = row.find("source");
                if (src != row.end() && src->is_string()) front.push_back(trim(src->get<std::string>()));
            }
        }
    } catch (...) {
        front.clear();  // unreadable: nobody is in front, so the person is asked
    }
    for (Browser& b : browsers)
        b.in_front = std::find(front.begin(), front.end(), b.source) != front.end();
    return browsers;
}

std::pair<std::optional<Browser>, std::vector<Browser>> resolve(std::string_view requested,
                                                                const std::vector<Browser>& browsers) {
    const std::string want = clean_browser_name(requested);
    if (want.empty() || browsers.empty()) return {std::nullopt, {}};
    const std::string slug = source_slug(want);
    if (slug.empty()) return {std::nullopt, {}};
    const auto pick = [&](auto&& test) {
        std::vector<Browser> hits;
        for (const Browser& b : browsers)
            if (test(b)) hits.push_back(b);
        return hits;
    };
    auto exact = pick([&](const Browser& b) { return b.source == slug; });
    if (exact.size() == 1) return {exact[0], {}};
    auto named = pick([&](const Browser& b) { return b.has_alias(slug); });
    if (named.size() == 1) return {named[0], {}};
    if (named.size() > 1) return {std::nullopt, named};
    const std::string prefix = slug + "_";
    auto prefixed = pick([&](const Browser& b) { return b.source.rfind(prefix, 0) == 0; });
    if (prefixed.size() == 1) return {prefixed[0], {}};
    if (prefixed.size() > 1) return {std::nullopt, prefixed};
    return {std::nullopt, {}};
}

Plan plan(std::string_view text, std::string_view requested, const std::vector<LocalClient>& clients,
          const json& routing) {
    std::string body = clean_nudge_text(text);
    const std::vector<Browser> browsers = mark_front(connected(clients), routing);
    std::string asked = first_chars(collapse(requested), MAX_ASKED);
    if (body.empty()) return make_plan(plan_status::NO_TEXT, {}, std::move(asked));
    if (browsers.empty()) return make_plan(plan_status::NOTHING_CONNECTED, std::move(body), std::move(asked));
    Plan p = make_plan(plan_status::READY, std::move(body), asked);
    if (wants_current(asked)) {
        std::vector<Browser> front;
        for (const Browser& b : browsers)
            if (b.in_front) front.push_back(b);
        if (front.size() == 1) {
            p.browser = front[0];
            return p;
        }
        p.status = plan_status::ASK;
        p.choices = front.empty() ? browsers : front;
        return p;
    }
    auto [one, candidates] = resolve(asked, browsers);
    if (one) {
        p.browser = std::move(one);
    } else if (!candidates.empty()) {
        p.status = plan_status::ASK;
        p.choices = std::move(candidates);
    } else {
        p.status = plan_status::NOT_CONNECTED;
        p.choices = browsers;
    }
    return p;
}

bool SendGaps::may_send(std::string_view source, double now) const {
    if (source.empty()) return false;
    const double stamp = now > 0 ? now : orvane::now();
    std::lock_guard lock(mu_);
    const auto it = sent_at_.find(source);
    const double last = it == sent_at_.end() ? 0.0 : it->second;
    return stamp - last >= MIN_GAP_SECONDS;
}

void SendGaps::record(const std::string& source, double stamp) {
    std::lock_guard lock(mu_);
    sent_at_[source] = stamp;
    if (sent_at_.size() <= MAX_TRACKED) return;
    std::vector<std::pair<double, std::string>> by_age;
    for (const auto& [src, at] : sent_at_) by_age.emplace_back(at, src);
    std::sort(by_age.begin(), by_age.end());
    for (std::size_t i = 0; i < 10 && i < by_age.size(); ++i) sent_at_.erase(by_age[i].second);
}

Sent send(BrowserNudgeStore* queue, SendGaps& gaps, const Plan* p, double now) {
    Sent out;
    if (!p || p->status != plan_status::READY || !queue || !p->browser) {
        out.status = p ? p->status : std::string();
        return out;
    }
    const double stamp = now > 0 ? now : orvane::now();
    out.label = p->label();
    out.source = p->source();
    if (!gaps.may_send(out.source, stamp)) {
        out.status = plan_status::TOO_SOON;
        return out;
    }
    const auto item = queue->enqueue(p->text, out.source, "nudge", 0, stamp);
    if (!item) {
        out.status = plan_status::NO_TEXT;
        return out;
    }
    gaps.record(out.source, stamp);
    try {
        out.holding = queue->hold_reason("nudge", stamp);
    } catch (...) {
        out.holding.clear();
    }
    log::infof("companion queued a browser nudge: %s (source=%s, holding=%s)", item->id, out.source,
               out.holding.empty() ? std::string("nothing") : out.holding);
    out.ok = true;
    out.status = plan_status::READY;
    out.nudge_id = item->id;
    return out;
}

std::string sent_sentence(const Sent& sent) {
    const std::string where = sent.label.empty() ? std::string("your browser") : sent.label;
    if (sent.holding.empty())
        return "That is on its way to " + where + ". It appears the next time " + where +
               " asks me, usually inside a minute.";
    return "That is queued for " + where + ", but it is waiting because " + hold_words(sent.holding) +
           ". It goes out when that lifts, and it times out on its own in a few minutes if it does not.";
}

std::string refusal_sentence(const Plan* p, const Sent* sent) {
    const std::string status = sent && !sent->ok ? sent->status : (p ? p->status : std::string());
    if (status == plan_status::CANCELLED) return {};
    if (status == plan_status::NO_TEXT) return "There was nothing to send, so nothing was sent.";
    if (status == plan_status::TOO_SOON) {
        const std::string where = sent && !sent->label.empty() ? sent->label : std::string("that browser");
        return "I sent " + where + " one a few seconds ago. Give that one a moment to land before I send another.";
    }
    if (status == plan_status::NOTHING_CONNECTED) return "No browser is connected yet, so there is nowhere to put that.";
    if (status == plan_status::NOT_CONNECTED) {
        const std::string asked = p && !p->requested.empty() ? p->requested : std::string("that browser");
        std::string out = "Orvane does not have " + asked + " connected, so there is nowhere to put that.";
        const std::string others = p ? list_names(p->choices) : std::string();
        if (!others.empty()) out += " What it does have is " + others + ".";
        return out;
    }
    return "That one could not be sent.";
}

std::string ask_sentence(const Plan& p) {
    if (wants_current(p.requested)) return ASK_ONE;
    return "More than one of your browsers answers to " + (p.requested.empty() ? std::string("that") : p.requested) +
           ".";
}


}  // namespace orvane::agent
