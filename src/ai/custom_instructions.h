// The custom-instructions text of the profile: the person's own words,
// then one titled stanza ("## Heading" and a body) per setup answer that has
// no profile field of its own.  Setting one part never disturbs the others,
// and setting the same answer again leaves the text as it was.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvane::ai::custom_instructions {

using Stanza = std::pair<std::string, std::string>;  // heading, body

struct Parts {
    std::string free_text;
    std::vector<Stanza> stanzas;
};

Parts split(const std::string& text);
std::string render(const std::string& free_text, const std::vector<Stanza>& stanzas);
std::string free_text(const std::string& text);
// The body under the heading (compared without case), or empty text.
std::string stanza(const std::string& text, const std::string& heading);
std::string set_stanza(const std::string& text, const std::string& heading, const std::string& body);
std::string set_free_text(const std::string& text, const std::string& words);

}  // namespace orvane::ai::custom_instructions
