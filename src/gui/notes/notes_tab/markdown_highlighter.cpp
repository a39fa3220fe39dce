#include "markdown_highlighter.h"

#include <QColor>
#include <QFont>
#include <QStringList>

namespace orvane::gui::notes_tab {

namespace {

constexpr char kAccent[] = "#18C8C8";

enum Style { Plain = 0, Bold = 1, Italic = 2, Mono = 4 };

QTextCharFormat md_format(const char* colour, int style = Plain) {
    QTextCharFormat f;
    f.setForeground(QColor(QString::fromLatin1(colour)));
    if (style & Bold) f.setFontWeight(QFont::Bold);
    if (style & Italic) f.setFontItalic(true);
    if (style & Mono) {
        // The first of these the system has.
        f.setFontFamilies(QStringList{QStringLiteral("Cascadia Mono"), QStringLiteral("Consolas"),
                                      QStringLiteral("monospace")});
        f.setFontStyleHint(QFont::Monospace);
        f.setFontFixedPitch(true);
    }
    return f;
}

}  // namespace

MarkdownHighlighter::MarkdownHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    const auto rule = [this](const char* pattern, QTextCharFormat f) {
        rules_.push_back({QRegularExpression(QString::fromLatin1(pattern)), std::move(f)});
    };
    rule(R"(^#{1,6} .*$)", md_format(kAccent, Bold));                         // heading
    rule(R"(\*\*[^*\n]+\*\*)", md_format("#F5F7FA", Bold));                   // bold
    rule(R"((?<!\*)\*[^*\n]+\*(?!\*))", md_format("#cfd6e0", Italic));        // italic
    rule(R"(`[^`\n]+`)", md_format("#7ee0a3", Mono));                         // inline code
    rule(R"(^\s*(?:[-*+]|\d+\.) )", md_format(kAccent));                      // list marker
    rule(R"(^\s*- \[[ xX]\] )", md_format(kAccent, Bold));                    // task box
    rule(R"(^> .*$)", md_format("#9ba3b4", Italic));                          // quote
    rule(R"(\[[^\]\n]*\]\([^)\n]*\))", md_format("#6cb8eb"));                 // markdown link
    rule(R"(^```.*$)", md_format("#7ee0a3", Mono));                           // code fence
    rule(R"(\[\[[^\[\]\n]+\]\])", md_format(kAccent, Bold));                  // wiki link
}

void MarkdownHighlighter::highlightBlock(const QString& text) {
    for (const Rule& r : rules_) {
        for (auto it = r.pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength() > 0) setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), r.format);
        }
    }
}

}  // namespace orvane::gui::notes_tab
