// The editor's markdown colours: one line per rule, with the colour and
// weight expected at a position, and overlaps won by the later rule.
#include <gtest/gtest.h>

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "gui/notes/notes_tab/markdown_highlighter.h"

namespace orvane::gui::notes_tab {
namespace {

struct HighlightSeen {
    bool formatted = false;
    QString colour;
    bool bold = false;
    bool italic = false;
    bool mono = false;
};

HighlightSeen highlight_at(const QTextDocument& doc, int line, int pos) {
    const QTextBlock block = doc.findBlockByNumber(line);
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
        if (pos < r.start || pos >= r.start + r.length) continue;
        return {true, r.format.foreground().color().name(), r.format.fontWeight() >= QFont::Bold,
                r.format.fontItalic(), r.format.fontFixedPitch()};
    }
    return {};
}

TEST(MarkdownHighlighter, EachRuleAndItsOverlaps) {
    const struct {
        const char* line;
        int pos;
        const char* colour;  // nullptr: plain
        bool bold;
        bool italic;
        bool mono;
    } cases[] = {
        {"# Heading", 2, "#18c8c8", true, false, false},
        {"###### Six", 8, "#18c8c8", true, false, false},
        {"####### Seven", 8, nullptr, false, false, false},
        {"#nospace", 1, nullptr, false, false, false},
        {"some **bold** text", 7, "#f5f7fa", true, false, false},
        {"an *italic* word", 4, "#cfd6e0", false, true, false},
        {"**not italic**", 3, "#f5f7fa", true, false, false},
        {"use `code` here", 5, "#7ee0a3", false, false, true},
        {"- item", 0, "#18c8c8", false, false, false},
        {"- item", 3, nullptr, false, false, false},
        {"  12. step", 3, "#18c8c8", false, false, false},
        {"+ plus", 0, "#18c8c8", false, false, false},
        {"- [x] done", 3, "#18c8c8", true, false, false},
        {"> quoted", 3, "#9ba3b4", false, true, false},
        {"a [site](https://x.org) b", 4, "#6cb8eb", false, false, false},
        {"```cpp", 4, "#7ee0a3", false, false, true},
        {"int **x** = 1;", 5, "#f5f7fa", true, false, false},  // inside a fence: each line stands alone
        {"see [[Plans]]", 7, "#18c8c8", true, false, false},
        // Overlaps: the later rule wins.
        {"# Title `code`", 9, "#7ee0a3", false, false, true},
        {"**bold [[Wiki]]**", 9, "#18c8c8", true, false, false},
        {"> quote [link](u)", 10, "#6cb8eb", false, false, false},
        {"- [ ] task", 0, "#18c8c8", true, false, false},
        {"[[x]]", 1, "#18c8c8", true, false, false},
    };
    QString text;
    for (const auto& c : cases) text += QString::fromUtf8(c.line) + QLatin1Char('\n');
    QTextDocument doc;
    MarkdownHighlighter highlighter(&doc);
    doc.setPlainText(text);
    highlighter.rehighlight();
    int line = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const HighlightSeen seen = highlight_at(doc, line++, c.pos);
        EXPECT_EQ(seen.formatted, c.colour != nullptr);
        if (!c.colour) continue;
        EXPECT_EQ(seen.colour, QString::fromLatin1(c.colour));
        EXPECT_EQ(seen.bold, c.bold);
        EXPECT_EQ(seen.italic, c.italic);
        EXPECT_EQ(seen.mono, c.mono);
    }
}

}  // namespace
}  // namespace orvane::gui::notes_tab
