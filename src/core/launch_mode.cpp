#include "core/launch_mode.h"

#include <algorithm>
#include <cctype>

namespace orvane::launch {

namespace {

std::string trim_ascii_blanks(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

bool has(const std::vector<std::string>& args, std::string_view flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
}

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Removes every whole-word occurrence of `flag`: after white space (which
// goes with it) or at the very start (the white space after it goes).
std::string remove_flag(std::string text, std::string_view flag) {
    std::size_t pos = 0;
    while ((pos = text.find(flag, pos)) != std::string::npos) {
        const std::size_t end = pos + flag.size();
        const bool ends_word = end == text.size() || blank(text[end]);
        const bool at_start = pos == 0;
        const bool after_blank = pos > 0 && blank(text[pos - 1]);
        if (!ends_word || (!at_start && !after_blank)) {
            pos = end;
            continue;
        }
        if (at_start) {
            std::size_t stop = end;
            while (stop < text.size() && blank(text[stop])) ++stop;
            text.erase(0, stop);
            pos = 0;
        } else {
            std::size_t start = pos;
            while (start > 0 && blank(text[start - 1])) --start;
            text.erase(start, end - start);
            pos = start;
        }
    }
    return text;
}

}  // namespace

const std::vector<std::string>& modes() {
    static const std::vector<std::string> m = {MODE_WINDOW, MODE_HELLO, MODE_TRAY};
    return m;
}

std::string normalize_mode(const json& value) {
    if (!value.is_string()) return DEFAULT_MODE;
    std::string s = trim_ascii_blanks(value.get<std::string>());
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(modes().begin(), modes().end(), s) != modes().end() ? s : std::string(DEFAULT_MODE);
}

std::vector<std::string> flags_for_mode(std::string_view mode) {
    if (mode == MODE_HELLO) return {QUIET_START_FLAG, HELLO_FLAG};
    if (mode == MODE_TRAY) return {QUIET_START_FLAG};
    return {LOGON_FLAG};
}

std::string mode_from_argv(const std::vector<std::string>& args) {
    if (has(args, HELLO_FLAG)) return MODE_HELLO;
    if (has(args, QUIET_START_FLAG)) return MODE_TRAY;
    return MODE_WINDOW;
}

bool is_logon_launch(const std::vector<std::string>& args) {
    return has(args, QUIET_START_FLAG) || has(args, HELLO_FLAG) || has(args, LOGON_FLAG);
}

std::string mode_of_command(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    for (char c : command) {
        if (blank(c)) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return mode_from_argv(words);
}

std::string strip_flags(std::string_view command) {
    std::string text(command);
    for (const char* flag : {LOGON_FLAG, QUIET_START_FLAG, HELLO_FLAG}) text = remove_flag(std::move(text), flag);
    return trim_ascii_blanks(text);
}

std::string apply_mode(std::string_view command, std::string_view mode, std::string_view default_command) {
    const std::string stripped = strip_flags(command);
    if (stripped.empty()) return std::string(default_command);
    std::string out = stripped;
    for (const auto& f : flags_for_mode(mode)) out += " " + f;
    return out;
}

}  // namespace orvane::launch
