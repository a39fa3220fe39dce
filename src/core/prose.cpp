#include "core/prose.h"

#include <QRegularExpression>
#include <QString>

namespace orvane {

namespace {

QRegularExpression rx(const char* pattern) {
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

}  // namespace

std::string scrub_prose_dashes(std::string_view text) {
    if (text.empty()) return std::string(text);
    static const QRegularExpression long_dash = rx("\\s*[\\x{2014}\\x{2013}\\x{2015}\\x{2012}\\x{2212}]\\s*");
    // The whole run of blanks on each side is taken, so the digit test looks
    // at the characters just outside it (a range such as "5 - 7" stays).
    static const QRegularExpression spaced_hyphen = rx("(?<![ \\t\\d])[ \\t]+-[ \\t]+(?![ \\t\\d])");
    static const QRegularExpression mark_comma = rx("([,;:.!?])\\s*,\\s+");
    static const QRegularExpression comma_mark = rx(",\\s*([.!?])");
    static const QRegularExpression lead_comma = rx("^\\s*,\\s*");
    static const QRegularExpression tail_comma = rx(",\\s*$");
    static const QRegularExpression blanks = rx("[ \\t]{2,}");

    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(long_dash, QStringLiteral(", "));
    s.replace(spaced_hyphen, QStringLiteral(", "));
    s.replace(mark_comma, QStringLiteral("\\1 "));
    s.replace(comma_mark, QStringLiteral("\\1"));
    s.replace(lead_comma, QString());
    s.replace(tail_comma, QString());
    s.replace(blanks, QStringLiteral(" "));
    return s.trimmed().toStdString();
}

std::string cut_chars(std::string_view text, std::size_t n) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (count == n) return std::string(text.substr(0, i));
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        i += len;
        ++count;
    }
    return std::string(text);
}

std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
    return count;
}

std::string py_quoted(std::string_view text) {
    const bool has_single = text.find('\'') != std::string_view::npos;
    const bool has_double = text.find('"') != std::string_view::npos;
    const char32_t quote = has_single && !has_double ? U'"' : U'\'';
    QString out(QChar(static_cast<char16_t>(quote)));
    const auto code_points = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
    for (char32_t c : code_points) {
        if (c == U'\\' || c == quote) {
            out += u'\\';
            out += QChar(static_cast<char16_t>(c));
        } else if (c == U'\t') {
            out += QLatin1String("\\t");
        } else if (c == U'\n') {
            out += QLatin1String("\\n");
        } else if (c == U'\r') {
            out += QLatin1String("\\r");
        } else {
            const auto cat = QChar::category(c);
            const bool prints = c == U' ' || !(cat == QChar::Other_Control || cat == QChar::Other_Format ||
                                               cat == QChar::Other_Surrogate || cat == QChar::Other_PrivateUse ||
                                               cat == QChar::Other_NotAssigned || cat == QChar::Separator_Line ||
                                               cat == QChar::Separator_Paragraph || cat == QChar::Separator_Space);
            if (prints) {
                out += QString::fromUcs4(&c, 1);
            } else if (c < 0x100) {
                out += QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
            } else if (c < 0x10000) {
                out += QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
            } else {
                out += QStringLiteral("\\U%1").arg(static_cast<uint>(c), 8, 16, QLatin1Char('0'));
            }
        }
    }
    out += QChar(static_cast<char16_t>(quote));
    return out.toStdString();
}

}  // namespace orvane
