// The program's icons, painted at run time in the caller's colour, and the
// product mark (drawn from assets/zuveve_mark.png when it is there, tinted
// to the accent, else painted).
//
// Callers that pick an icon at run time go through icon_by_name: the
// factory names are part of the interface, and a name ending in "_off" asks
// for the factory's struck-through (or filled, or folded) variant.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <optional>

class QPainter;

namespace orvane::gui::theme::icons {

inline constexpr int HEADER_ICON_SIZE = 16;

// Window-control glyphs (one pixmap at 1x).
QIcon make_close_icon(const QString& color, int size = 16);
QIcon make_minimize_icon(const QString& color, int size = 16);
QIcon make_maximize_icon(const QString& color, int size = 16);

// Fixed size 18 (1x, 2x and 3x pixmaps).
QIcon icon_overview(const QString& color);
QIcon icon_goals(const QString& color);
QIcon icon_roadmap(const QString& color);
QIcon icon_notes(const QString& color);
QIcon icon_learning(const QString& color);
QIcon icon_calendar(const QString& color);
QIcon icon_insights(const QString& color);
QIcon icon_sidebar_fold(const QString& color, bool folded = false);
QIcon icon_apps(const QString& color);
QIcon icon_schedule(const QString& color);
QIcon icon_chat(const QString& color);
QIcon icon_companion(const QString& color);
QIcon icon_history(const QString& color);
QIcon icon_settings(const QString& color);
QIcon icon_account(const QString& color);
QIcon icon_open_window(const QString& color);
QIcon icon_pause(const QString& color);
QIcon icon_resume(const QString& color);
QIcon icon_quit(const QString& color);
QIcon icon_warn(const QString& color);
QIcon icon_test(const QString& color);
QIcon icon_chevron_down(const QString& color);
QIcon icon_chevron_right(const QString& color);
QIcon icon_refresh(const QString& color);

// Sized action icons.
QIcon icon_expand(const QString& color, int size = 12);
QIcon icon_mic(const QString& color, int size = 18, bool fill = false);  // one pixmap at 1x
QIcon icon_copy(const QString& color, int size = 16);
QIcon icon_reply(const QString& color, int size = 16);
QIcon icon_regenerate(const QString& color, int size = 16);
QIcon icon_gear(const QString& color, int size = 18);
// A filled triangle pointing right (the play buttons of audio clips).
QIcon icon_play(const QString& color, int size = 16);

// The header set.
QIcon icon_search(const QString& color, int size = HEADER_ICON_SIZE);
QIcon icon_envelope(const QString& color, int size = HEADER_ICON_SIZE);
QIcon icon_list(const QString& color, int size = HEADER_ICON_SIZE);
QIcon icon_people(const QString& color, int size = HEADER_ICON_SIZE);
QIcon icon_stopwatch(const QString& color, int size = HEADER_ICON_SIZE);
QIcon icon_moon(const QString& color, int size = HEADER_ICON_SIZE);
QIcon icon_bell(const QString& color, int size = HEADER_ICON_SIZE, bool off = false);
QIcon icon_eye(const QString& color, int size = HEADER_ICON_SIZE, bool off = false);
QIcon icon_pencil(const QString& color, int size = HEADER_ICON_SIZE);
QIcon icon_pin(const QString& color, int size = HEADER_ICON_SIZE, bool fill = false);
QIcon icon_cursor(const QString& color, int size = HEADER_ICON_SIZE);
QIcon icon_keyboard(const QString& color, int size = HEADER_ICON_SIZE);
QIcon icon_trophy(const QString& color, int size = HEADER_ICON_SIZE);

// Every factory's name, in the order above.
const QStringList& icon_names();
// Whether a factory takes a variant (folded, fill or off).
bool has_variant(const QString& name);
// The icon a name stands for ("bell_off": icon_bell with off); size 0 means
// the factory's default (fixed-size factories ignore it).  nullopt for a
// name no factory has.
std::optional<QIcon> icon_by_name(const QString& name, const QString& color, int size = 0);

// ---------------------------------------------------------- product mark
// The mark's asset file (assets/zuveve_mark.png under the program's root).
QString mark_asset_path();

// Paints the mark in a size-by-size square at (x, y).  With the asset the
// asset is drawn (tinted to a custom accent), else the painted mark.  The
// asset is the program's own unless another file is named (tests, the
// gallery's painted mark); its decoded and scaled copies stay in Qt's
// pixmap cache.
void paint_zuveve_mark(QPainter& painter, double x, double y, double size, const QString& teal = "#18C8C8",
                       const QString& amber = "#F2C230", const QString& asset = mark_asset_path());
QPixmap pixmap_zuveve_mark_small(int size = 16, const QString& teal = "#18C8C8", const QString& amber = "#F2C230",
                                 const QString& asset = mark_asset_path());
QIcon icon_zuveve(int size = 64, const QString& teal = "#18C8C8", const QString& amber = "#F2C230");
QPixmap pixmap_zuveve_wordmark(int width = 220, int height = 56, const QString& teal = "#18C8C8",
                               const QString& amber = "#F2C230", const QString& text_color = "#F5F7FA",
                               const QString& asset = mark_asset_path());
// A copy of `pixmap` whose opaque pixels take the colour's hue and
// saturation, keeping their own brightness and alpha.
QPixmap tint_pixmap(const QPixmap& pixmap, const QString& color);

}  // namespace orvane::gui::theme::icons
