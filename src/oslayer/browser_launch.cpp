#include "oslayer/browser_launch.h"

#include <atomic>
#include <cstring>
#include <utility>

namespace orvane::os {

namespace {

std::atomic<BrowserLauncher*> g_launcher{nullptr};

struct Suffixes {
    const char* process;
    std::vector<const char*> suffixes;
};

// Below Program Files or the local application data of Windows.
const std::vector<Suffixes>& windows_suffixes() {
    static const std::vector<Suffixes> table = {
        {"chrome.exe", {"Google\\Chrome\\Application\\chrome.exe"}},
        {"msedge.exe", {"Microsoft\\Edge\\Application\\msedge.exe"}},
        {"firefox.exe", {"Mozilla Firefox\\firefox.exe"}},
        {"brave.exe", {"BraveSoftware\\Brave-Browser\\Application\\brave.exe"}},
        {"vivaldi.exe", {"Vivaldi\\Application\\vivaldi.exe"}},
        {"opera.exe", {"Opera\\opera.exe", "Programs\\Opera\\opera.exe"}},
        {"opera_gx.exe", {"Opera GX\\opera_gx.exe", "Programs\\Opera GX\\opera_gx.exe", "Opera GX\\opera.exe"}},
        {"chromium.exe", {"Chromium\\Application\\chrome.exe"}},
    };
    return table;
}

// Where the Debian packages, the vendors' own packages and snaps put them.
const std::vector<Suffixes>& linux_places() {
    static const std::vector<Suffixes> table = {
        {"chrome.exe", {"/opt/google/chrome/chrome", "/opt/google/chrome/google-chrome"}},
        {"chromium.exe", {"/usr/lib/chromium/chromium", "/usr/lib/chromium-browser/chromium-browser",
                          "/snap/bin/chromium"}},
        {"msedge.exe", {"/opt/microsoft/msedge/msedge"}},
        {"firefox.exe", {"/usr/lib/firefox-esr/firefox-esr", "/usr/lib/firefox/firefox", "/opt/firefox/firefox",
                         "/snap/bin/firefox"}},
        {"brave.exe", {"/opt/brave.com/brave/brave", "/snap/bin/brave"}},
        {"vivaldi.exe", {"/opt/vivaldi/vivaldi", "/opt/vivaldi/vivaldi-bin"}},
        {"opera.exe", {"/usr/lib/x86_64-linux-gnu/opera/opera", "/usr/lib/opera/opera", "/snap/bin/opera"}},
        {"librewolf.exe", {"/usr/share/librewolf/librewolf", "/usr/lib/librewolf/librewolf"}},
        {"waterfox.exe", {"/opt/waterfox/waterfox", "/usr/lib/waterfox/waterfox"}},
        {"floorp.exe", {"/opt/floorp/floorp", "/usr/lib/floorp/floorp"}},
        {"zen.exe", {"/opt/zen/zen", "/opt/zen-browser/zen"}},
        {"yandex.exe", {"/opt/yandex/browser/yandex_browser"}},
    };
    return table;
}

const Suffixes* find(const std::vector<Suffixes>& table, const std::string& process) {
    for (const Suffixes& s : table)
        if (process == s.process) return &s;
    return nullptr;
}

}  // namespace

BrowserLauncher& browser_launcher() {
    BrowserLauncher* l = g_launcher.load();
    return l ? *l : native_browser_launcher();
}

BrowserLauncher* set_browser_launcher(BrowserLauncher* launcher) { return g_launcher.exchange(launcher); }

std::vector<std::string> windows_usual_places(const std::string& process,
                                              const std::function<std::string(const std::string&)>& env) {
    std::vector<std::string> out;
    const Suffixes* s = find(windows_suffixes(), process);
    if (!s) return out;
    std::vector<std::string> roots;
    for (const char* var : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
        std::string root = env ? env(var) : std::string();
        while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
        roots.push_back(std::move(root));
    }
    roots.push_back(roots[2].empty() ? std::string() : roots[2] + "\\Programs");
    for (const char* suffix : s->suffixes)
        for (const std::string& root : roots)
            if (!root.empty()) out.push_back(root + "\\" + suffix);
    return out;
}

std::vector<std::string> linux_usual_places(const std::string& process) {
    std::vector<std::string> out;
    if (const Suffixes* s = find(linux_places(), process))
        for (const char* p : s->suffixes) out.emplace_back(p);
    return out;
}

}  // namespace orvane::os
