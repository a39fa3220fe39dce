// The first-run setup wizard: a modal of six screens (greeting, sign-in,
// the question bank's two question screens, how a day works, the final
// screen).  Answers are written when their screen is confirmed and all of
// them again at the finish.  Every way out (the two finish buttons, the
// close button, Esc, Alt+F4) ends in the one finish: answers saved, a
// display name ensured, onboarding marked complete, then `completed` and
// `tour_requested`.
//
// The owner runs it modally but learns of the end only through
// `completed`: while the sample nudge card is up the wizard hides, which
// ends a modal run although setup is not done; it comes back, still modal,
// when the card goes away.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/onboarding_questions.h"
#include "gui/window/onboarding/question_widget.h"

class QHBoxLayout;
class QLineEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::ai {
class ProfileStore;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::onboarding {

// What a wizard may be given in place of the program's own.
struct WizardServices {
    // The question screens; empty: the question bank's.
    std::vector<::orvane::onboarding::Screen> screens;
};

class OnboardingWizardV2 : public QDialog {
    Q_OBJECT
public:
    // The sign-in dialog and the name question go through `ui`.
    OnboardingWizardV2(controls::UiPorts& ui, ai::ProfileStore& profiles, ConfigManager* config = nullptr,
                       QWidget* parent = nullptr, WizardServices services = {});
    ~OnboardingWizardV2() override;

    static constexpr const char* TITLE = "Welcome to Orvane";
    static constexpr std::pair<const char*, const char*> DAY_BLOCKS[3] = {
        {"Your day is a list.",
         "Each morning, write what you want to get done, in the order you'll do it.  The top one is your current "
         "task, and that's what Orvane brings you back to when you drift.  A mission for the day is optional."},
        {"The Calendar plans ahead.",
         "Plan tomorrow or next week: tasks, reminders, alarms and time blocks.  On the morning, your plan is "
         "waiting for you."},
        {"Your own Claude can plan it.",
         "If you use the Claude app on this PC, connect it in Settings, About and advanced, and ask it to plan your "
         "week.  Nothing changes until you say yes."},
    };
    static constexpr const char* DICTATION_LEAD = "Dictation types what you say.";
    static constexpr const char* DICTATION_LINE =
        "In any app, tap {key} and talk, then tap again to stop, or hold the keys while you talk.  The keys can be "
        "changed in Settings, Appearance, Keyboard shortcuts.";
    static constexpr const char* FEEDBACK_ASK =
        "One last thing, and I mean it: tell me when something is off.  Even the smallest thing, even \"this felt "
        "weird\" with nothing after it.  The Feedback button at the top of the window goes straight to Quennet, who "
        "builds Orvane on his own and reads every one himself.";
    static constexpr const char* NAME_TOOLTIP = "Just a first name - or initials - so I know who I'm talking to.";
    static constexpr const char* NAME_ASK_TITLE = "One last thing";
    static constexpr const char* NAME_ASK_LABEL = "What should Orvane call you?  Just a first name is plenty.";
    static constexpr const char* SAMPLE_MESSAGE =
        "This is a demo, but imagine you'd wandered onto YouTube in the middle of a task.  Orvane would check in "
        "gently, like this.  You can always talk back, or tell it why you're actually fine.";
    static constexpr const char* SAMPLE_TOOLTIP =
        "Pops a sample of the gentle full-screen check-in Orvane shows when you drift from what you set out to do.  "
        "Just a demo - dismiss it like you would a real one.";

    // The four (lead, line) pairs of How a day works, the dictation chord
    // as people read it in the last.
    std::vector<std::pair<QString, QString>> day_blocks() const;

    // Screens.
    void show_step(int index);
    int day_screen_index() const;
    int final_screen_index() const { return day_screen_index() + 1; }
    int current_step() const;
    int screen_count() const;
    QWidget* screen(int index) const;

    // The finish's tour choice, set when the finish starts (a handler of
    // `completed` reads it).
    bool tour_choice() const { return tour_choice_; }

    // Operations the footer and the screens run.
    void persist_screen_and_advance(int screen_index);
    void persist_one_question(const std::string& key, const QuestionWidget& widget);
    void on_signin_clicked();
    void open_auth_modal(const QString& tab);
    void on_onboarding_auth(const QString& email, const QString& session_token);
    void show_sample_nudge();
    void finish(bool tour);
    void ensure_display_name();
    void reject() override;

    // Parts, for tests and screenshots.
    QProgressBar* progress() const { return progress_; }
    std::vector<QPushButton*> footer_buttons() const;
    // The footer button showing this text ("Save & finish" finds the button
    // whose label is stored as "Save && finish").
    QPushButton* footer_button(const QString& text) const;
    QuestionWidget* question(const std::string& key) const;
    std::vector<std::string> question_keys() const;
    QPushButton* signin_button() const { return signin_button_; }
    QPushButton* extension_button() const { return extension_button_; }
    QWidget* sample_card() const { return sample_card_.data(); }
    bool name_asked() const { return name_asked_; }

signals:
    void completed(const QString& text);
    void tour_requested(bool tour);

private:
    QWidget* build_greeting();
    QWidget* build_signin();
    QWidget* build_question_screen(const ::orvane::onboarding::Screen& screen);
    QWidget* build_day_screen();
    QWidget* build_final_screen();
    void rebuild_footer();
    void sample_ended(QObject* card);
    AnswerTargets targets() const { return {&profiles_, config_}; }
    bool stored_name_present() const;
    // Whether finishing now writes any answer (the same choice finish makes);
    // with none the last screen does not say the answers were saved.
    bool has_answers_to_save() const;

    controls::UiPorts& ui_;
    ai::ProfileStore& profiles_;
    ConfigManager* config_;
    WizardServices services_;
    std::vector<::orvane::onboarding::Screen> screens_;
    QProgressBar* progress_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QHBoxLayout* footer_ = nullptr;
    QPushButton* signin_button_ = nullptr;
    QPushButton* extension_button_ = nullptr;
    std::vector<std::pair<std::string, QuestionWidget*>> questions_;  // screen and question order
    std::vector<std::vector<std::string>> screen_keys_;                // per question screen
    std::set<int> seen_;
    QLabel* final_text_ = nullptr;
    QPointer<QWidget> sample_card_;
    QObject* sample_id_ = nullptr;  // the open sample, compared only (it may be gone)
    bool name_asked_ = false;
    bool finishing_ = false;
    bool tour_choice_ = false;
};

}  // namespace orvane::gui::onboarding
