// The day page: the day's form (MissionForm) shown inside the main window
// in place of the Today page, with the earlier days' panel beside it.  It
// is where a day is started and where the person writes, edits or
// replaces today's mission by hand.  A morning page is a takeover: the
// window shows nothing else until the form is confirmed or the mission
// skipped.  Every other page replaces only the Today tab's content and
// offers "Back to Today".
//
// The page stores nothing; its host (day_pages.h) saves what `finished`
// carries.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/json.h"
#include "data/json_metatype.h"
#include "gui/toolkit/controls/responsive_row.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace orvane {
class ProfileStore;
namespace ai {
class MissionEngine;
}
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::daily_mission {
class MissionForm;
}

namespace orvane::gui::day_page {

inline constexpr char kKickerStart[] = "START YOUR DAY";
inline constexpr char kKickerEdit[] = "EDIT MISSION";
inline constexpr char kKickerAdd[] = "ADD A MISSION";
inline constexpr char kKickerNext[] = "NEW MISSION";
inline constexpr char kLineNewIntent[] =
    "Write what today is for, or skip the mission and go straight to your list. Anything left unfinished on earlier "
    "days is here too, if you want it.";
inline constexpr char kLineNewReview[] = "Here is today as it stands. Change anything you like, then Confirm & Start.";
inline constexpr char kLineEdit[] = "Change what today is for, the why, or the list. Nothing changes until you save.";
inline constexpr char kLineAdd[] = "One line about what today is for. It is optional, and your list stays as it is.";
inline constexpr char kLinePlanned[] =
    "You planned today ahead of time. Confirm it, change anything, or set it aside and start from a blank page.";
inline constexpr char kLineNextIntent[] =
    "Write what you want to do next. It becomes today's mission, and the tasks already on your list stay, with the "
    "new ones under them.";
inline constexpr char kLineNextReview[] =
    "Look it over and change anything you like, then Confirm. The tasks already on your list stay, with these under "
    "them.";
inline constexpr char kPreviewNote[] = "A preview of tomorrow morning. Nothing you do on this page is saved.";
inline constexpr char kBackToToday[] = "Back to Today";
inline constexpr char kBackTip[] = "Leave today exactly as it was.";
inline constexpr int kTakeoverMaxWidth = 1240;
inline constexpr int kPanelMinWidth = 260;
inline constexpr int kPanelMaxWidth = 400;
inline constexpr int kHeaderRightGap = 64;

struct DayPageOptions {
    // "new", "edit" or "add"; anything else is "new".
    QString mode = QStringLiteral("new");
    std::shared_ptr<ai::MissionEngine> ai_engine;
    const ProfileStore* profile_store = nullptr;
    // The day's record in dictionary form (used unless the mode is "new").
    std::optional<json> existing_mission;
    // The earlier days' panel, or nothing; the page takes it in.
    QWidget* panel = nullptr;
    QString prefilled;
    bool takeover = false;
    // Today's record as planned ahead (or the developer preview's plan).
    std::optional<json> planned;
    bool preview = false;
    bool next_mission = false;
    // The date the page is opened on; empty: today.
    std::string opened_on;
};

// The header's key: "next", "planned", "new", "add" or "edit".
QString header_key(const QString& mode, bool next_mission, bool planned, bool takeover);
// (kicker, line) for a key on step 0 (intent) or 1 (review).
std::pair<QString, QString> header_words_for(const QString& key, int step, bool preview);

// Side by side while the window is wide enough, the panel under the form
// at its full width otherwise; the panel's 400 px cap holds only side by
// side.
class DayRow : public controls::ResponsiveRow {
    Q_OBJECT
public:
    explicit DayRow(QWidget* parent = nullptr);
    void set_panel(QWidget* panel) { panel_ = panel; }
    void reflow() override;

private:
    QPointer<QWidget> panel_;
};

class DayPage : public QWidget {
    Q_OBJECT
public:
    // Its form's boxes go through `ui` (the window's).
    DayPage(controls::UiPorts& ui, DayPageOptions options, QWidget* parent = nullptr);
    ~DayPage() override;

    const QString& mode() const { return mode_; }
    bool next_mission() const { return next_mission_; }
    bool takeover() const { return takeover_; }
    const std::optional<json>& planned() const { return planned_; }
    // The non-empty ids of the plan's tasks when the page was built.
    const std::set<std::string>& known_task_ids() const { return known_ids_; }
    // The non-empty ids of the edited record's tasks when the page was built.
    const std::set<std::string>& opened_task_ids() const { return opened_ids_; }
    bool preview() const { return preview_; }
    const std::string& opened_on() const { return opened_on_; }
    daily_mission::MissionForm* form() const { return form_; }
    QWidget* panel() const { return panel_; }

    std::pair<QString, QString> header_words(int step) const;
    // Sets the header from the form's step.
    void sync_header();

    QLabel* kicker_label() const { return kicker_; }
    QLabel* line_label() const { return line_; }
    QPushButton* back_button() const { return back_btn_; }
    QLabel* wordmark() const { return wordmark_; }
    DayRow* row() const { return row_; }

signals:
    void finished(const orvane::json& payload);
    void skipped();
    void back();

private:
    QString mode_;
    bool next_mission_ = false;
    bool takeover_ = false;
    std::optional<json> planned_;
    std::set<std::string> known_ids_;
    std::set<std::string> opened_ids_;
    bool preview_ = false;
    std::string opened_on_;
    daily_mission::MissionForm* form_ = nullptr;
    QPointer<QWidget> panel_;
    QLabel* kicker_ = nullptr;
    QLabel* line_ = nullptr;
    QPushButton* back_btn_ = nullptr;
    QLabel* wordmark_ = nullptr;
    DayRow* row_ = nullptr;
};

}  // namespace orvane::gui::day_page
