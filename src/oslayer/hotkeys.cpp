#include "oslayer/hotkeys.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <set>

namespace orvane::os {

namespace {

std::string token_of(std::string t) {
    t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c) || c == '<' || c == '>'; }),
            t.end());
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return t;
}

const std::set<std::string>& named_keys() {
    static const std::set<std::string> keys = {"space", "tab",     "enter",     "backspace", "delete", "home",
                                               "end",   "page_up", "page_down", "up",        "down",   "left",
                                               "right", "esc",     "insert"};
    return keys;
}

bool main_key(const std::string& t) {
    if (t.size() == 1) return std::isalnum(static_cast<unsigned char>(t[0])) != 0;
    if (named_keys().count(t)) return true;
    if (t.size() >= 2 && t.size() <= 3 && t[0] == 'f' &&
        std::all_of(t.begin() + 1, t.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const int n = std::stoi(t.substr(1));
        return n >= 1 && n <= 24;
    }
    return false;
}

std::atomic<GlobalHotkeys*> g_installed{nullptr};

}  // namespace

std::optional<Chord> parse_chord(const std::string& text) {
    Chord c;
    bool any = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t plus = text.find('+', start);
        const std::string t = token_of(text.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        start = plus == std::string::npos ? text.size() + 1 : plus + 1;
        if (t.empty()) continue;
        any = true;
        std::string base = t;
        if (base.size() > 2 && (base.ends_with("_l") || base.ends_with("_r"))) base.resize(base.size() - 2);
        if (base == "ctrl" || base == "control") c.ctrl = true;
        else if (base == "alt") c.alt = true;
        else if (base == "shift") c.shift = true;
        else if (base == "cmd" || base == "win" || base == "super") c.super = true;
        else if (main_key(t) && c.key.empty()) c.key = t;
        else return std::nullopt;
    }
    if (!any) return std::nullopt;
    if (c.key.empty() ? c.modifier_count() < 2 : c.modifier_count() < 1) return std::nullopt;
    return c;
}

GlobalHotkeys& global_hotkeys() {
    if (GlobalHotkeys* h = g_installed.load()) return *h;
    return native_global_hotkeys();
}

void set_global_hotkeys(GlobalHotkeys* hotkeys) { g_installed.store(hotkeys); }

void call_hotkey(const HotkeyCallback& callback, HotkeyEvent event) {
    if (!callback) return;
    try {
        callback(event);
    } catch (...) {
        // A failing action never takes the hotkeys down; its owner reports its own failures.
    }
}

unsigned modifier_bits(const Chord& c) {
    return (c.ctrl ? 1u : 0u) | (c.alt ? 2u : 0u) | (c.shift ? 4u : 0u) | (c.super ? 8u : 0u);
}

void ModifierWatcher::watch(int id, unsigned bits) { watches_[id] = State{bits, false, false}; }

void ModifierWatcher::forget(int id) { watches_.erase(id); }

void ModifierWatcher::clear() {
    watches_.clear();
    held_.clear();
}

std::vector<ModifierWatcher::Fired> ModifierWatcher::key(unsigned code, unsigned bit, bool press) {
    if (press) held_[code] = bit;
    else held_.erase(code);
    unsigned mods = 0;
    bool other = false;
    for (const auto& [c, b] : held_) {
        mods |= b;
        if (!b) other = true;
    }
    std::vector<Fired> fired;
    for (auto& [id, w] : watches_) {
        if (held_.empty()) {
            w.spoiled = false;
            if (w.pressed) {  // every key came up at once
                w.pressed = false;
                fired.push_back({id, HotkeyEvent::Released});
            }
            continue;
        }
        if (w.spoiled) continue;
        if (press) {
            if (w.pressed && (other || mods != w.bits)) {
                w.pressed = false;
                w.spoiled = true;
                fired.push_back({id, HotkeyEvent::Aborted});
            } else if (!w.pressed && !other && mods == w.bits) {
                w.pressed = true;
                fired.push_back({id, HotkeyEvent::Pressed});
            } else if (!w.pressed && other && (mods & w.bits)) {
                w.spoiled = true;  // a real key among them: not ours this time
            }
        } else if (w.pressed) {
            w.pressed = false;
            w.spoiled = true;  // the rest coming up does not fire again
            fired.push_back({id, HotkeyEvent::Released});
        }
    }
    return fired;
}

}  // namespace orvane::os
