// What the person can see and correct of what the companion remembers
// (the WHAT ORVANE REMEMBERS section: pending suggestions, confirmed
// memories and the input row), the RE-RUN ONBOARDING & PROFILE section
// (the welcome interview again, the profile and memories to a file, Quit),
// and the two clears the PRIVACY section places (the chat, the usage
// history).
//
// The tables follow the profile store through its change signal.  The
// store answers for what it keeps: an empty or sensitive text is refused
// there, and its sentence is what the person reads.  The section reaches
// the window only through MemoryProfileWindow; a slot left empty falls back
// to the real operation or to nothing, as its comment says.  Every handler
// does nothing when the store it needs is absent.  GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace orvane {
class MonitorThread;
}
namespace orvane::ai {
class ConversationStore;
class ProfileStore;
}  // namespace orvane::ai
namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::settings_page {

class SettingsPage;
struct SettingsServices;

inline constexpr char kMemoryTitle[] = "WHAT ORVANE REMEMBERS";
inline constexpr char kOnboardingTitle[] = "RE-RUN ONBOARDING & PROFILE";

inline constexpr char kSensitiveTitle[] = "That one's a bit sensitive";
inline constexpr char kUpdateFailedTitle[] = "Couldn't update that memory";
inline constexpr char kAddFailedTitle[] = "Couldn't save that memory";
inline constexpr char kOnboardingResetTitle[] = "Onboarding reset";
inline constexpr char kOnboardingResetText[] = "Done. Restart Orvane to re-run the welcome interview.";
inline constexpr char kWizardFailedLog[] = "In-app onboarding re-run failed (%s); asking for restart";
inline constexpr char kGoalsDraftLog[] = "my goals draft not started (%s)";
inline constexpr char kFullyLocalLog[] = "fully local choice not finished (%s)";
inline constexpr char kProfileFileName[] = "zuveve_profile.json";

// The memory types offered for a new item, in the list's order.
const std::vector<std::string>& memory_types();
// "productive_context" -> "Productive Context".
QString memory_type_label(const std::string& type);

struct MemoryProfileWindow {
    ai::ProfileStore* profiles = nullptr;
    ai::ConversationStore* conversation = nullptr;
    // The activity monitor; null while there is none.
    std::function<MonitorThread*()> monitor;
    // The welcome interview, modal over the window, with the profile store
    // and the configuration.  Throws when it cannot be made or run (then
    // the restart box); the window always gives it.
    std::function<void()> run_onboarding_wizard;
    // After the interview: the Today page, the goal drafts from the answers
    // and a Fully local choice made in it (each may throw).
    std::function<void()> refresh_today;
    std::function<void()> draft_goals_from_onboarding;
    std::function<void()> apply_fully_local_choice;
    // After the usage history is cleared: the Today overview and the
    // History page where it exists.
    std::function<void()> refresh_overview;
    std::function<void()> refresh_history;
    // What the boxes show over.
    std::function<QWidget*()> window;

    // The window gives every one of them (a test leaves out what it does
    // not watch).
    template <class Census>
    void describe(Census& c) const {
        c.required("profiles", profiles);
        c.required("conversation", conversation);
        c.required("monitor", monitor);
        c.required("run_onboarding_wizard", run_onboarding_wizard);
        c.required("refresh_today", refresh_today);
        c.required("draft_goals_from_onboarding", draft_goals_from_onboarding);
        c.required("apply_fully_local_choice", apply_fully_local_choice);
        c.required("refresh_overview", refresh_overview);
        c.required("refresh_history", refresh_history);
        c.required("window", window);
    }
};

class MemoryProfileSettings : public QObject {
    Q_OBJECT
public:
    // Its questions, boxes, the profile's save picker and the way out (the
    // exit reason, then the quit) go through `ui`.
    MemoryProfileSettings(controls::UiPorts& ui, MemoryProfileWindow window, QObject* parent = nullptr);

    // Puts the two builders into the page's table.
    void install(SettingsServices& services);

    surfaces::CollapsibleSection* make_memory_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_onboarding_section(SettingsPage& page, QWidget* parent);
    // The onboarding section's body: the description and its four buttons.
    QLayout* build_onboarding_section_body();

    // ----- handlers
    void refresh_memory_table();
    void on_memory_cell_edited(QTableWidgetItem* item);
    void add_memory_from_inputs();
    void wipe_memory();
    void open_memory_editor();
    void reset_onboarding();
    void export_profile();
    void quit_app();
    void clear_conversation();
    void clear_stats();

    MemoryProfileWindow& window() { return w_; }

    struct Controls {
        QPointer<QLabel> pending_label;
        QPointer<QTableWidget> pending_table;
        QPointer<QLabel> confirmed_label;
        QPointer<QTableWidget> memory_table;
        QPointer<QComboBox> type_combo;
        QPointer<QLineEdit> input;
        QPointer<QPushButton> add, wipe_all;
        QPointer<QPushButton> rerun, export_profile, open_editor, quit;
    };
    const Controls& controls() const { return c_; }
    // The memory id of each row of the confirmed table, in row order.
    const std::vector<std::string>& memory_row_ids() const { return row_ids_; }
    // How many times the tables were refilled.
    int refills() const { return refills_; }

private:
    // A refill on the next turn of the event loop (several fold into one):
    // the store's signal may come from inside a cell's own edit or a button
    // of a row that the refill takes away.
    void refresh_later();
    // A question, Enter answering no: true only for the accepting answer; a
    // box that fails to show is a no.  The body is rich text of our own.
    bool ask(const QString& title, const QString& body, const QString& yes = QStringLiteral("Yes"),
             const QString& no = QStringLiteral("No"));
    // A box that only tells.
    void tell(const QString& title, const QString& body);
    QWidget* dialog_parent() const;

    controls::UiPorts& ui_;
    MemoryProfileWindow w_;
    Controls c_;
    std::vector<std::string> row_ids_;
    bool refresh_queued_ = false;
    int refills_ = 0;
};

}  // namespace orvane::gui::settings_page
