// Repairs text copied from a PDF or a web page before it is pasted: hard
// line breaks inside sentences, words hyphenated across a line break, runs
// of spaces, spaces before punctuation and stray white space at line ends.
// Fixed rules, no AI call, so it is instant.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The cleaned text (UTF-8 in, UTF-8 out); empty for empty input.  Never
// throws on any input.
std::string clean_text(std::string_view text);

}  // namespace orvane
