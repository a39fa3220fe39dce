// The Settings page: seven categories, a rail that folds into a drop-down
// list on a narrow window, one search over every section of every
// category, the "Saved ✓" pill, and the one writer every control goes
// through.
//
// The page is a controller the main window owns.  It reaches the rest of
// the program only through the services below, one interface per
// neighbouring service, all handed in by whoever builds it (the window's
// own in gui/window/dashboard/settings_wiring.cpp); the constructor refuses
// services that lack one it always uses.
// Sections come from one builder table (`section_rows`): a row whose
// builder is not given yields no section.
//
// Every control of a section is bound to one entry of the typed settings
// registry (`bind`): it reads the entry when bound, writes through
// `autosave`, and follows the configuration when something else (the
// companion, an agent) changed the entry while the person was not editing
// that control.  Everything here runs on the GUI thread.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/json.h"

class QCheckBox;
class QComboBox;
class QGraphicsOpacityEffect;
class QLineEdit;
class QListWidget;
class QPropertyAnimation;
class QScrollArea;
class QSpinBox;
class QTimer;
class QVBoxLayout;

namespace orvane {
class ConfigManager;
namespace settings {
class Entry;
}
}  // namespace orvane

namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::settings_page {

// ------------------------------------------------------------- categories

struct SettingsCategory {
    QString key;
    QString label;     // the rail's and the drop-down list's text
    QString subtitle;  // under the category's heading
};
// In rail order: companion, focus, appearance, history, data, account, advanced.
const std::vector<SettingsCategory>& settings_categories();

inline constexpr int SETTINGS_RAIL_WIDTH = 210;
inline constexpr double SETTINGS_RAIL_MAX_SHARE = 0.22;
inline constexpr int SETTINGS_CONTENT_MAX = 820;
// Below this page width the rail folds into the drop-down list: the rail's
// width over its largest share, truncated (954).
constexpr int settings_rail_folds_under() {
    return static_cast<int>(SETTINGS_RAIL_WIDTH / SETTINGS_RAIL_MAX_SHARE);
}

inline constexpr int kSavedVisibleMs = 1200;
inline constexpr int kSavedFadeMs = 380;
inline constexpr int kRelabelMs = 1500;
inline constexpr char kSavedText[] = "Saved \u2713";
inline constexpr char kNotSavedText[] = "Not saved to disk";
// Header colour of every section of the page.
inline constexpr char kSectionAccent[] = "#A7ADB8";
inline constexpr char kSearchPlaceholder[] = "Search all settings\u2026";

// ------------------------------------------------------- the builder table

// The four rows other areas or modes supply, each built in a guard.
enum class SectionGuard { None, Sync, Developer, AgentAccess, History };

struct SectionRow {
    QString title;     // as the section's header shows it
    QString category;  // a key of settings_categories()
    SectionGuard guard = SectionGuard::None;
};
// Every section of the page in the order it is built and registered, which
// is also its order inside its category (26 rows).
const std::vector<SectionRow>& section_rows();
// The INFO line a guarded row logs when its builder fails ("%s": why).
const char* guard_log_line(SectionGuard guard);

class SettingsPage;
// Builds one section under `parent`; null gives no section.
using SectionBuilder = std::function<surfaces::CollapsibleSection*(SettingsPage& page, QWidget* parent)>;

// ----------------------------------------------------------------- services

// Core configuration (the manager, developer mode).
struct CoreServices {
    ConfigManager* config = nullptr;
    // Whether developer mode was on when the page was built.
    std::function<bool()> is_dev_mode;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("is_dev_mode", is_dev_mode);
    }
};

// GUI foundation: the accent colours and the motion switch.
struct FoundationServices {
    // Re-resolves and installs the accent colours from the configuration.
    std::function<void()> apply_accents;
    // Reads the reduce-motion switch into the animations.
    std::function<void()> apply_motion;

    template <class Census>
    void describe(Census& c) const {
        c.required("apply_accents", apply_accents);
        c.required("apply_motion", apply_motion);
    }
};

// The shell and main window.
struct ShellServices {
    // Shows a page by its label; false when it landed nowhere.
    std::function<bool(const QString& label)> switch_to_tab;
    // Rebuilds and installs the application stylesheet for a theme name.
    std::function<void(const QString& theme)> apply_theme;
    // Hands a callable to the GUI thread (callable from any thread).
    std::function<void(std::function<void()>)> run_on_main;

    template <class Census>
    void describe(Census& c) const {
        c.required("switch_to_tab", switch_to_tab);
        c.required("apply_theme", apply_theme);
        c.required("run_on_main", run_on_main);
    }
};

// Cross-device sync: its complete section.
struct SyncServices {
    // May throw; the page then leaves the section out.  Empty: a window
    // without sync's driver, so no sync section.
    std::function<surfaces::CollapsibleSection*(const QString& accent_muted, QWidget* parent)> build_sync_section;

    template <class Census>
    void describe(Census& c) const {
        c.may_lack("build_sync_section", build_sync_section, "a window without the sync driver: no sync section");
    }
};

// What sections built by later work hand the frame.
struct SectionHooks {
    // Repaints the notes beside settings that disagree, when that changed.
    std::function<void()> poll_notes;
    // An empty note slot for the anchors, for a section to place beside
    // its controls (hidden until a disagreement touches one of them), and
    // where an anchor's control lives, for a jump from a note elsewhere.
    std::function<QWidget*(const QStringList& anchors)> setting_conflict_slot;
    std::function<void(const QString& anchor, QWidget* control)> register_setting_target;
    // Re-marks the accent swatches of the Appearance section.
    std::function<void()> refresh_accent_swatches;
    // The width the developer section may use for its button grid.  Empty
    // outside developer mode: there is no grid to tell.
    std::function<void(int width)> dev_reflow_columns;

    template <class Census>
    void describe(Census& c) const {
        c.required("poll_notes", poll_notes);
        c.required("setting_conflict_slot", setting_conflict_slot);
        c.required("register_setting_target", register_setting_target);
        c.required("refresh_accent_swatches", refresh_accent_swatches);
        c.may_lack("dev_reflow_columns", dev_reflow_columns, "developer mode is off: no developer grid");
    }
};

// Everything but `sync.build_sync_section` and `hooks.dev_reflow_columns`
// is always given (SettingsPage's constructor refuses services without one).
struct SettingsServices {
    CoreServices core;
    FoundationServices foundation;
    ShellServices shell;
    SyncServices sync;
    SectionHooks hooks;
    // Builders by section title (rows of section_rows()).
    std::map<QString, SectionBuilder> sections;

    template <class Census>
    void describe(Census& c) const {
        c.part("core", core);
        c.part("foundation", foundation);
        c.part("shell", shell);
        c.part("sync", sync);
        c.part("hooks", hooks);
    }
};

// ---------------------------------------------------------- the list builders

// One item per value ("<value><suffix>", data the value); `current` picks
// the equal item, else the nearest (a tie to the earlier value), else the
// first item (also for a value that is not a number).
QComboBox* minutes_combo(const std::vector<int>& values, const QVariant& current,
                         const QString& suffix = QStringLiteral(" min"), QWidget* parent = nullptr);
// The times of a day from 00:00 in steps of `step` minutes ("HH:MM", text
// and data).  `current` picks the equal item, else the time it reads as with
// the minutes rounded down to the step, else "09:00" (the first item when
// the step has no 09:00).
QComboBox* time_combo(const QString& current, int step = 30, QWidget* parent = nullptr);
// The item time_combo selects for `current` ("HH:MM").
QString time_combo_choice(const QString& current, int step = 30);

// Every text inside `widget` that the search looks at, joined by blanks:
// the texts of labels, buttons and check boxes, the items of drop-down
// lists, the placeholders of line edits (never what they hold), and the
// tooltip of any widget; hidden widgets count too.
QString collect_widget_text(QWidget* widget);

// ------------------------------------------------------------------ the pill

class SavedToast : public QLabel {
    Q_OBJECT
public:
    explicit SavedToast(QWidget* parent = nullptr);

    // "Saved ✓" at full opacity for 1200 ms after the last call, then a
    // 380 ms fade, then hidden.  A call during either restarts the 1200 ms.
    void show_saved();
    // The same course with "Not saved to disk" in the warning colour.
    void show_not_saved();
    // Another text on the same pill, put back to "Saved ✓" after 1500 ms.
    void show_text(const QString& text);

    double opacity() const;
    bool fading() const;
    QTimer* hide_timer() const { return hide_timer_; }
    bool warning() const { return warning_; }

private:
    void restart();
    void set_look(bool warning);

    QGraphicsOpacityEffect* effect_ = nullptr;
    QPropertyAnimation* fade_ = nullptr;
    QTimer* hide_timer_ = nullptr;
    QTimer* relabel_timer_ = nullptr;
    bool warning_ = false;
};

// The page widget: every resize, after the normal handling, runs the
// callback; a failure there is swallowed.
class ReflowHost : public QWidget {
    Q_OBJECT
public:
    explicit ReflowHost(std::function<void()> on_resize, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> on_resize_;
};

// ------------------------------------------------------------------ the page

// How a control's binding writes (SettingsPage::bind).
struct BindOptions {
    // Written only by save_held(), never on change (a section with a Save
    // button of its own).
    bool held = false;
    // The control's own change signal writes it; false leaves the write to
    // the section's handler, through commit().
    bool write_on_change = true;
    // Runs after the frame put a stored value on the control (when bound
    // and at every re-sync), for what follows the control at once.
    std::function<void()> on_shown;
};

class SettingsPage : public QObject {
    Q_OBJECT
public:
    // Throws std::invalid_argument for services without the configuration or
    // a slot the page always uses.
    explicit SettingsPage(SettingsServices services, QObject* parent = nullptr);
    ~SettingsPage() override;

    // Builds the page once (a later call gives the same widget).
    QWidget* make_settings_tab();
    // Files a built section under a category key; null is returned as it came.
    surfaces::CollapsibleSection* reg_setting(surfaces::CollapsibleSection* section, const QString& cat);
    // A category's heading: its label over its subtitle.
    QWidget* settings_group_header(const QString& label, const QString& subtitle);

    // Writes one setting and confirms it with the pill, then repaints the
    // notes.  A value or path the configuration refuses writes nothing and
    // shows nothing (false).  From another thread the write is handed to the
    // GUI thread (answering true).
    bool autosave(const settings::Entry& entry, const json& value);
    // Shows the pill ("Not saved to disk" while the last save did not reach
    // the disk); nothing before the page exists.
    void show_saved_toast();
    // Puts another text on the pill for 1500 ms (the companion's short
    // confirmations); nothing before the page exists.
    void show_saved_toast_text(const QString& text);
    // Shows the Settings page on that category; true when it landed.
    bool open_settings_category(const QString& cat);
    // Repaints after something else wrote a look setting; saves nothing.
    void live_apply_setting(const QString& key, const json& value);
    // A section's note slot and its controls' places, through the hooks.
    QWidget* setting_conflict_slot(const QStringList& anchors);
    void register_setting_target(const QString& anchor, QWidget* control);
    // The window's 3000 ms refresh: controls whose entry changed elsewhere
    // since they last showed it take the new value (nothing is written).
    // Answers how many controls it changed.
    int refresh_controls();

    // The search box's handler and the view it recomputes.
    void filter_settings(const QString& query);
    void apply_settings_view();
    void on_settings_cat_changed(int row);
    void on_settings_cat_combo(int index);
    void reflow_settings_nav();

    // ----- bindings: one control, one registry entry.
    // How a control shows a stored value and what it stores for what it
    // shows; empty conversions pass values through.
    struct Conversion {
        std::function<QVariant(const json& stored)> to_shown;
        std::function<json(const QVariant& shown)> to_stored;
    };
    using BindOptions = settings_page::BindOptions;
    void bind(const settings::Entry& entry, QCheckBox* box, Conversion conversion = {}, BindOptions options = {});
    // A drop-down list by item data.
    void bind(const settings::Entry& entry, QComboBox* combo, Conversion conversion = {}, BindOptions options = {});
    void bind(const settings::Entry& entry, QSpinBox* spin, Conversion conversion = {}, BindOptions options = {});
    // A text field, written when editing finishes.
    void bind(const settings::Entry& entry, QLineEdit* field, Conversion conversion = {}, BindOptions options = {});
    // A control the frame cannot read by itself (a row of boxes, a list with
    // its number box, a time field): `read` gives what it shows and `write`
    // puts a value on it without letting its parts signal a change.  Nothing
    // is connected: the section writes through commit() or save_held().
    void bind_control(const settings::Entry& entry, QWidget* control, std::function<QVariant()> read,
                      std::function<void(const QVariant&)> write, Conversion conversion = {}, BindOptions options = {});
    // How commit() writes: through autosave (pill and notes), or straight
    // into the configuration with neither.
    enum class Write { Autosave, Quiet };
    // Writes what the control bound to it shows now; true when it was stored.
    bool commit(QWidget* control, Write how = Write::Autosave);
    // The section's handler had another area's operation write the key:
    // the control now matches the file.
    void mark_synced(QWidget* control);
    // Repaints the notes beside settings that disagree, when that changed
    // (after a write that did not go through autosave).
    void poll_notes();
    // Writes, quietly, every held control that the person changed since it
    // last matched the file, and every held one whose key the file lacks
    // (or holds as null, which reads as the default): a key somebody else
    // set since is never put back.  Answers the key paths written.
    QStringList save_held();
    std::size_t binding_count() const { return bindings_.size(); }

    const SettingsServices& services() const { return services_; }
    ConfigManager* config() const { return services_.core.config; }
    bool built() const { return settings_root != nullptr; }

    // ----- state the page keeps (read by later sections and tests).
    std::map<QString, std::vector<QPointer<surfaces::CollapsibleSection>>> settings_cat_sections;
    std::map<surfaces::CollapsibleSection*, QString> settings_section_cat;
    std::map<QString, QPointer<QWidget>> settings_group_headers;
    QString settings_active_cat = QStringLiteral("companion");
    struct IndexEntry {
        QPointer<surfaces::CollapsibleSection> section;
        QString text;  // lower-cased title and texts
        bool expanded_by_default = false;
    };
    std::vector<IndexEntry> settings_sections;
    std::optional<bool> settings_nav_folded;

    QPointer<ReflowHost> settings_root;
    QPointer<SavedToast> settings_toast;
    QPointer<QLineEdit> settings_search;
    QPointer<QComboBox> settings_cat_combo;
    QPointer<QListWidget> settings_rail;
    QPointer<QScrollArea> settings_scroll;
    QPointer<QWidget> settings_column;

private:
    struct Binding {
        const settings::Entry* entry = nullptr;
        QPointer<QWidget> control;
        std::function<QVariant()> read;              // what the control shows
        std::function<void(const QVariant&)> write;  // puts a value on it
        Conversion conversion;
        BindOptions options;
        json synced;           // the stored value the control last matched
        QVariant shown_at_sync;  // what the control showed then
    };
    Binding& add_binding(const settings::Entry& entry, QWidget* control, std::function<QVariant()> read,
                         std::function<void(const QVariant&)> write, Conversion conversion, BindOptions options);
    // Whether the control's own signal should write it.
    static bool writes_on_change(const Binding& binding);
    bool write_binding(Binding& binding, Write how);
    void control_changed(Binding* binding);
    void show_stored(Binding& binding, const json& stored);
    void build_sections(QWidget* parent);
    void assemble_settings_layout(QVBoxLayout* layout);
    void index_settings_sections(QWidget* inner);

    SettingsServices services_;
    std::vector<std::unique_ptr<Binding>> bindings_;
    std::uint64_t seen_changes_ = 0;
    int save_listener_ = 0;
    // The last save did not reach the disk (told by the configuration,
    // from whichever thread saved).
    std::shared_ptr<std::atomic<bool>> disk_trouble_;
};

}  // namespace orvane::gui::settings_page
