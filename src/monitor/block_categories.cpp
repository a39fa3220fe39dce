#include "monitor/block_categories.h"

#include <QString>
#include <algorithm>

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

bool is_browser_process(std::string_view name) {
    std::string n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed().toLower().toStdString();
    if (n.empty()) return false;
    if (n.size() < 4 || n.compare(n.size() - 4, 4, ".exe") != 0) n += ".exe";
    const auto& all = BROWSER_PROCESS_NAMES();
    return std::find(all.begin(), all.end(), n) != all.end();
}

}  // namespace orvane::browsers
