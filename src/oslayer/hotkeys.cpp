#include "oslayer/hotkeys.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cwctype>

namespace orvane::os {

namespace {

struct Named {
    const char* name;
    unsigned vk;
};
constexpr Named kNamed[] = {
    {"space", 0x20},  {"enter", 0x0D}, {"return", 0x0D}, {"tab", 0x09},     {"backspace", 0x08},
    {"delete", 0x2E}, {"insert", 0x2D}, {"esc", 0x1B},    {"escape", 0x1B}, {"home", 0x24},
    {"end", 0x23},    {"page_up", 0x21}, {"page_down", 0x22}, {"up", 0x26},  {"down", 0x28},
    {"left", 0x25},   {"right", 0x27},
};

unsigned modifier_token(const std::string& t) {
    if (t == "ctrl" || t == "control" || t == "ctrl_l" || t == "ctrl_r") return mod::CTRL;
    if (t == "alt" || t == "alt_l" || t == "alt_r" || t == "alt_gr") return mod::ALT;
    if (t == "shift" || t == "shift_l" || t == "shift_r") return mod::SHIFT;
    if (t == "cmd" || t == "win" || t == "super" || t == "cmd_l" || t == "cmd_r") return mod::WIN;
    return 0;
}

// The one code point of a UTF-8 token, or nothing.
std::optional<char32_t> single_code_point(const std::string& t) {
    if (t.empty()) return std::nullopt;
    const auto b = static_cast<unsigned char>(t[0]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || t.size() != len) return std::nullopt;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t i = 1; i < len; ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if ((c >> 6) != 2) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    return cp;
}

std::atomic<GlobalHotkeys*> g_installed_hotkeys{nullptr};

}  // namespace

unsigned named_vk(const std::string& name) {
    for (const auto& n : kNamed)
        if (name == n.name) return n.vk;
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }) &&
        name[1] != '0') {
        const int n = std::stoi(name.substr(1));
        if (n >= 1 && n <= 24) return 0x70u + static_cast<unsigned>(n - 1);
    }
    return 0;
}

std::optional<Chord> parse_chord(const std::string& text) {
    std::string lowered;
    lowered.reserve(text.size());
    for (unsigned char c : text)
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'))
            lowered += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    Chord chord;
    unsigned mods = 0;
    std::string main;
    std::size_t start = 0;
    while (start <= lowered.size()) {
        std::size_t plus = lowered.find('+', start);
        if (plus == std::string::npos) plus = lowered.size();
        std::string t = lowered.substr(start, plus - start);
        start = plus + 1;
        const auto b = t.find_first_not_of("<>");
        t = b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of("<>") - b + 1);
        if (t.empty()) continue;
        if (const unsigned m = modifier_token(t)) mods |= m;
        else main = t;
    }
    chord.ctrl = mods & mod::CTRL;
    chord.alt = mods & mod::ALT;
    chord.shift = mods & mod::SHIFT;
    chord.super = mods & mod::WIN;
    if (main.empty()) {
        if (chord.modifier_count() < MODIFIER_ONLY_MIN) return std::nullopt;
        return chord;
    }
    if (const unsigned v = named_vk(main)) {
        chord.key = main;
        chord.vk = v;
        return chord;
    }
    const auto cp = single_code_point(main);
    if (!cp) return std::nullopt;
    if (*cp < 0x80) {
        if (!std::isalnum(static_cast<int>(*cp))) return std::nullopt;
        chord.vk = static_cast<unsigned>(std::toupper(static_cast<int>(*cp)));
    } else {
        if (!std::iswalnum(static_cast<wint_t>(*cp))) return std::nullopt;
        chord.vk = static_cast<unsigned>(std::towupper(static_cast<wint_t>(*cp)));
    }
    chord.key = main;
    return chord;
}

unsigned modifier_of_vk(unsigned vk) {
    switch (vk) {
        case 0x11: case 0xA2: case 0xA3: return mod::CTRL;
        case 0x12: case 0xA4: case 0xA5: return mod::ALT;
        case 0x10: case 0xA0: case 0xA1: return mod::SHIFT;
        case 0x5B: case 0x5C: return mod::WIN;
        default: return 0;
    }
}

unsigned modifier_bits(const Chord& c) {
    return (c.ctrl ? mod::CTRL : 0u) | (c.alt ? mod::ALT : 0u) | (c.shift ? mod::SHIFT : 0u) | (c.super ? mod::WIN : 0u);
}

std::string unusable_reason(const std::string& combo) {
    return "combo '" + combo + "' not suppressible (non-alnum main key)";
}

std::string modifiers_only_passive_reason(const std::string& combo) {
    return "combo '" + combo +
           "' is modifiers only, which needs the suppressing hook (Windows); the passive listener cannot tell a tap "
           "from the start of another shortcut";
}

GlobalHotkeys& global_hotkeys() {
    if (GlobalHotkeys* h = g_installed_hotkeys.load()) return *h;
    return native_global_hotkeys();
}

void set_global_hotkeys(GlobalHotkeys* hotkeys) { g_installed_hotkeys.store(hotkeys); }

void call_hotkey(const HotkeyCallback& callback, HotkeyEvent event, double held_s) {
    if (!callback) return;
    try {
        callback(event, held_s);
    } catch (...) {
        // A failing action never takes the hotkeys down; its owner reports its own failures.
    }
}

double hotkey_clock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------- machine

ChordMachine::ChordMachine(const Chord& chord) : chord_(chord), required_(modifier_bits(chord)) {}

void ChordMachine::reset() {
    down_ = 0;
    main_held_ = false;
    main_down_at_ = 0;
    armed_ = false;
    armed_at_ = 0;
    blocked_ = false;
}

ChordMachine::Decision ChordMachine::feed(const KeyInput& e, double now) {
    Decision d;
    if (e.tagged) return d;  // the program's own keys are invisible to every hotkey
    if (chord_.modifier_only()) modifiers_only(e, now, d);
    else main_key(e, now, d);
    return d;
}

void ChordMachine::main_key(const KeyInput& e, double now, Decision& d) {
    if (const unsigned m = modifier_of_vk(e.vk)) {
        if (e.down) down_ |= m;
        else if (e.up) down_ &= ~m;
        if (main_held_ && down_ != required_) {
            main_held_ = false;
            d.add(HotkeyEvent::Released, std::max(0.0, now - main_down_at_));
        }
        return;
    }
    if (e.vk != chord_.vk) return;
    if (e.down && down_ == required_) {
        if (!main_held_) {
            main_held_ = true;
            main_down_at_ = now;
            d.add(HotkeyEvent::Activated);
            d.add(HotkeyEvent::Pressed);
        }
        d.swallow = true;  // and so are the automatic repeats
        return;
    }
    if (e.up && main_held_) {
        main_held_ = false;
        d.add(HotkeyEvent::Released, std::max(0.0, now - main_down_at_));
        d.swallow = true;
    }
}

void ChordMachine::disqualify(Decision& d) {
    const bool was = armed_;
    armed_ = false;
    armed_at_ = 0;
    blocked_ = true;
    if (was) d.add(HotkeyEvent::Aborted);
}

void ChordMachine::modifiers_only(const KeyInput& e, double now, Decision& d) {
    const unsigned m = modifier_of_vk(e.vk);
    if (!m) {
        if (e.down && (down_ & required_)) disqualify(d);
        return;
    }
    if (e.down) {
        if (down_ & m) return;  // automatic repeat
        down_ |= m;
        if (!(required_ & m)) {
            disqualify(d);
        } else if (!blocked_ && down_ == required_) {
            armed_ = true;
            armed_at_ = now;
            d.neutralise_start = (required_ & mod::WIN) != 0;
            d.add(HotkeyEvent::Pressed);
        }
        return;
    }
    if (!e.up) return;
    down_ &= ~m;
    if (armed_ && (required_ & m)) {
        const double held = std::max(0.0, now - armed_at_);
        armed_ = false;
        armed_at_ = 0;
        blocked_ = true;
        d.add(HotkeyEvent::Released, held);
        if (held <= MODIFIER_TAP_MAX_S) d.add(HotkeyEvent::Activated);
    }
    if (down_ == 0) blocked_ = false;
}

// ------------------------------------------------------------ shared hook

void SharedHook::add(int id, const Chord& chord, HotkeyCallback callback) {
    if (has(id)) return;
    // While the members are being called, a new one waits for the end of the event.
    (in_filter_ ? added_ : members_).push_back(Member{id, ChordMachine(chord), std::move(callback)});
    pending_.reserve((members_.size() + added_.size()) * 3);
}

void SharedHook::remove(int id) {
    if (in_filter_) {
        for (Member& m : members_)
            if (m.id == id) m.id = 0;  // dropped once the event is through
        std::erase_if(added_, [id](const Member& m) { return m.id == id; });
        return;
    }
    std::erase_if(members_, [id](const Member& m) { return m.id == id; });
}

void SharedHook::clear() {
    if (in_filter_) {
        for (Member& m : members_) m.id = 0;
        added_.clear();
        return;
    }
    members_.clear();
}

bool SharedHook::has(int id) const {
    const auto same = [id](const Member& m) { return m.id == id; };
    return std::any_of(members_.begin(), members_.end(), same) || std::any_of(added_.begin(), added_.end(), same);
}

SharedHook::Result SharedHook::filter(const KeyInput& e, double now) {
    Result r;
    if (e.tagged) return r;  // first check: the program's own keys pass untouched
    try {
        pending_.clear();
        for (Member& m : members_) {
            ChordMachine::Decision d;
            try {
                d = m.machine.feed(e, now);
            } catch (...) {
                continue;  // a failing decision passes
            }
            r.swallow = r.swallow || d.swallow;
            r.neutralise_start = r.neutralise_start || d.neutralise_start;
            for (int i = 0; i < d.count; ++i) pending_.push_back(Pending{m.id, d.fired[i]});
        }
        in_filter_ = true;
        for (const Pending& p : pending_)
            for (const Member& m : members_)
                if (m.id == p.id) {  // a member a callback removed hears nothing more
                    call_hotkey(m.callback, p.fired.event, p.fired.held_s);
                    break;
                }
        in_filter_ = false;
        std::erase_if(members_, [](const Member& m) { return m.id == 0; });
        for (Member& m : added_) members_.push_back(std::move(m));
        added_.clear();
    } catch (...) {
        // Nothing escapes the filter: an escaping error would stop every hotkey.
        in_filter_ = false;
    }
    return r;
}

}  // namespace orvane::os
