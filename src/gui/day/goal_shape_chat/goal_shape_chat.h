// The goal shaping chat: a short coaching conversation that turns a rough
// goal into a goal tree.  The companion answers each turn; "Build my plan"
// asks for one nested plan, shown for review, and "Create these goals"
// writes it into the goal store.  Opened only from the Roadmap page's
// add-goal dialog.
//
// The companion's bubbles are read as Markdown with raw HTML off; nothing
// they name (an image, a style) is ever loaded, and a link opens only on a
// click, through the UI ports' open_link (https only).  Everything else is plain text.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvane {
class GoalStore;
}
namespace orvane::ai {
class GoalEngine;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::theme::motion {
class LoadingShimmer;
}

namespace orvane::gui::goal_shape {

inline constexpr char kChatTitle[] = "Shape your goal";
inline constexpr char kHeading[] = "Let's shape your goal";
inline constexpr char kLead[] = "I'll ask a few quick questions, then build the goal and its steps for you.";
inline constexpr char kAnswerPlaceholder[] = "Type your answer\u2026";
inline constexpr char kThinking[] = "Thinking\u2026";
inline constexpr char kBuilding[] = "Building your plan\u2026";
inline constexpr char kUnreachable[] =
    "The AI can't be reached right now. Make sure you're signed in under Settings, or just fill the goal in by "
    "hand.";
inline constexpr char kNoPlan[] =
    "I couldn't turn that into a plan just yet.  Tell me a little more and we'll try again.";
inline constexpr char kPlanIntro[] = "Here's the plan I'd build.  Review it, then hit \u201cCreate these goals\u201d.";
inline constexpr int kBubbleMaxWidth = 380;
inline constexpr int kScrollDelayMs = 20;
inline constexpr int kFirstTurnDelayMs = 50;

// The companion's Markdown as rich text a label may show: raw HTML is read
// as text, images are dropped, links stay links.
QString companion_html(const QString& markdown);

struct ShapeSeed {
    QString seed;
    std::string horizon;
    QString custom_label;
    std::string target_date;  // YYYY-MM-DD or empty
};

struct ShapeContext {
    json profile;
    json today_mission;
    std::vector<std::string> memories;
    // The live-awareness block; empty: none.
    std::function<std::string()> situation;
};

class GoalShapeChat : public QDialog {
    Q_OBJECT
public:
    // A link in a bubble opens through `ui`.
    GoalShapeChat(controls::UiPorts& ui, GoalStore* store, std::shared_ptr<ai::GoalEngine> ai, ShapeSeed seed = {},
                  ShapeContext context = {}, QWidget* parent = nullptr);
    ~GoalShapeChat() override;

    // Whether the plan was written.
    bool created() const { return created_; }

    void send();
    void build_plan();
    void create_goals();

    // For tests and the screenshot program.
    const std::vector<json>& conversation() const { return conversation_; }
    const json& plan() const { return plan_; }
    bool busy() const { return busy_; }
    QLineEdit* answer_field() const { return answer_; }
    QPushButton* send_button() const { return send_btn_; }
    QPushButton* build_button() const { return build_btn_; }
    QPushButton* create_button() const { return create_btn_; }
    QLabel* status_label() const { return status_; }
    theme::motion::LoadingShimmer* shimmer() const;
    // The bubbles' texts in order, the person's marked "me: ", the
    // companion's "ai: " (their Markdown source).
    QStringList bubble_texts() const { return bubbles_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void ask_coach();
    void on_coach(const QString& reply);
    void on_plan(const json& plan);
    void set_busy(bool busy, const QString& status = {});
    void add_bubble(const QString& text, bool mine);
    void add_plan_card(const json& plan);
    void scroll_soon();
    QString unavailable_line() const;

    controls::UiPorts& ui_;
    GoalStore* store_;
    std::shared_ptr<ai::GoalEngine> ai_;
    ShapeSeed seed_;
    ShapeContext context_;
    std::vector<json> conversation_;
    json plan_;
    bool created_ = false;
    bool busy_ = false;
    bool closed_ = false;
    QStringList bubbles_;

    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QLabel* status_ = nullptr;
    QPointer<theme::motion::LoadingShimmer> shimmer_;
    QWidget* status_row_ = nullptr;
    QWidget* answer_row_ = nullptr;
    QLineEdit* answer_ = nullptr;
    QPushButton* send_btn_ = nullptr;
    QPushButton* build_btn_ = nullptr;
    QPushButton* create_btn_ = nullptr;
};

}  // namespace orvane::gui::goal_shape
