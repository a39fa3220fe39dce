// The Notes tab's rules over text, without a widget: wiki links, the tags
// field and the suggested export name.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>
#include <string>

namespace orvane::gui::notes_tab {

// The scheme of the links the preview follows inside the library.
inline constexpr char kNoteScheme[] = "orvane-note";

// Every "[[X]]" (X one or more characters, none of them "[", "]" or a line
// break) as the markdown link [X](orvane-note:X percent-encoded, everything
// but letters, digits, "_", ".", "-", "~" and "/" encoded).
QString wiki_to_md_links(const QString& markdown);

// The note title a followed link names: the link's path percent-decoded
// and trimmed (empty: the link names nothing).
QString link_title(const QString& encoded_path);

// The tags field split at commas, each piece trimmed, empty ones dropped,
// in the order typed.
std::vector<std::string> split_tags(const QString& field);

// The tags as the field shows them: joined by a comma and a blank.
QString join_tags(const std::vector<std::string>& tags);

// The suggested file name of an export: the display title without runs of
// characters other than letters, digits, "_", "-" and blanks, trimmed, or
// "note" when nothing is left; then ".md".
QString export_file_name(const QString& display_title);

}  // namespace orvane::gui::notes_tab
