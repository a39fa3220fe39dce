// The release notes built into the program, newest first, and the rules that
// pick the ones a person has not seen yet.  No widgets here: the window is
// changelog_dialog.h.
//
// An entry has one of two shapes: a flat list of highlights, or a lead
// paragraph over labelled sections (a section holds bullet items, pairs of
// an old name and where that thing is now, or both).  Bullet texts may mark
// bold stretches with a pair of asterisks on each side; titles, leads,
// labels and the moved pairs are plain text.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace orvane::gui::whats_new {

struct ChangelogSection {
    QString label;
    std::vector<QString> items;
    std::vector<std::pair<QString, QString>> moved;  // (what it was called, where it is now)
};

struct ChangelogEntry {
    QString version;
    QString title;
    // An earlier version shown together with this one when this one is
    // running; the entries form a chain through it.
    QString also_show;
    std::vector<QString> highlights;
    QString lead;
    std::vector<ChangelogSection> sections;
};

// The 26 entries, newest first.
const std::vector<ChangelogEntry>& CHANGELOG();

// Orders two versions by their numeric parts (a part that is not a whole
// number counts 0; a shorter version that is a prefix of a longer one comes
// first): negative, zero or positive as a is before, level with or after b.
int compare_versions(const QString& a, const QString& b);
inline bool version_before(const QString& a, const QString& b) { return compare_versions(a, b) < 0; }

// The entries to show, in display order; empty when there is nothing new.
// When the running version has an entry: that entry after the unseen
// earlier links of its chain, oldest first.  Otherwise every entry before
// the running version down to, not including, the seen one, newest first.
// An entry newer than the running version is never shown.
std::vector<ChangelogEntry> get_unseen_entries(const QString& running, const QString& seen);

// A bullet text as rich text: each pair of asterisks turns bold on or off
// (a bold stretch still open at the end is closed), "<", ">" and "&" become
// entities, everything else is copied as it stands.
QString bullet_html(const QString& text);

}  // namespace orvane::gui::whats_new
