// Text clean-up for sentences shown to the person, and cutting text by
// characters (code points, never bytes or UTF-16 units).
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Rewrites dash asides in prose as commas: a long dash (em, en, horizontal
// bar, figure dash, minus sign) with the blanks around it, and a hyphen with
// spaces on both sides that does not sit between numbers, become ", "; the
// commas that leaves beside other punctuation or at either end are tidied
// and runs of blanks folded.  A hyphen inside a word is never touched.
// Empty text comes back as it is.
std::string scrub_prose_dashes(std::string_view text);

// The first `n` characters of the text (whole code points).
std::string cut_chars(std::string_view text, std::size_t n);

// The number of characters (code points) of UTF-8 text.
std::size_t char_count(std::string_view text);

// The text as a quoted literal the way Python writes a string: in single
// quotes, or in double quotes when it holds a single quote and no double
// quote; backslashes, that quote, tabs, line breaks and other characters that
// do not print written as backslash escapes.  How a person's own words are
// put into a prompt, so they cannot end the quotation.
std::string py_quoted(std::string_view text);

}  // namespace orvane
