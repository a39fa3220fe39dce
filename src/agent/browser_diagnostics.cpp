#include "agent/browser_diagnostics.h"

#include <cmath>
#include <exception>
#include <string_view>

#include "agent/browser_clients.h"
#include "agent/browser_nudges.h"
#include "agent/local_client.h"
#include "agent/mcp_messages.h"
#include "agent/scopes.h"
#include "core/clock.h"
#include "core/json.h"

namespace orvane::agent::browser_diagnostics {

namespace {

Line line(const char* level, std::string label, std::string fact, std::string consequence) {
    return Line{level, std::move(label), std::move(fact), std::move(consequence)};
}

std::string whole(double v) { return std::to_string(static_cast<long long>(std::floor(v))); }

bool truthy(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return !v.get<std::string>().empty();
    if (v.is_null()) return false;
    return !v.empty();
}

std::string text_of(const json& state, const char* key) {
    if (!state.is_object()) return {};
    auto it = state.find(key);
    return it != state.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double number_of(const json& state, const char* key) {
    if (!state.is_object()) return 0;
    auto it = state.find(key);
    return it != state.end() && it->is_number() ? it->get<double>() : 0;
}

// Everything before the trailing full stops.
std::string without_stops(std::string s) {
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

Line version_line(const LocalClient& c) {
    const std::string running = c.extension_version();
    const std::string expected = EXTENSION_VERSION;
    const std::string state = c.version_state();
    if (state == "current")
        return line(LEVEL_OK, "Extension version", "It is running extension " + running + ".",
                    "That is the copy this Orvane was built against, so everything Orvane knows how to ask for, it "
                    "knows how to do.");
    if (state == "ahead")
        return line(LEVEL_WATCH, "Extension version",
                    "It is running extension " + running + ", which is newer than the " + expected +
                        " this Orvane knows about.",
                    "Nothing to do in the browser. Orvane is the one behind here, not it.");
    if (state == "behind")
        return line(LEVEL_BREAK, "Extension version",
                    "It is running extension " + running + ", and this Orvane expects " + expected + ".",
                    "That copy is missing everything added since, which can look exactly like a feature being "
                    "broken. Open the extensions page in that browser and press Reload on Orvane.");
    return line(LEVEL_BREAK, "Extension version", "It has not said which version it is running.",
                "Only a copy older than " + expected +
                    " stays quiet about that, so treat it as out of date: open the extensions page in that browser "
                    "and press Reload on Orvane.");
}

Line report_line(const LocalClient& c, double now) {
    const double at = c.last_report();
    if (!(at > 0))
        return line(LEVEL_BREAK, "Last reported", "It has never reported where its browsing time went.",
                    "Until it does, eight hours of work in that browser and eight hours of drift look identical to "
                    "Orvane, so there is nothing to nudge about.");
    std::string fact = "It last reported where its time went " + ago(at, now) + ".";
    if (now - at > STALE_SECONDS)
        return line(LEVEL_BREAK, "Last reported", std::move(fact),
                    "Anything decided about that browser is working from what it looked like then. If it is open "
                    "right now, something is stopping it reporting.");
    return line(LEVEL_OK, "Last reported", std::move(fact), "That is current enough to act on.");
}

Line collect_line(const LocalClient& c, double now) {
    const double at = c.last_collect();
    if (!(at > 0))
        return line(LEVEL_BREAK, "Last collected", "It has never asked whether there was anything to say.",
                    "Orvane cannot call a browser, so a nudge for this one would sit in the queue unread no matter "
                    "what.");
    std::string fact = "It last asked for a nudge " + ago(at, now) + ".";
    if (now - at > STALE_SECONDS)
        return line(LEVEL_BREAK, "Last collected", std::move(fact),
                    "If that browser is open, something is stopping it asking. The usual causes are that it is not "
                    "actually running, or that nudges are switched off inside it.");
    return line(LEVEL_OK, "Last collected", std::move(fact),
                "It is asking on schedule, so anything queued reaches it within about a minute.");
}

Line holding_line(ConfigManager* config, double now) {
    std::string reason;
    try {
        reason = hold_reason(config, "nudge", now);
    } catch (const std::exception&) {
        reason.clear();  // unreadable counts as nothing holding
    }
    if (reason.empty())
        return line(LEVEL_OK, "Holding", "Nothing in Orvane is holding a nudge back right now.",
                    "If a nudge is due, it goes out on this browser's next ask.");
    if (reason == "away")
        return line(LEVEL_WATCH, "Holding", "You are away, so everything is being held.",
                    "Nothing goes to any browser until you are back. This is not a fault, it is away mode doing what "
                    "it promises.");
    if (reason == "paused")
        return line(LEVEL_WATCH, "Holding", "Orvane is paused right now.",
                    "No nudges go out anywhere, this browser included. Un-pause Orvane and the queue starts moving "
                    "again.");
    if (reason == "quiet")
        return line(LEVEL_WATCH, "Holding", "You have nudges quieted right now.",
                    "There is nothing for this browser to collect until the quiet period runs out.");
    if (reason == "cooldown")
        return line(LEVEL_WATCH, "Holding", "A nudge went to you somewhere else a moment ago.",
                    "You get a minute before the next one, so a nudge for this browser waits that long and no "
                    "longer.");
    return line(LEVEL_WATCH, "Holding", "Something in Orvane is holding a nudge back right now.",
                "It goes out once that lifts.");
}

struct Switch {
    const char* label;
    const char* key;
    bool healthy;
    const char* bad_level;
    const char* ok_fact;
    const char* ok_consequence;
    const char* bad_fact;
    const char* bad_consequence;
};

const Switch kSwitches[] = {
    {"Nudges in that browser", "nudges_off", false, LEVEL_WATCH, "Nudges are switched on inside that browser.",
     "It collects whatever Orvane has to say.", "Nudges are switched off inside that browser.",
     "It collects nothing at all. The switch is Let Orvane nudge me here, on the extension's own settings page."},
    {"Access to websites", "page_access", true, LEVEL_BREAK, "That browser has given the extension access to websites.",
     "A nudge can be drawn on the page you are actually reading.",
     "That browser has not given the extension access to websites.",
     "A nudge can go on the toolbar icon and nowhere else. Tick the on page nudge in the extension's settings and "
     "say yes to the prompt the browser shows."},
    {"On page nudge", "overlay_off", false, LEVEL_WATCH, "The on page nudge is switched on in that browser.",
     "A nudge is drawn on the page you are reading.", "The on page nudge is switched off in that browser.",
     "Nudges stay on the toolbar icon. That is your own switch, so it stays where you put it."},
};

Line switch_line(const Switch& s, const json& state) {
    if (!state.is_object() || !state.contains(s.key))
        return line(LEVEL_WATCH, s.label, "That browser has not reported this switch.",
                    "Only a copy that is out of date stays quiet, which the extension version line covers.");
    if (truthy(state.at(s.key)) == s.healthy) return line(LEVEL_OK, s.label, s.ok_fact, s.ok_consequence);
    return line(s.bad_level, s.label, s.bad_fact, s.bad_consequence);
}

struct DrawnState {
    const char* state;
    const char* fact;
    const char* consequence;
};

const DrawnState kDrawnStates[] = {
    {"off", "The last nudge was not drawn on the page, because the on page nudge is switched off in that browser.",
     "It went to the toolbar icon instead. That is your own switch, so it stays where you put it."},
    {"nopermission",
     "The last nudge was not drawn on the page, because that browser has not given the extension access to "
     "websites.",
     "It went to the toolbar icon instead. Turning the on page nudge on in the extension's settings is what asks "
     "for the access."},
    {"elsewhere", "The last nudge could not be drawn, because you were not in that browser at the time.",
     "It waits, and goes onto the page as soon as you are back on one. The extension tries again every minute."},
    {"notapage", "The last nudge could not be drawn, because the tab in front was not an ordinary web page.",
     "A browser settings page, a local file or a blank tab cannot take it. It goes onto the first ordinary page "
     "you open."},
    {"blocked", "The last nudge could not be drawn, because the browser forbids drawing on that particular page.",
     "The web store is the usual one. It goes onto the first ordinary page you open."},
    {"failed", "The last nudge could not be drawn on the page in front, and the browser did not say why.",
     "A PDF and a tab that navigated mid flight both land here. It went to the toolbar icon, and the extension "
     "keeps trying."},
};

std::string shape_clause(std::string_view mode) {
    if (mode == "corner") return "was drawn on the page as the gentle corner card";
    if (mode == "loud") return "was drawn on the page as the loud corner card";
    if (mode == "centre") return "was drawn in the middle of the screen";
    return {};
}

// The shape a presentation setting is drawn as.
std::string expected_mode(std::string_view present) {
    if (present == "escalate") return "corner";
    if (present == "centre") return "centre";
    if (present == "corner") return "loud";
    return {};
}

std::string wanted_words(const std::string& present) {
    if (present == "escalate") return "the corner first, then the middle if you leave it alone";
    if (present == "centre") return "the middle of the screen every time";
    if (present == "corner") return "the corner only, and louder";
    return present;
}

Line drawn_line(ConfigManager* config, const json& state, double now) {
    const char* label = "Last drawn";
    const std::string overlay = text_of(state, "overlay_state");
    const double at = number_of(state, "overlay_at");
    const std::string when = ago(at, now);
    if (overlay.empty())
        return line(LEVEL_WATCH, label, "Nothing has been drawn on a page in that browser yet.",
                    "Either nothing has been queued for it, or it has not managed to draw one. The lines above say "
                    "which.");
    if (overlay != "shown") {
        std::string fact = "The last attempt to draw on the page did not land.";
        std::string consequence = "The toolbar icon has the words either way.";
        for (const DrawnState& d : kDrawnStates)
            if (overlay == d.state) {
                fact = d.fact;
                consequence = d.consequence;
            }
        return line(LEVEL_WATCH, label, without_stops(fact) + " (" + when + ").", consequence);
    }
    const std::string mode = text_of(state, "overlay_mode");
    const std::string clause = shape_clause(mode);
    if (clause.empty())
        return line(LEVEL_OK, label, "The last nudge was drawn on the page (" + when + ").",
                    "It did not say which shape it used, which means that copy is out of date.");
    if (state.is_object() && state.contains("overlay_fell_back") && truthy(state.at("overlay_fell_back")))
        return line(LEVEL_WATCH, label,
                    "The last nudge asked for the middle of the screen and was drawn as the loud corner card instead "
                    "(" +
                        when + ").",
                    "The page would not allow a proper modal, so it took the loudest shape it could. That is the "
                    "fallback working, not a fault.");
    std::string present;
    if (config) {
        try {
            const json p = presentation_for(config);
            if (p.is_object() && p.contains("present") && p.at("present").is_string())
                present = p.at("present").get<std::string>();
        } catch (const std::exception&) {
            present.clear();  // no comparison of shapes
        }
    }
    const std::string wanted = expected_mode(present);
    if (!present.empty() && !wanted.empty() && wanted != mode)
        return line(
            LEVEL_WATCH, label,
            "The last nudge " + clause + " (" + when + "), and you have asked for " + wanted_words(present) + ".",
            "The shape is sent with each nudge, so a card older than the setting keeps the shape that was "
            "set when it went out. If the next one does the same, the setting is not reaching that browser.");
    return line(LEVEL_OK, label, "The last nudge " + clause + " (" + when + ").",
                "That is the shape you chose in Settings, so this is the whole chain working.");
}

// "    caption" padded so the value starts in column 20.
std::string field(const std::string& caption, const std::string& value) {
    std::string s = "    " + caption;
    while (s.size() < 20) s += ' ';
    return s + value;
}

}  // namespace

std::string ago(double stamp, double now) {
    if (!std::isfinite(stamp) || stamp <= 0) return "never";
    double gap = now - stamp;
    if (!(gap > 0)) gap = 0;
    if (gap < 90) return "just now";
    if (gap < 3600) return whole(gap / 60) + " min ago";
    if (gap < 86400) {
        const long long hours = static_cast<long long>(std::floor(gap / 3600));
        return std::to_string(hours) + (hours == 1 ? " hour ago" : " hours ago");
    }
    const long long days = static_cast<long long>(std::floor(gap / 86400));
    return days == 1 ? std::string("yesterday") : std::to_string(days) + " days ago";
}

std::vector<Line> chain(ConfigManager* config, const LocalClient& client, double now) {
    const double t = now > 0 ? now : orvane::now();
    std::vector<Line> out;
    if (client.enabled)
        out.push_back(line(LEVEL_OK, "Connection", "This browser's connection is switched on.",
                           "It can reach Orvane and Orvane can answer it."));
    else
        out.push_back(line(LEVEL_BREAK, "Connection", "This browser's connection is switched off in Orvane.",
                           "Nothing it sends is accepted and nothing Orvane has to say reaches it. Tick Switched on "
                           "in its section to put it back."));
    if (!client.claimed()) {
        out.push_back(line(LEVEL_BREAK, "Not used yet", "No browser has used this code yet.",
                           "Paste it into the Orvane extension in the browser you want connected, or press Connect "
                           "this browser in the extension and say yes to the card Orvane shows you."));
        return out;
    }
    out.push_back(version_line(client));
    out.push_back(report_line(client, t));
    out.push_back(collect_line(client, t));
    out.push_back(holding_line(config, t));
    const json state = client.browser_state();
    for (const Switch& s : kSwitches) out.push_back(switch_line(s, state));
    out.push_back(drawn_line(config, state, t));
    return out;
}

std::optional<Line> first_break(const std::vector<Line>& lines) {
    for (const Line& l : lines)
        if (l.level == LEVEL_BREAK) return l;
    return std::nullopt;
}

std::string headline(const LocalClient& client, const std::vector<Line>& lines) {
    const std::string name = client.name.empty() ? std::string("This browser") : client.name;
    if (auto broken = first_break(lines)) return name + ": " + broken->fact;
    return name +
           ": every link in the chain is holding. If a nudge still did not appear, the lines below say what the last "
           "one actually did.";
}

std::string report_text(ConfigManager* config, const std::vector<LocalClient>& clients, double now) {
    const double t = now > 0 ? now : orvane::now();
    std::string version;
    try {
        version = program_version();
    } catch (const std::exception&) {
        version.clear();
    }
    if (version.empty()) version = "unknown";
    std::vector<std::string> out;
    out.emplace_back("Orvane browser diagnostics");
    out.push_back("Orvane " + version + ", expecting extension " + EXTENSION_VERSION);
    out.emplace_back();
    if (clients.empty()) {
        out.emplace_back(
            "No browser is connected. Settings, Agent access, Connect a browser hands out a code for one.");
    } else {
        for (const LocalClient& c : clients) {
            out.push_back(c.name + "  [" + c.id + "]");
            const std::string said = c.browser();
            const std::string source = c.activity_source();
            out.push_back(field("browser said", said.empty() ? std::string("(would not say)") : said));
            out.push_back(field("time filed as", source.empty() ? std::string("(none yet)") : source));
            out.push_back(field("can do", c.scope_summary()));
            out.push_back(field("last call", last_seen_text(c.last_seen)));
            out.emplace_back();
            for (const Line& l : chain(config, c, t)) {
                std::string level = l.level;
                while (level.size() < 5) level += ' ';
                out.push_back("    [" + level + "] " + l.label + ": " + l.fact);
                out.push_back(std::string(14, ' ') + l.consequence);
            }
            out.emplace_back();
        }
        out.emplace_back(
            "Nothing in this report names a website, a page or an address, and no code or token appears in it.");
    }
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i) text += '\n';
        text += out[i];
    }
    return text;
}

}  // namespace orvane::agent::browser_diagnostics
