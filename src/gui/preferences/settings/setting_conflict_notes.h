// Notes beside settings that disagree.  When two settings contradict each
// other (one silently wins, or one makes the other do nothing), a short
// note shows beside each control involved, with a button that goes to the
// other setting.  The note shows the moment the disagreement starts and
// goes the moment either setting changes, whoever changed it.
//
// Which settings disagree is decided by the finder (setting_conflicts.h)
// from the configuration alone; this is the window's side of it: empty note
// slots the pages place beside their controls, a registry of where each
// control lives, the repaint, the note rows and the blocks line of the
// header's Quiet menu, and the jump.  Nothing here writes a setting: the
// notes read the configuration and paint, and a jump only moves focus.
// Everything runs on the GUI thread.
#pragma once

#include <QAction>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/rule_words.h"
#include "monitor/setting_conflicts.h"

class QMenu;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::settings_page {

class SettingsPage;

// The one pair of colours for "these disagree", shared with the rule marks
// of the Apps & Sites page so red and amber mean the same everywhere.
inline constexpr const char* CONFLICT_RED = rule_words::CONFLICT_RED;
inline constexpr const char* CONFLICT_AMBER = rule_words::CONFLICT_AMBER;
// In front of every note.
inline constexpr char MARK[] = "!  ";
// The width of a note in the Quiet menu.
inline constexpr int MENU_NOTE_WIDTH = 300;
// How long after a jump the control is scrolled into view and focused.
inline constexpr int REVEAL_DELAY_MS = 280;
inline constexpr int REVEAL_MARGIN_X = 40;
inline constexpr int REVEAL_MARGIN_Y = 80;
inline constexpr char QUIET_BLOCKS_LINE[] = "Everything is quiet, but your blocks and time limits still apply.";
inline constexpr char QUIET_BLOCKS_LINE_COLOUR[] = "#A7ADB8";

// Red for a conflict, amber for anything else (a warning).
const char* note_colour(const std::string& severity);

// The pages a control can live on.
inline constexpr char PAGE_SETTINGS[] = "settings";
inline constexpr char PAGE_RULES[] = "rules";
inline constexpr char PAGE_LEARNING[] = "learning";
inline constexpr char PAGE_QUIET[] = "quiet";

// The Quiet menu's categories that carry a note, with their anchors.
const std::vector<std::pair<std::string, std::string>>& quiet_anchors();

using Conflicts = std::vector<setting_conflicts::SettingConflict>;
// What a note list shows: (kind, message) in order.
using Signature = std::vector<std::pair<std::string, std::string>>;

// An empty note slot: hidden until a disagreement touches one of its
// anchors.  It remembers what it last painted so an unchanged list costs
// nothing.
class NoteSlot : public QWidget {
    Q_OBJECT
public:
    NoteSlot(std::vector<std::string> anchors, int menu_width);

    const std::vector<std::string>& anchors() const { return anchors_; }
    int menu_width() const { return menu_width_; }
    const std::optional<Signature>& signature() const { return signature_; }
    const std::vector<QPointer<QLabel>>& labels() const { return labels_; }
    const std::vector<QPointer<QPushButton>>& buttons() const { return buttons_; }
    QAction* menu_action() const { return menu_action_; }
    void set_menu_action(QAction* action) { menu_action_ = action; }

private:
    friend class SettingConflictNotes;
    std::vector<std::string> anchors_;
    int menu_width_ = 0;
    std::optional<Signature> signature_;
    std::vector<QPointer<QLabel>> labels_;
    std::vector<QPointer<QPushButton>> buttons_;
    QPointer<QAction> menu_action_;
};

// What the notes need of the rest of the window.  `find` and
// `everything_quiet` are always given (the window's are the finder and the
// quiet module); any other empty slot does nothing (a jump that needs it
// answers false).
struct NotesServices {
    ConfigManager* config = nullptr;
    // The disagreements of a configuration.
    std::function<Conflicts(const ConfigManager&)> find;
    // Whether everything is quiet, by the master switch or every kind
    // muted, for good or on a live timer.
    std::function<bool(ConfigManager&)> everything_quiet;
    // The Settings page (null before it is built).
    std::function<SettingsPage*()> settings_page;
    // Shows a page by its label; false when it landed nowhere.
    std::function<bool(const QString& label)> switch_to_tab;
    // Brings the Apps & Sites page forward on its rules tab.
    std::function<void()> show_apps_sites_page;
    // Opens the header's Quiet menu; empty while the window has none.
    std::function<void()> open_quiet_menu;
    // Builds the window's pages not built yet (their controls register
    // here as they are made).
    std::function<void()> build_pages;

    template <class Census>
    void describe(Census& c) const {
        c.required("find", find);
        c.required("everything_quiet", everything_quiet);
        c.required("settings_page", settings_page);
        c.required("switch_to_tab", switch_to_tab);
        c.required("show_apps_sites_page", show_apps_sites_page);
        c.required("open_quiet_menu", open_quiet_menu);
        c.required("build_pages", build_pages);
    }
};

class SettingConflictNotes : public QObject {
    Q_OBJECT
public:
    explicit SettingConflictNotes(NotesServices services, QObject* parent = nullptr);
    ~SettingConflictNotes() override;

    NotesServices& services() { return services_; }

    // An empty, hidden slot for the anchors (empty ones dropped), for the
    // caller to place; it is filled on the next turn of the event loop when
    // it has a parent by then.  A width above 0 fixes the width of its texts
    // (the Quiet menu).  A new slot for the same anchors replaces the older
    // one in the registry.
    NoteSlot* setting_conflict_slot(const QStringList& anchors, int menu_width = 0);
    // Where an anchor's control lives: page PAGE_SETTINGS, PAGE_RULES,
    // PAGE_LEARNING or PAGE_QUIET.  A later call for the anchor replaces it.
    void register_setting_target(const QString& anchor, QWidget* widget, const QString& page);

    // Reads the disagreements once, repaints every slot from that list,
    // refreshes the blocks line and remembers the list's signature.
    Conflicts refresh_setting_conflicts();
    // Repaints only when what disagrees changed since the last repaint.
    // Never throws.
    void poll_setting_conflicts();
    // The developer preview's list while it is set, else the finder's;
    // empty when the finder fails.
    Conflicts current_setting_conflicts() const;
    static Signature setting_conflict_signature(const Conflicts& conflicts);
    // Paints one slot; true when what it shows changed.
    bool fill_setting_conflict_slot(NoteSlot* holder, const Conflicts& conflicts);
    // Holds at least one note and is not hidden (on screen or not).
    static bool slot_is_showing(const QWidget* holder);

    // The Quiet menu: a note row under the row just added for a category
    // that carries notes (nudges, self_care, learning), else nothing.
    QAction* add_quiet_conflict_note(QMenu* menu, const QString& category);
    // The line on the blocks that still apply, under the category rows.
    QAction* add_quiet_blocks_line(QMenu* menu);
    void close_quiet_menu();
    bool quiet_blocks_line_should_show();
    void refresh_quiet_blocks_line();

    // Goes to the control registered for the anchor; true when a jump was
    // started.
    bool jump_to_setting_anchor(const QString& anchor);
    // Settings at a control: clears a search that would hide it, opens the
    // category of its outermost section and expands that section.
    bool open_settings_for_widget(QWidget* widget);
    // Scrolls the nearest scroll area to show the widget, then focuses it.
    static void reveal_setting_widget(QWidget* widget);
    // Re-measures the sections and the menu a slot sits in.
    static void refit_setting_conflict_host(QWidget* holder);

    // Stands in for the configuration while set (the developer preview).
    std::optional<Conflicts> sc_preview;

    // ----- for tests and the benchmark.
    std::size_t slot_count() const { return slots_.size(); }
    NoteSlot* slot_for(const QStringList& anchors) const;
    bool has_target(const QString& anchor) const { return targets_.count(anchor.toStdString()) > 0; }
    const std::optional<Signature>& last_signature() const { return signature_; }
    QAction* quiet_blocks_action() const { return blocks_action_; }
    QLabel* quiet_blocks_label() const { return blocks_label_; }
    // How many slots the last repaint rebuilt.
    int last_rebuilt() const { return last_rebuilt_; }

private:
    struct Target {
        std::string page;
        QPointer<QWidget> widget;
    };
    void fill_pending();
    // Every slot and the blocks line from one list, whose signature is kept.
    void repaint_from(const Conflicts& conflicts);

    NotesServices services_;
    std::map<std::vector<std::string>, QPointer<NoteSlot>> slots_;
    std::map<std::string, Target> targets_;
    std::optional<Signature> signature_;
    std::vector<QPointer<NoteSlot>> pending_;
    bool fill_queued_ = false;
    QPointer<QMenu> quiet_menu_;
    QPointer<QAction> blocks_action_;
    QPointer<QLabel> blocks_label_;
    int last_rebuilt_ = 0;
};

// What any handler calls after it wrote a setting: polls the notes when
// there are any, and swallows every failure, so a note can never make a
// settings handler fail.
void poll_notes(SettingConflictNotes* notes) noexcept;

}  // namespace orvane::gui::settings_page
