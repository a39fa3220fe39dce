#include <unistd.h>

#include <charconv>
#include <set>
#include <sstream>

#include "oslayer/x11/linux_backend.h"

namespace orvane::os::linux_backend {

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::optional<std::int64_t> to_int(const std::string& s) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

struct Stream {
    std::optional<std::int64_t> source;
    std::optional<std::int64_t> pid;
    bool corked = false;
};

std::vector<Stream> parse_streams(const std::string& listing) {
    std::vector<Stream> out;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.starts_with("Source Output #")) {
            out.emplace_back();
            continue;
        }
        if (out.empty()) continue;
        Stream& s = out.back();
        if (t.starts_with("Source: ")) {
            s.source = to_int(trim(t.substr(8)));
        } else if (t.starts_with("Corked: ")) {
            s.corked = trim(t.substr(8)) == "yes";
        } else if (t.starts_with("application.process.id = ")) {
            std::string v = trim(t.substr(25));
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            s.pid = to_int(v);
        }
    }
    return out;
}

std::set<std::int64_t> monitor_sources(const std::string& short_sources) {
    std::set<std::int64_t> out;
    std::istringstream in(short_sources);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab1 = line.find('\t');
        if (tab1 == std::string::npos) continue;
        const auto tab2 = line.find('\t', tab1 + 1);
        const std::string name = line.substr(tab1 + 1, tab2 == std::string::npos ? std::string::npos
                                                                                 : tab2 - tab1 - 1);
        if (!name.ends_with(".monitor")) continue;
        if (auto index = to_int(trim(line.substr(0, tab1)))) out.insert(*index);
    }
    return out;
}

std::vector<Stream> live_streams(const std::string& listing, std::int64_t own_pid) {
    std::vector<Stream> out;
    for (const Stream& s : parse_streams(listing))
        if (!s.corked && s.pid != own_pid) out.push_back(s);
    return out;
}

}  // namespace

bool source_outputs_in_use(const std::string& source_outputs, const std::string& short_sources,
                           std::int64_t own_pid) {
    const auto monitors = monitor_sources(short_sources);
    for (const Stream& s : live_streams(source_outputs, own_pid))
        if (!s.source || !monitors.count(*s.source)) return true;
    return false;
}

namespace {

std::string find_pactl() {
    for (const char* p : {"/usr/bin/pactl", "/bin/pactl", "/usr/local/bin/pactl"})
        if (::access(p, X_OK) == 0) return p;
    return {};
}

}  // namespace

bool X11Presence::microphone_in_use() {
    // Not under mu_: the sound server is not the display, and the tool may
    // take a moment.
    const std::string pactl = pactl_.empty() ? find_pactl() : pactl_;
    if (pactl.empty()) return false;
    constexpr auto timeout = std::chrono::milliseconds(2000);
    const auto outputs = run_command({pactl, "list", "source-outputs"}, timeout);
    if (!outputs.finished || outputs.exit_code != 0) {
        note_failure("pactl-source-outputs");  // also: no sound server running
        return false;
    }
    const auto own = static_cast<std::int64_t>(::getpid());
    if (live_streams(outputs.out, own).empty()) return false;
    const auto sources = run_command({pactl, "list", "short", "sources"}, timeout);
    if (!sources.finished || sources.exit_code != 0) {
        note_failure("pactl-sources");
        return false;
    }
    return source_outputs_in_use(outputs.out, sources.out, own);
}

}  // namespace orvane::os::linux_backend
