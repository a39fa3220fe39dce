// The accent: ten presets or any colour of the person's own.  Applying it
// re-points the accent-linked tokens and the key palettes, and makes the
// recolouring setter turn every text of the default teal family in a
// stylesheet into the matching shade of the accent.
//
// Every stylesheet the program sets goes through set_stylesheet (a widget)
// or set_app_stylesheet (the application).  Only set_raw_stylesheet reaches
// Qt's own setter; the accent swatches use it to show their true colour.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QApplication;
class QWidget;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::theme::palettes {

inline constexpr char ACCENT_DEFAULT[] = "#18C8C8";

// Name to colour and name to label, in swatch order.
const std::vector<std::pair<QString, QString>>& PRESETS();
const std::vector<std::pair<QString, QString>>& PRESET_LABELS();
// The colour of a preset name (case-sensitive); nullopt for other names.
std::optional<QString> preset_color(const QString& name);

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
// Leading number signs removed, three characters doubled, then red, green
// and blue from characters 1-2, 3-4 and 5-6; nullopt when a channel is
// empty or not hexadecimal.
std::optional<Rgb> parse_color(const QString& text);
// "#RRGGBB" in upper case.
QString to_hex(const Rgb& c);
// Each channel moved toward white (lighten) or black (darken) by t, rounded
// half to even.  An unreadable colour comes back unchanged.
QString lighten(const QString& color, double t = 0.18);
QString darken(const QString& color, double t = 0.18);

struct Shades {
    QString hover, press, deep, soft;
};
Shades shades_of(const QString& accent);

// One substitution: a text of the teal family and what replaces it.
using SubstitutionTable = std::vector<std::pair<QString, QString>>;
// Empty for the default accent (any case); otherwise the base, hover,
// press and soft texts and the two rgba prefixes, in that order.
SubstitutionTable build_table(const QString& accent);
// Replaces every occurrence of every entry in one pass over the original
// text, so a replacement is never itself replaced again.
QString remap(const QString& text, const SubstitutionTable& table);

// The accent the settings ask for: a valid custom colour, else the preset,
// else the default teal.
QString resolve_accent(const ConfigManager* config);
// Makes the resolved accent current, re-points tokens and key palettes,
// installs the recolouring setter (once) and answers the accent.  A
// changed accent recolours at once every sheet the recolouring setters
// gave (the application's too) and draws every widget again.
QString apply(const ConfigManager* config);
QString current_accent();
const SubstitutionTable& current_table();
bool recolouring_installed();
// How often the recolouring setter has been installed (once at most).
int recolouring_installs();

// The recolouring setters.  The sheet a widget already has changes
// nothing (no polish, no repaint).  Each remembers the sheet it was given
// for the next accent change; a raw setter forgets it.
void set_stylesheet(QWidget* widget, const QString& text);
void set_app_stylesheet(QApplication* app, const QString& text);
// Qt's own setters, without recolouring; failures are swallowed.  The same
// sheet again resolves it afresh over the whole subtree.
void set_raw_stylesheet(QWidget* widget, const QString& text);
void set_raw_stylesheet(QApplication* app, const QString& text);

// Back to the state before the first apply (tests only).
void reset_for_tests();

}  // namespace orvane::gui::theme::palettes
