#include "core/emoji.h"

#include <unicode/uchar.h>

#include <QString>

#include "core/text.h"

namespace orvane {

namespace {

std::u32string decode(std::string_view text) {
    const QList<uint> ucs = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
    return std::u32string(ucs.begin(), ucs.end());
}

std::string encode(const std::u32string& s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())).toStdString();
}

bool blank(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

bool is_emoji(char32_t c) {
    if (c >= 0x1F000 && c <= 0x1FAFF) return true;
    if (c == 0x200D || c == 0x20E3 || (c >= 0xFE0E && c <= 0xFE0F) || (c >= 0xE0020 && c <= 0xE007F))
        return true;
    if (c < 0x80 || c == 0xA9 || c == 0xAE || c == 0x2122 || c > 0xFFFF) return false;
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI);
}

std::vector<std::string> find_emoji(std::string_view text) {
    std::vector<std::string> out;
    for (char32_t c : decode(text))
        if (is_emoji(c)) out.push_back(encode(std::u32string(1, c)));
    return out;
}

bool contains_emoji(std::string_view text) {
    for (char32_t c : decode(text))
        if (is_emoji(c)) return true;
    return false;
}

std::string strip_emoji(std::string_view text) {
    const std::u32string in = decode(text);
    std::u32string kept;
    bool any = false;
    for (char32_t c : in) {
        if (is_emoji(c)) any = true;
        else kept.push_back(c);
    }
    if (!any) return std::string(text);

    // Runs of blanks and tabs become one blank; then a blank before
    // punctuation, a line break or the end goes.
    std::u32string out;
    for (std::size_t i = 0; i < kept.size();) {
        if (!blank(kept[i])) {
            out.push_back(kept[i++]);
            continue;
        }
        std::size_t j = i;
        while (j < kept.size() && blank(kept[j])) ++j;
        const bool single = (j - i == 1);
        const char32_t next = j < kept.size() ? kept[j] : U'\0';
        const bool drop = j == kept.size() || next == U'\n' || next == U'\r' ||
                          std::u32string_view(U".,!?;:").find(next) != std::u32string_view::npos;
        if (!drop) out.push_back(single ? kept[i] : U' ');
        i = j;
    }
    return trim(encode(out));
}

}  // namespace orvane
