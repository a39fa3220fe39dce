// One part of a site (a host with a path) as a block rule.  The hosts file
// can only block whole hosts, so such a rule is kept by the browser
// extension, and only a connected browser whose copy of it is new enough can
// do that.  Here: whether a typed address can be matched by a browser, and
// the one phrase every screen and the companion use to say where such a
// rule works, or why it cannot yet.
#pragma once

#include <QDateTime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
struct BrowserServices;
}

namespace orvane::site_parts {

// Most part rules handed to a browser at once.
inline constexpr std::size_t MAX_PARTS = 200;
// Seconds after which the extension asks for the rules again.
inline constexpr int REFRESH_AFTER_SECONDS = 120;
inline constexpr std::size_t MAX_PART_HOST = 120;
inline constexpr std::size_t MAX_PART_PATH = 200;
// The example shown to the companion: a video site's short-video section.
inline constexpr const char* EXAMPLE_PART = "youtube.com/shorts";

// A host of two or more dot-separated labels of a-z, 0-9 and "-" (at most
// 120 characters) and a path of one or more "/"-led segments of a-z, 0-9 and
// -._~%!$&'()*+,;=:@ (at most 200): what the extension can match.
bool matchable(const std::string& host, const std::string& path);

// (host, path) of a rule as typed, read the way the companion's rules read a
// site address (site_and_path): "https://www.YouTube.com/Shorts/?x=1" gives
// ("youtube.com", "/shorts").  A whole site gives an empty path.
std::pair<std::string, std::string> split(const std::string& raw);
// Both host and path are there.
bool is_part(const std::string& raw);
// Host and path joined, the one way a part rule is written; empty text for a
// whole site or nothing.
std::string normalise(const std::string& raw);

// The part rules a browser should keep the person off at `now` (default: the
// current local time), as records {host, path}, at most MAX_PARTS, in list
// order, each once.  Empty in never-close mode; an entry whose block hours
// are closed, whose host is never blocked or that a browser cannot match is
// left out.
json rules_for_extension(const ConfigManager& config, std::optional<QDateTime> now = std::nullopt);

// Browser names that can block part of a site, and connected ones whose
// extension is older (or did not say its version); each once, in
// registration order, as the registry of `browsers` knows them.  Both empty
// when the registry cannot be read.
std::pair<std::vector<std::string>, std::vector<std::string>> where_it_works(const BrowserServices& browsers,
                                                                             ConfigManager& config);
// (may a part rule be saved, the phrase): "only in Chrome and Edge", ...
std::pair<bool, std::string> availability(const BrowserServices& browsers, ConfigManager& config);
// The note after a part rule on the blocked list: "just this part, only in
// Chrome", or "does nothing yet: it needs Orvane's browser extension, and
// ...".  Empty text for an entry that is a whole site.
std::string row_note(const BrowserServices& browsers, ConfigManager& config, const std::string& entry);
// "One part of a site is blocked by Orvane's browser extension, and …, so
// <host> was left as it was."
std::string refusal(const BrowserServices& browsers, ConfigManager& config, const std::string& host);
// The rules block's line on parts of sites.
std::string prompt_line(const BrowserServices& browsers, ConfigManager& config);

// Names joined for a sentence: "A", "A and B", "A, B and C".
std::string join_names(const std::vector<std::string>& names);

}  // namespace orvane::site_parts
