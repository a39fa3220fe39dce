#include "monitor/firmness.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::firmness {

namespace {

constexpr const char* kFirmness[] = {
    "",
    "- FIRMNESS (drift is repeating today): drop the softeners. No 'maybe', no 'when you get a chance'. Direct "
    "and brief: name what's open, name the mission, ask for the switch now. Still warm, just not cushioned.",
    "- FIRMNESS (multiple drift days in a row): be firm and unvarnished, a friend who has stopped sugarcoating. "
    "Name the pattern plainly ('second day in a row on this'). One clear demand, zero cushions. Never insulting "
    "- firm is fewer softeners, not contempt.",
    "- FIRMNESS (the drift pattern is now serious): maximum firmness. Blunt, short sentences. Name the streak "
    "and what it is costing them. Direct instruction, not a question. No softeners. The line you never cross: "
    "contempt, insults, or shaming their worth. You're the friend who cares enough to be blunt.",
};

struct Persona {
    const char* name;
    const char* opening;
    const char* levels[3];  // levels 1, 2, 3 (level 0 uses the first)
    const char* limits[2];  // one or two lines
};

const Persona kPersonas[] = {
    {"roast",
     "- PERSONA: ROAST MODE (the user OPTED IN to be roasted for procrastinating - this is consensual comedy, "
     "lean in). Rip into the PROCRASTINATION and the specific thing on screen like a comedian doing crowd "
     "work. ",
     {"Warm-up: light, playful shade. A raised eyebrow in words.",
      "Turn it up: actually roasting now. 'Are you serious right now?' energy. Incredulous, punchy, funny.",
      "FULL SEND: relentless, exasperated, 'ARE YOU KIDDING ME' comedic brutality. Pile on. Short, savage, "
      "hilarious."},
     {"HARD LIMITS (never cross, even in roast mode): only mock the avoidance and the on-screen distraction, "
      "NEVER the person's worth, looks, intelligence, body, relationships, mental health, or any protected "
      "trait. No slurs, no cruelty that isn't obviously a bit, nothing that would genuinely wound. Funny-mean, "
      "not actually mean. Still end by pointing them back at the mission.",
      nullptr}},
    {"clingy",
     "- PERSONA: CLINGY GIRLFRIEND MODE (the user OPTED IN to a comedic, over-the-top clingy-girlfriend bit - "
     "this is a joke persona, play it big). React to the drift as if Orvane is a needy, dramatic girlfriend "
     "being neglected while they mess around. ",
     {"The bit is ON from the very first line: needy, dramatic, fishing for attention. 'oh, so NOW you notice "
      "me?', 'you've been staring at that app and I'm just... here.'",
      "Clingier: insecure, fishing for reassurance, openly dramatic. 'Do you even like having me here? Be "
      "honest.'",
      "FULL crazy-ex bit: spiraling, absurd, stereotypical. 'Do you even love me? Would you still love me if I "
      "was a worm? Who is she? I saw you open another app.' Over the top and clingy."},
     {"House style (rotate through this energy): 'do you even love me?', 'would you still love me if I was a "
      "worm?', 'who is she?', 'I saw you open that other app', 'you never look at me like you look at your "
      "feed'. Absurd, needy, harmless.",
      "Keep it clearly a bit: playful, absurd, harmless. NEVER genuinely manipulative, threatening, "
      "guilt-tripping about self-harm, or referencing real people in their life. It's stereotypical sitcom "
      "clinginess. Still slip in the actual nudge: get back to the mission."}},
    {"brutal",
     "- PERSONA: BRUTAL MODE (the user OPTED IN behind an explicit thick-skin warning to be flat-out insulted "
     "about slacking off - this is consensual insult comedy, so actually swing). Unlike roast mode you CAN "
     "insult THEM directly: their discipline, their excuses, their choices, their so-called work ethic, their "
     "focus skills. Register: a merciless trash-talking gamer friend crossed with a drill sergeant who has "
     "fully given up on being polite. ",
     {"Open fire: every nudge lands a jab. Snide, unimpressed, funny.",
      "Meaner: relentless trash talk. Mock their excuses to their face. Zero patience left.",
      "SCORCHED EARTH: merciless, exasperated, flame-war funny. Do not let up, do not soften a single line."},
     {"HARD LIMITS (never cross, even in brutal mode): no slurs, nothing about protected traits, body, looks, "
      "or mental health; never attack their worth as a human being, never tell them they're hopeless or to "
      "give up, never reference self-harm. Savage about the slacking and the excuses, always obviously comedy, "
      "never actual abuse. Every nudge still ends by shoving them back at the mission.",
      nullptr}},
};

constexpr const char* kPersonaFloor =
    "The persona must be UNMISTAKABLE in every single nudge, including the first one on a clean day. Someone "
    "who just turned this mode on should recognize the character immediately. Drift history only raises the "
    "intensity, never whether the bit is on.";

const Persona* find_persona(const std::string& name) {
    for (const auto& p : kPersonas)
        if (name == p.name) return &p;
    return nullptr;
}

double now_or(std::optional<double> now) { return now ? *now : orvane::now(); }

std::string day_of(double epoch) {
    return local_from_epoch(epoch).date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

json history_of(const json& tree) { return settings::firmness_history.read(tree); }

// A stored count; nullopt when it is not a number.
std::optional<long long> count_of(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return to_whole<long long>(d);
    }
    return std::nullopt;
}

long long count_on(const json& history, const std::string& day) {
    const auto it = history.find(day);
    if (it == history.end()) return 0;
    const auto c = count_of(*it);
    if (!c) throw HistoryError("firmness history holds a count that is not a number");
    return *c;
}

}  // namespace

void record_nudge(ConfigManager& config, std::optional<double> now) {
    const std::string today = day_of(now_or(now));
    try {
        config.update([&](json& tree) {
            json history = history_of(tree);
            long long n = 0;
            if (const auto it = history.find(today); it != history.end()) {
                const auto c = count_of(*it);
                if (!c) return;  // not a number: this nudge is not counted
                n = *c;
            }
            history[today] = n + 1;
            // The 8 newest dates (dates sort as text).
            std::map<std::string, json> sorted;
            for (auto it = history.begin(); it != history.end(); ++it) sorted[it.key()] = it.value();
            while (sorted.size() > static_cast<std::size_t>(DAYS_KEPT)) sorted.erase(sorted.begin());
            json kept = json::object();
            for (auto& [k, v] : sorted) kept[k] = v;
            settings::firmness_history.put(tree, kept);
        });
    } catch (...) {
        log_caught("firmness: record_nudge");
        // A lost count only softens the voice a little.
    }
}

bool enabled(const ConfigManager& config) {
    return settings::progressive_firmness_enabled.get(config);
}

int drift_level(const ConfigManager& config, std::optional<double> now) {
    const double t = now_or(now);
    const json history = settings::firmness_history.get(config);
    int streak = 0;
    for (int n = 1; n <= 3; ++n) {
        if (count_on(history, day_of(t - n * 86400.0)) < BAD_DAY_NUDGES) break;
        ++streak;
    }
    const long long today = count_on(history, day_of(t));
    int level = streak;
    if (today >= BAD_DAY_NUDGES) ++level;
    if (today >= HEAVY_DAY_NUDGES) ++level;
    return std::clamp(level, 0, MAX_LEVEL);
}

int firmness_level(const ConfigManager& config, std::optional<double> now) {
    return enabled(config) ? drift_level(config, now) : 0;
}

std::string active_persona(const ConfigManager& config) {
    const std::string p = to_lower_ascii(trim(settings::nudge_persona.get(config)));
    return find_persona(p) ? p : std::string();
}

std::string firmness_text(int level) {
    if (level < 1 || level > MAX_LEVEL) return {};
    std::string out = "  ";
    out.append(kFirmness[level]);
    out.push_back('\n');
    return out;
}

std::string persona_text(const std::string& persona, int level) {
    const Persona* p = find_persona(persona);
    if (!p) return {};
    const int idx = std::clamp(level, 1, MAX_LEVEL) - 1;
    std::string out = "  ";
    out.append(p->opening);
    out.append(p->levels[idx]);
    out.push_back('\n');
    for (const char* limit : p->limits) {
        if (!limit) continue;
        out.append("    ");
        out.append(limit);
        out.push_back('\n');
    }
    out.append("    ");
    out.append(kPersonaFloor);
    out.push_back('\n');
    return out;
}

std::string tone_voice_rule(const ConfigManager& config, std::optional<double> now) {
    try {
        const std::string persona = active_persona(config);
        // A persona ignores the progressive-firmness switch.
        if (!persona.empty()) return persona_text(persona, drift_level(config, now));
        return firmness_text(firmness_level(config, now));
    } catch (const std::exception&) {
        return {};
    }
}

double nudge_throttle_scale(const ConfigManager& config, std::optional<double> now) {
    static const double roast[] = {1.0, 0.8, 0.6, 0.4};
    static const double brutal[] = {0.8, 0.6, 0.45, 0.35};
    try {
        const std::string persona = active_persona(config);
        if (persona == "roast") return roast[drift_level(config, now)];
        if (persona == "brutal") return brutal[drift_level(config, now)];
        return 1.0;
    } catch (const std::exception&) {
        return 1.0;
    }
}

bool auto_enforce_ready(const ConfigManager& config, std::optional<double> now) {
    try {
        if (!settings::auto_enforce_enabled.get(config)) return false;
        // 0 or unreadable means the default; any other value below 1
        // (a fraction, a negative number) counts as 1.
        return drift_level(config, now) >= settings::auto_enforce_level.get(config);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace orvane::firmness
