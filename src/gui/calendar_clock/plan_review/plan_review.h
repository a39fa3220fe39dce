// The two small widgets through which a connected app's plan reaches the
// person, drawn at the top of the Calendar page by the window's planning
// side (never in a window of their own):
//   - WaitingLine: one line per plan that waits for a yes, with Review;
//   - PlanReviewCard: one plan, its days one under another in sentences,
//     with Confirm and Not now while it waits, Undo once it is in, and what
//     happened after an undo or a write that failed.
//
// They only draw: each gets a proposal record (as the proposal store keeps
// it) and callbacks, and neither decides nor writes.  They follow the
// Calendar's look: words rather than coloured blocks, one accent, no
// scroll area of their own (the page scrolls).  Made fresh at every redraw
// of the review, so an applied card always comes back folded.
#pragma once

#include <QFrame>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"

class QPushButton;
class QWidget;

namespace orvane::gui::plan_review {

// Card states; the proposal store's statuses of the same names map onto
// them.
inline constexpr const char* WAITING = "waiting";
inline constexpr const char* APPLIED = "applied";
inline constexpr const char* FAILED = "failed";
inline constexpr const char* UNDONE = "undone";

inline constexpr const char* UNNAMED_APP = "An app on this PC";
inline constexpr const char* ANY_SPAN = "your days";

// The record's client name, or "An app on this PC".
QString who_of(const json& proposal);
// The record's span, or "your days".
QString span_of(const json& proposal);
// "{who} has a plan for {span}".
QString headline(const json& proposal);

class WaitingLine : public QFrame {
    Q_OBJECT
public:
    WaitingLine(const json& proposal, std::function<void(const std::string&)> on_review, QWidget* parent = nullptr);
    const std::string& pid() const { return pid_; }
    QPushButton* review_btn() const { return review_btn_; }

private:
    std::string pid_;
    QPushButton* review_btn_ = nullptr;
};

struct CardOptions {
    std::string state = WAITING;
    std::function<void(const std::string&)> on_confirm;
    std::function<void(const std::string&)> on_decline;
    std::function<void(const std::string&)> on_undo;
    std::function<void()> on_close;
    // Sentences shown in amber under the headline: the write's problems,
    // then the undo's notes.
    std::vector<std::string> problems;
    std::vector<std::string> notes;
};

class PlanReviewCard : public QFrame {
    Q_OBJECT
public:
    explicit PlanReviewCard(const json& proposal, CardOptions options = {}, QWidget* parent = nullptr);

    const std::string& pid() const { return pid_; }
    const std::string& state() const { return state_; }
    // Each present only in the states that have it, else null.
    QPushButton* confirm_btn() const { return confirm_btn_; }
    QPushButton* decline_btn() const { return decline_btn_; }
    QPushButton* undo_btn() const { return undo_btn_; }
    QPushButton* done_btn() const { return done_btn_; }
    QPushButton* close_btn() const { return close_btn_; }
    QPushButton* details_btn() const { return details_btn_; }
    // The part that folds away: the days (and, but while waiting, the footer).
    QWidget* details() const { return details_; }
    void set_details_open(bool open);
    bool details_open() const { return open_; }

private:
    std::string pid_;
    std::string state_;
    CardOptions o_;
    QWidget* details_ = nullptr;
    QPushButton* confirm_btn_ = nullptr;
    QPushButton* decline_btn_ = nullptr;
    QPushButton* undo_btn_ = nullptr;
    QPushButton* done_btn_ = nullptr;
    QPushButton* close_btn_ = nullptr;
    QPushButton* details_btn_ = nullptr;
    int day_count_ = 0;
    bool open_ = true;
};

}  // namespace orvane::gui::plan_review

namespace orvane::planning {
class PlanningClients;
struct ConnectedApp;
}  // namespace orvane::planning

namespace orvane::gui::plan_review {

// The two planning switches of one connected app's Settings card (named
// clientPlanning): "Let {name} plan my days" (planGrant) and "Let {name}
// change my plans without asking" (planWithoutAsking), usable only while the
// first is ticked.  {name} is the planning service's short name.  Each tick
// goes to the registry at once; `say` gets the success sentence.  A registry
// that fails is logged by the failure's type and changes nothing else.
QWidget* planning_switches(std::shared_ptr<planning::PlanningClients> registry, const planning::ConnectedApp& client,
                           std::function<void(const QString&)> say, QWidget* parent = nullptr);

}  // namespace orvane::gui::plan_review
