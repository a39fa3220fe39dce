// How text from outside the program reaches a widget.  Titles, notes,
// reminder and alarm texts, timer labels, plans, the companion's words,
// window titles and file names are the person's (or another program's)
// words: they must show as written, never as markup, a link, a picture or
// a keyboard shortcut.
//
// Qt reads a tooltip as rich text whenever it looks like markup, a label
// in its default format does the same, and a button, check box, tab or
// menu entry turns "&" into a shortcut mark.  So:
//   - a label holding such text is a plain label (`plain_label`,
//     `set_plain`), or an ElidedLabel, which is plain and escapes its tip;
//   - a tooltip is `plain_tip(text)`, the whole tip as written;
//   - a button, check box, tab or group title is `plain_button(text)`;
//   - a menu entry or action is `plain_menu(text)`;
//   - rich text the program writes itself (its own links and bold words)
//     takes each outside piece through `plain_html`, and is built in one
//     `arg()` call, so a "%1" inside a piece is never filled in later.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace orvane::gui::surfaces {

// A piece of outside text for the program's own rich text: escaped, line
// breaks kept.
QString plain_html(const QString& text);

// A whole tooltip that shows `text` exactly: the text itself when Qt would
// read it as plain text, else the text escaped in a paragraph that keeps
// its spaces and line breaks.
QString plain_tip(const QString& text);

// Button, check box, radio button, tab and group box text: "&" doubled.
QString plain_button(const QString& text);

// Menu and action text: "&" doubled, and a tab (which would start the
// shortcut column) shown as a space.
QString plain_menu(const QString& text);

// A label that shows its text as plain text.
QLabel* plain_label(const QString& text, QWidget* parent = nullptr);
// Makes the label plain and gives it the text (an ElidedLabel takes its
// text through its own setText).
void set_plain(QLabel* label, const QString& text);

}  // namespace orvane::gui::surfaces
