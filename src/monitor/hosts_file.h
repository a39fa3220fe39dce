// The program's lines in the hosts file, as pure functions over the file's
// bytes.  Every line the functions do not add or remove stays byte for byte
// as it was, with its own line ending.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::hosts {

// A line is the program's own exactly when it contains this tag.
inline constexpr std::string_view ZUVEVE_TAG = "# zuveve";
inline constexpr std::string_view REDIRECT_IP = "127.0.0.1";
inline constexpr std::string_view REDIRECT_IP6 = "::1";

// The domain form: trimmed, lower-cased, one leading "www." removed, then
// labels of a-z, 0-9 and "-" (1 to 63 characters, no "-" at either end)
// joined by dots, ending in a label of two or more letters, at most 253
// characters in all.  nullopt when the text is not such a domain.
std::optional<std::string> sanitize_domain(std::string_view text);

// The four tagged lines that block a domain (in sanitised form), in order.
std::vector<std::string> block_lines(const std::string& domain);

// The line ending the file already uses, else the platform's.
std::string line_ending_of(std::string_view content);

// The content with each of the domain's four lines appended that the file
// does not already have (a line whose first two fields are the same address
// and name, the program's or the user's own).
std::string add_block(const std::string& content, const std::string& domain);
// add_block for each domain in turn, the content read once.
std::string add_blocks(const std::string& content, const std::vector<std::string>& domains);

// The content without the tagged lines for the domain and its www form.
std::string remove_domain(const std::string& content, const std::string& domain);
// remove_domain for each domain, in one pass.
std::string remove_domains(const std::string& content, const std::set<std::string>& domains);

struct RemoveAllResult {
    std::string content;
    int removed = 0;
};
// The content without any tagged line.
RemoveAllResult remove_all_tagged(const std::string& content);

struct TaggedDomains {
    std::set<std::string> blocked;  // tagged lines for both addresses
    std::set<std::string> partial;  // tagged lines for one address only
};
TaggedDomains read_tagged(const std::string& content);

// The user's own blocks: the second field of each untagged line starting
// with 127.0.0.1 that has no "#", without "www." names and "localhost".
std::vector<std::string> user_blocked(const std::string& content);

// What a restore may put back from the backup: comment and blank lines, and
// plain "address name..." lines with a valid address and host names (an
// inline comment after the names is kept).  Everything else is left out.
struct RestoreFilter {
    std::string content;
    int dropped = 0;
};
RestoreFilter safe_restore_content(const std::string& backup);

}  // namespace orvane::hosts
