// Ready-made block categories (each a set of app patterns and bare
// domains) and the set of web browser executables.  Constant tables, read
// from any thread.
#pragma once

#include <string>
#include <string_view>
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
// The name trimmed and lower-cased, with ".exe" added when missing, is one of them.
bool is_browser_process(std::string_view name);

}  // namespace orvane::browsers
