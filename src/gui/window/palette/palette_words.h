// The words people type for what the palette holds, beside its entries: the
// common words of a page, a Settings category or section and a few actions
// ("block" for Apps & Sites, "login" for Account), and the phrases that
// stand for one of them ("dark mode" for the theme, "block <a site>" for
// the rules).  A small table, not a search engine: matching stays "every
// word somewhere", and these words only widen what an entry answers to and
// rank it.
#pragma once

#include <QString>

namespace orvane::gui::palette {

// The common words of the entry with this label (empty: none).
QString common_words(const QString& label);

// The query as the entries are searched with it: lower-case, trimmed, one
// blank between words, each phrase of the table replaced by what it stands
// for, and what follows "block" or "unblock" (a site or an application the
// entries cannot know) dropped.
QString search_words(const QString& query);

}  // namespace orvane::gui::palette
