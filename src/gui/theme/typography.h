// The UI font: the shipped Inter face registered once at start, the family
// name the font system really holds it under, and the stylesheet stack.
// No stylesheet or widget names the UI family itself: it is always read
// back from here, since the files may register under another name than
// "Inter" (a variable font does).
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvane::gui::theme::typography {

inline constexpr char FALLBACK_FAMILY[] = "Segoe UI";
// The tail of every font stack, in this order.
const QStringList& FALLBACK_FAMILIES();

// The scale of the base stylesheet layer and of older windows (pixels).
inline constexpr int SCALE_DISPLAY = 26, SCALE_H1 = 21, SCALE_H2 = 17, SCALE_BODY_LG = 14, SCALE_BODY = 13,
                     SCALE_CAPTION = 12, SCALE_MICRO = 11, SCALE_BUTTON = 13;
inline constexpr int WEIGHT_REGULAR = 400, WEIGHT_MEDIUM = 500, WEIGHT_SEMIBOLD = 600, WEIGHT_BOLD = 700;

// The shipped files, by name without extension, in the order they are
// tried; each is looked for as .ttf, then .otf.
const QStringList& FONT_FILE_NAMES();
// The folder the files are looked for in (assets/fonts/Inter).
QString fonts_folder();

// Whether a family name is the shipped face: "inter" or "inter ..." after
// trimming, without regard to case ("Interstate" is not).
bool is_inter_name(const QString& name);
// The family to use out of a list of names, in the list's order: an exact
// "Inter" first, then a name recognised as the face, then (only for names
// read from our own files) any name containing "inter".
std::optional<QString> choose_family(const QStringList& names, bool from_own_files);

// Registers the shipped files (once) and answers whether the face is in use.
// Needs the application object; never throws.
bool load_app_fonts();
// The same over another folder.
bool load_app_fonts(const QString& folder);

// The family in use.  Before the application object exists it answers the
// current family without touching the font database (Qt forbids that).
QString resolve_family();
bool is_inter_loaded();
// Whether the font database has been consulted by resolve_family.
bool font_database_consulted();

// The application's default font: the resolved family at `pixel_size`
// pixels, with no hinting and antialiasing preferred.
QFont app_default_font(int pixel_size = 13, int weight = WEIGHT_REGULAR);

// The text with its full-width plus and minus signs ("＋", "－") made plain
// ("+", "−") where the machine has no East Asian font to draw them (they
// would show as empty boxes); as it is otherwise.  Looked up once.
QString drawable_signs(const QString& text);

// The stylesheet font-family value: the resolved family, then Segoe UI,
// system-ui and sans-serif where not already named; generic names bare,
// every other name in single quotes.
QString css_font_stack();
// The same over a given first family (pure).
QString css_font_stack_for(const QString& family);

// Forgets what was found (tests only; registered files stay registered).
void reset_for_tests();

}  // namespace orvane::gui::theme::typography
