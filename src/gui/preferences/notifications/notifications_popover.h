// The small card that drops under the header's bell: the open surveys at
// the top, then the maker's messages, newest first, each with its date and
// kind, its words and its one button.  A Qt popup: Escape or a click
// anywhere outside closes it, and closing it in any way tells on_closed
// once (the window then counts everything as read).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/json.h"

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvane::gui::notifications {

inline constexpr int POPOVER_WIDTH = 380;
inline constexpr int POPOVER_MAX_HEIGHT = 520;
inline constexpr int CARD_PAD = 14;
inline constexpr int SHADOW_PAD = 12;
inline constexpr int CONTENT_WIDTH = POPOVER_WIDTH - 2 * CARD_PAD - 10;
inline constexpr int LIST_RESERVE = 60;
inline constexpr int LIST_MIN_HEIGHT = 70;
inline constexpr int SURVEY_RESERVE_UNMEASURED = 90;
inline constexpr char POPOVER_TITLE[] = "Notifications";
inline constexpr char MARK_ALL_READ[] = "Mark all read";
inline constexpr char EMPTY_TEXT[] = "Nothing yet. Replies and announcements from Orvane land here.";
inline constexpr char SURVEYS_HEADING[] = "SURVEYS";
inline constexpr char SURVEYS_NOTE[] =
    "A few questions about what would make Orvane better for you. Skip any of it, any time.";
inline constexpr char SURVEY_ANSWERED[] = "Answered. Thank you.";
inline constexpr char SURVEY_UNTITLED[] = "A few questions";
inline constexpr char TAKE_IT[] = "Take it";

// "Announcement" for "broadcast", "Message" for anything else.
QString kind_word(const std::string& kind);
// The local date of a millisecond stamp as "Sep 8" (English months under
// any locale); empty for 0, a negative or an unreadable value.
QString when_word(const json& created_at);
// The date and the kind word joined by " · ", or the kind word alone.
QString meta_line(const json& note);
// The message list's height: what the rows need plus 2, at most 520 less
// the reserve, never under 70.
int list_height(int needed, int reserve);

class NotificationsPopover : public QWidget {
    Q_OBJECT
public:
    using NoteFn = std::function<void(const json&)>;
    NotificationsPopover(json notes, NoteFn on_action, std::function<void()> on_mark_all_read,
                         std::function<void()> on_closed, QWidget* parent = nullptr, json surveys = json::array(),
                         NoteFn on_survey = {});

    // Sizes it to its content and shows it under the anchor (at the top-left
    // corner of the desktop without one).
    void popup_under(QWidget* anchor);

    QPushButton* mark_all_button() const { return mark_all_; }
    QPushButton* close_button() const { return close_; }
    QScrollArea* list_area() const { return list_; }
    QLabel* empty_label() const { return empty_; }
    QWidget* survey_section() const { return surveys_box_; }
    QFrame* card() const { return card_; }
    // One per message row, in inbox order: the row's button (null without
    // an action) and its unread dot (null for a read one).
    const std::vector<QPushButton*>& action_buttons() const { return actions_; }
    const std::vector<QWidget*>& unread_dots() const { return dots_; }
    // One per survey row shown: its "Take it" (null once answered).
    const std::vector<QPushButton*>& survey_buttons() const { return survey_buttons_; }
    // The reserve the list's height gives up for the rest of the card.
    int list_reserve() const;
    // Whether on_closed has been told.
    bool closed_told() const { return told_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build_surveys(QVBoxLayout* layout);
    void build_messages(QVBoxLayout* layout);
    QWidget* make_row(const json& note, QWidget* parent);
    void mark_all_read();
    void fit_list();
    void tell_closed();

    json notes_;
    json surveys_;
    NoteFn on_action_;
    std::function<void()> on_mark_all_read_;
    std::function<void()> on_closed_;
    NoteFn on_survey_;
    QFrame* card_ = nullptr;
    QPushButton* mark_all_ = nullptr;
    QPushButton* close_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* list_body_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* surveys_box_ = nullptr;
    std::vector<QPushButton*> actions_;
    std::vector<QWidget*> dots_;
    std::vector<QPushButton*> survey_buttons_;
    bool sealed_ = false;
    bool told_ = false;
};

}  // namespace orvane::gui::notifications
