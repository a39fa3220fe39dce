// The colours of markdown in the notes editor, line by line as the person
// types.  The rules run in a fixed order and a later rule's format wins
// where two overlap; no state is kept between lines, so the lines inside a
// fenced block stay plain.
#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <vector>

namespace orvane::gui::notes_tab {

class MarkdownHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit MarkdownHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    std::vector<Rule> rules_;
};

}  // namespace orvane::gui::notes_tab
