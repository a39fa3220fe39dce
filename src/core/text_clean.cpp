#include "core/text_clean.h"

#include <QChar>
#include <QString>
#include <vector>

namespace orvane {

namespace {

using Text = std::u32string;

bool word_char(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c); }
bool white(char32_t c) { return QChar::isSpace(c); }

// Characters after which a line break is kept: the end of a sentence, a
// clause, a quotation or a bracket.
bool sentence_end(char32_t c) {
    switch (c) {
        case U'.': case U'!': case U'?': case U':': case U';':
        case U'"': case U'\'': case U')': case U']': case U'}':
            return true;
        default:
            return false;
    }
}

bool list_start(const Text& line) {
    const char32_t c = line.front();
    return c == U'-' || c == U'*' || c == U'\u2022';
}

Text strip(const Text& s, std::size_t b, std::size_t e) {
    while (b < e && white(s[b])) ++b;
    while (e > b && white(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// One paragraph's lines, trimmed, blank ones dropped, joined with a space
// unless the text so far ends a sentence or the line starts a list item.
Text join_lines(const Text& para) {
    Text out;
    std::size_t start = 0;
    while (start <= para.size()) {
        std::size_t nl = para.find(U'\n', start);
        if (nl == Text::npos) nl = para.size();
        const Text line = strip(para, start, nl);
        if (!line.empty()) {
            if (!out.empty()) out += (sentence_end(out.back()) || list_start(line)) ? U'\n' : U' ';
            out += line;
        }
        start = nl + 1;
    }
    return out;
}

}  // namespace

std::string clean_text(std::string_view input) {
    if (input.empty()) return {};
    const QString q = QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size()));
    const std::u32string s0 = q.toStdU32String();

    // Line ends: CR LF, then a lone CR, become LF.
    Text s;
    s.reserve(s0.size());
    for (std::size_t i = 0; i < s0.size(); ++i) {
        if (s0[i] == U'\r') {
            s += U'\n';
            if (i + 1 < s0.size() && s0[i + 1] == U'\n') ++i;
        } else {
            s += s0[i];
        }
    }

    // A word split by a hyphen at a line end is joined again.  Matches do
    // not overlap: the word character after a join starts no new one.
    Text h;
    h.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (i + 3 < s.size() && word_char(s[i]) && s[i + 1] == U'-' && s[i + 2] == U'\n' && word_char(s[i + 3])) {
            h += s[i];
            h += s[i + 3];
            i += 4;
        } else {
            h += s[i++];
        }
    }

    // Paragraphs are cut at two line breaks in a row.
    Text joined;
    std::size_t start = 0;
    while (start <= h.size()) {
        std::size_t cut = h.find(U"\n\n", start);
        if (cut == Text::npos) cut = h.size();
        const Text para = join_lines(h.substr(start, cut - start));
        if (!para.empty()) {
            if (!joined.empty()) joined += U"\n\n";
            joined += para;
        }
        start = cut + 2;
    }

    // Runs of blanks and tabs, blanks before punctuation, and runs of line
    // breaks.
    Text out;
    out.reserve(joined.size());
    for (std::size_t i = 0; i < joined.size();) {
        const char32_t c = joined[i];
        if (c == U' ' || c == U'\t') {
            std::size_t j = i;
            while (j < joined.size() && (joined[j] == U' ' || joined[j] == U'\t')) ++j;
            if (j - i >= 2) {
                out += U' ';
            } else {
                out += c;
            }
            i = j;
        } else if (c == U'\n') {
            std::size_t j = i;
            while (j < joined.size() && joined[j] == U'\n') ++j;
            out.append(std::min<std::size_t>(j - i, 2), U'\n');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    Text tidy;
    tidy.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == U' ') {
            std::size_t j = i;
            while (j < out.size() && out[j] == U' ') ++j;
            const bool before_punct = j < out.size() && (out[j] == U',' || out[j] == U'.' || out[j] == U';' ||
                                                         out[j] == U':' || out[j] == U'!' || out[j] == U'?');
            if (!before_punct) tidy.append(j - i, U' ');
            i = j - 1;
        } else {
            tidy += out[i];
        }
    }
    const Text result = strip(tidy, 0, tidy.size());
    return QString::fromStdU32String(result).toStdString();
}

}  // namespace orvane
