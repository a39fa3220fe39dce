// Two small surfaces around the Start your day form.
//
// DailyMissionPrompt puts the form in a modal window of its own.  As a
// launch gate it cannot be dismissed before its review step has been filled
// once: Escape is always swallowed, and a close request or a rejection is
// refused until then (the form's gate hint tells the person to quit from
// the tray instead).  The main window shows the form as a page; this window
// is opened only by the developer section.
//
// WelcomeBackBanner is a slim strip that shows a day's mission with Edit
// and Start Focus; it shows the goal it was given and follows no change.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QString>
#include <memory>
#include <optional>

#include "core/json.h"
#include "data/json_metatype.h"

class QLabel;
class QPushButton;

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

inline constexpr int kPromptMinWidth = 620;
inline constexpr int kPromptMinHeight = 540;
inline constexpr int kPromptWidth = 720;
inline constexpr int kPromptHeight = 600;

class DailyMissionPrompt : public QDialog {
    Q_OBJECT
public:
    DailyMissionPrompt(controls::UiPorts& ui, std::shared_ptr<ai::MissionEngine> ai_engine, const ProfileStore* profile_store,
                       const QString& prefilled_text = {}, QWidget* parent = nullptr, bool is_gate = false,
                       std::optional<json> existing_mission = std::nullopt);

    // The one form the window holds for its whole life: everything a caller
    // would ask of the form is asked of it.
    MissionForm* form() const { return form_; }
    MissionForm* operator->() const { return form_; }
    bool is_gate() const { return is_gate_; }

    void reject() override;

signals:
    // The form's mission payload, passed on unchanged; the window then
    // closes with the accepted result.
    void created(const orvane::json& mission);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Whether a gate may be left now: once the review step was filled.
    bool gate_open() const;

    MissionForm* form_ = nullptr;
    bool is_gate_ = false;
};

class WelcomeBackBanner : public QFrame {
    Q_OBJECT
public:
    // Reads only `main_goal`, once: " - " when the mapping has none.
    explicit WelcomeBackBanner(const json& mission, QWidget* parent = nullptr);

    QLabel* goal_label() const { return goal_; }
    QPushButton* edit_button() const { return edit_; }
    QPushButton* start_focus_button() const { return start_; }

signals:
    void edit_requested();
    void start_focus_requested();

private:
    QLabel* goal_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* start_ = nullptr;
};

}  // namespace orvane::gui::daily_mission
