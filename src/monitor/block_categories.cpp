#include "monitor/block_categories.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>

#include "oslayer/os.h"

namespace orvane::block_categories {

const std::vector<Category>& CATEGORIES() {
    static const std::vector<Category> table = {
        {"video_games", "Video games",
         "Closes 16 game launchers and clients (Steam, Epic, Battle.net, Riot, EA, GOG, Ubisoft, Minecraft, Roblox) "
         "and blocks 6 in-browser game sites. Apps are caught by name, so it is thorough; the site list is the big "
         "ones, not every game site there is.",
         {"steam", "epicgames", "battle.net", "leagueclient", "riotclient", "valorant", "origin", "ea desktop",
          "eadesktop", "gog galaxy", "galaxyclient", "ubisoftconnect", "uplay", "minecraft", "roblox", "battlenet"},
         {"poki.com", "crazygames.com", "miniclip.com", "coolmathgames.com", "kongregate.com", "armorgames.com"}},
        {"shopping", "Shopping & marketplaces",
         "Blocks 15 of the biggest stores and marketplaces (Amazon, eBay, Etsy, AliExpress, Walmart, Target, Temu, "
         "SHEIN and more). A shortlist of the large ones, not every shop on the internet.",
         {},
         {"amazon.com", "ebay.com", "etsy.com", "aliexpress.com", "walmart.com", "target.com", "temu.com",
          "shein.com", "bestbuy.com", "wayfair.com", "wish.com", "costco.com", "homedepot.com", "alibaba.com",
          "mercadolibre.com"}},
        {"social_media", "Social media",
         "Blocks 10 sites: Facebook, Instagram, X, TikTok, Reddit, Snapchat, Threads, Tumblr, Pinterest and one "
         "more. Named sites only. Turn on the DNS filter below to cover the rest.",
         {},
         {"facebook.com", "instagram.com", "x.com", "twitter.com", "tiktok.com", "reddit.com", "snapchat.com",
          "threads.net", "tumblr.com", "pinterest.com"}},
        {"streaming", "Streaming & video",
         "Blocks 18 streaming sites: YouTube (with its short links, mobile site and YouTube TV), Netflix, Hulu, "
         "Disney+, Max, Prime Video, Twitch, Peacock, Crunchyroll, Paramount+, Tubi, Pluto TV, Kick and Apple TV. "
         "Named sites only.",
         {},
         {"youtube.com", "youtu.be", "m.youtube.com", "tv.youtube.com", "netflix.com", "hulu.com", "disneyplus.com",
          "max.com", "hbomax.com", "primevideo.com", "twitch.tv", "peacocktv.com", "crunchyroll.com",
          "paramountplus.com", "tubi.tv", "pluto.tv", "kick.com", "tv.apple.com"}},
        {"adult", "Adult content",
         "Blocks the 8 largest adult sites by name. That is a shortlist, not a filter: anything not named goes "
         "through. Turn on the adult DNS filter below for real coverage.",
         {},
         {"pornhub.com", "xvideos.com", "xnxx.com", "xhamster.com", "stripchat.com", "onlyfans.com",
          "chaturbate.com", "youporn.com"}},
        {"gambling", "Gambling & betting",
         "Blocks 7 sportsbooks and casinos (DraftKings, FanDuel, bet365, BetMGM, Stake and more). A shortlist of "
         "the large ones.",
         {},
         {"draftkings.com", "fanduel.com", "bet365.com", "betmgm.com", "stake.com", "pokerstars.com",
          "sportsbet.com.au"}},
    };
    return table;
}

const Category* find(std::string_view key) {
    for (const auto& c : CATEGORIES())
        if (key == c.key) return &c;
    return nullptr;
}

std::vector<std::string> apps_for(const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (const auto& k : keys)
        if (const Category* c = find(k)) out.insert(out.end(), c->apps.begin(), c->apps.end());
    return out;
}

std::vector<std::string> sites_for(const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (const auto& k : keys)
        if (const Category* c = find(k)) out.insert(out.end(), c->sites.begin(), c->sites.end());
    return out;
}

}  // namespace orvane::block_categories

namespace orvane::browsers {

const std::vector<std::string>& BROWSER_PROCESS_NAMES() {
    static const std::vector<std::string> names = {
        "arc.exe",     "zen.exe",     "brave.exe",   "opera.exe",    "whale.exe",    "chrome.exe",
        "floorp.exe",  "msedge.exe",  "yandex.exe",  "firefox.exe",  "maxthon.exe",  "vivaldi.exe",
        "chromium.exe", "iexplore.exe", "opera_gx.exe", "waterfox.exe", "librewolf.exe",
    };
    return names;
}

const std::vector<std::string>& LINUX_BROWSER_NAMES() {
    static const std::vector<std::string> names = {
        "firefox-esr", "chromium",       "google-chrome-stable", "google-chrome", "brave-browser",
        "vivaldi-bin", "microsoft-edge", "microsoft-edge-stable", "opera",
    };
    return names;
}

const std::vector<std::pair<std::string, std::string>>& LINUX_BROWSER_PROCESSES() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"firefox-esr", "firefox.exe"},    {"chromium", "chromium.exe"},
        {"google-chrome-stable", "chrome.exe"}, {"google-chrome", "chrome.exe"},
        {"brave-browser", "brave.exe"},    {"vivaldi-bin", "vivaldi.exe"},
        {"microsoft-edge", "msedge.exe"},  {"microsoft-edge-stable", "msedge.exe"},
        {"opera", "opera.exe"},
    };
    return table;
}

namespace {

constexpr double kInstalledRefreshSec = 3600;

struct Installed {
    std::mutex mu;
    std::vector<std::string> names;
    bool read = false;
    std::chrono::steady_clock::time_point at{};
};

Installed& installed() {
    static Installed* i = new Installed;  // read from any thread until the end
    return *i;
}

std::string lower(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed().toLower().toStdString();
}

std::vector<std::string> read_installed() {
    std::set<std::string> out;
    os::InstalledApps* apps = os::platform().installed_apps;
    if (!apps) return {};
    for (const os::InstalledApp& a : apps->list(apps->default_folders())) {
        if (!a.web_browser || a.target.empty()) continue;
        // The program the menu starts, and the file a link of that name
        // points at: the process carries the latter's name.
        out.insert(lower(os::executable_base_name(a.target)));
        std::error_code ec;
        const auto real = std::filesystem::canonical(std::filesystem::path(a.target), ec);
        if (!ec) out.insert(lower(real.filename().string()));
    }
    out.erase("");
    return {out.begin(), out.end()};
}

}  // namespace

std::vector<std::string> installed_browser_names() {
    Installed& i = installed();
    std::lock_guard lock(i.mu);
    const auto now = std::chrono::steady_clock::now();
    if (!i.read || now - i.at > std::chrono::duration<double>(kInstalledRefreshSec)) {
        try {
            i.names = read_installed();
        } catch (const std::exception&) {
            i.names.clear();
        }
        i.read = true;
        i.at = now;
    }
    return i.names;
}

void forget_installed() {
    Installed& i = installed();
    std::lock_guard lock(i.mu);
    i.read = false;
    i.names.clear();
}

std::string browser_process_name(std::string_view name) {
    const std::string bare = lower(name);
    if (bare.empty()) return {};
    for (const auto& [linux_name, process] : LINUX_BROWSER_PROCESSES())
        if (bare == linux_name) return process;
    if (bare.size() >= 4 && bare.compare(bare.size() - 4, 4, ".exe") == 0) return bare;
    return bare + ".exe";
}

bool is_browser_process(std::string_view name) {
    const std::string bare = lower(name);
    if (bare.empty()) return false;
    std::string n = bare;
    if (n.size() < 4 || n.compare(n.size() - 4, 4, ".exe") != 0) n += ".exe";
    const auto has = [](const std::vector<std::string>& list, const std::string& v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    if (has(BROWSER_PROCESS_NAMES(), n) || has(LINUX_BROWSER_NAMES(), bare)) return true;
    return has(installed_browser_names(), bare);
}

}  // namespace orvane::browsers
