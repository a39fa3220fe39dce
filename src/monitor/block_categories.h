// Ready-made block categories (each a set of app patterns and bare
// domains) and the set of web browser executables.  Constant tables, read
// from any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::block_categories {

struct Category {
    const char* key;
    const char* label;
    const char* blurb;
    std::vector<std::string> apps;   // process-name patterns
    std::vector<std::string> sites;  // bare domains, lower case, no leading www
};

// In display order: video_games, shopping, social_media, streaming, adult, gambling.
const std::vector<Category>& CATEGORIES();
const Category* find(std::string_view key);

// Patterns / domains of the given keys, in key and list order; unknown keys
// add nothing, repeats stay.
std::vector<std::string> apps_for(const std::vector<std::string>& keys);
std::vector<std::string> sites_for(const std::vector<std::string>& keys);

}  // namespace orvane::block_categories

namespace orvane::browsers {

// Exact executable names of web browsers.
const std::vector<std::string>& BROWSER_PROCESS_NAMES();
// The process names Linux distributions give the same browsers
// ("firefox-esr", "google-chrome-stable", ...), which the names above miss.
const std::vector<std::string>& LINUX_BROWSER_NAMES();
// Each of LINUX_BROWSER_NAMES with the process name the same browser has
// among BROWSER_PROCESS_NAMES ("firefox-esr" -> "firefox.exe"), so that
// what is counted on Linux is labelled and judged like the same browser
// anywhere else.
const std::vector<std::pair<std::string, std::string>>& LINUX_BROWSER_PROCESSES();
// The process name of a browser in the form of BROWSER_PROCESS_NAMES: a
// name of LINUX_BROWSER_NAMES through the table above; any other name
// trimmed, lower-cased and with ".exe" added when missing.  Empty for a
// blank name.  Says nothing about whether the name is a browser.
std::string browser_process_name(std::string_view name);

// Whether a process is a web browser: the name trimmed and lower-cased,
// with ".exe" added when missing, is one of BROWSER_PROCESS_NAMES; or the
// name is one of LINUX_BROWSER_NAMES; or it is the program of an installed
// application the desktop's menu files as a web browser.  Every question
// "is this a browser?" of the program goes through here.
bool is_browser_process(std::string_view name);

// The process names of the installed browsers (lower case), read from the
// OS layer's application menu at the first question and again at most once
// an hour.  `forget_installed` drops them (tests, and after an install).
std::vector<std::string> installed_browser_names();
void forget_installed();

}  // namespace orvane::browsers
