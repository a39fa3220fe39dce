// What the review dialog and the two ambient card surfaces share: their
// texts, their grade colours, the play button of an audio clip and the
// styled labels and buttons they are built from.  Card text is always
// plain text.
#pragma once

#include <QString>
#include <functional>

#include "data/learning_store.h"

class QFont;
class QLabel;
class QPushButton;
class QWidget;

namespace orvane::gui::learning {

inline constexpr char LISTEN_CORNER[] = "Listen and identify";
inline constexpr char LISTEN_FULL[] = "Listen and identify  (P to replay)";
inline constexpr char PLAY_AUDIO[] = "Play audio";
inline constexpr char LATER_LABEL[] = "Later";
inline constexpr char CARD_FILL[] = "#2C334A";

// The front as a card surface shows it: trimmed; when empty, the listening
// prompt for a card with a front clip, else "(blank)".
QString front_text(const LearningItem& card, bool has_front_clip, bool full_screen);
// The back, or "(no answer)" when empty.
QString back_text(const LearningItem& card);

// The full-screen front's pixel size for the shown text (trimmed): 76 up to
// 3 characters, 52 up to 10, 34 up to 30, else 24; compact: times 0.78 cut
// to a whole number.
int front_pixel_size(const QString& shown, bool compact);

QFont pixel_font(int px, int weight);
// A plain-text label with its size, weight and colour in its own sheet
// (the application sheet would otherwise win over a set font).
QLabel* card_label(const QString& text, int px, int weight, const QString& colour, QWidget* parent,
                   const QString& extra_css = {});
// A grade button: outlined in its colour.
QPushButton* grade_button(const QString& text, const char* colour, int min_height, QWidget* parent);
// The filled accent button ("Show answer").
QPushButton* filled_button(const QString& text, const QString& accent, int min_height, QWidget* parent);
// A quiet text link ("Later").
QPushButton* quiet_link(const QString& text, QWidget* parent);
// A thin horizontal rule.
QWidget* card_divider(QWidget* parent);
// A round teal button with the dark play icon at half its size ("Play"
// when the icon cannot be made); a click runs `on_click`.
QPushButton* play_button(int size, std::function<void()> on_click, QWidget* parent);

}  // namespace orvane::gui::learning
